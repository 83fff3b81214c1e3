/*
 * Holds a single typed login under a mutex until the matching server asks for it.
 */
#include "service/SavedLogin.h"

void TSavedLogin::Store(const QString& host, int port, const QString& realm, const QString& user, const QString& password)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_host = host;
    m_port = port;
    m_realm = realm;
    m_user = user;
    m_password = password;
}

void TSavedLogin::Clear()
{
    // Store takes the lock; locking here too would deadlock, as std::mutex is not recursive.
    Store(QString(), 0, QString(), QString(), QString());
}

bool TSavedLogin::Take(const QString& host, int port, const QString& realm, QString* user, QString* password)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An empty user name means that nothing is stored. The host ignores case, while the realm must
    // match exactly.
    if (m_user.isEmpty() || m_host.compare(host, Qt::CaseInsensitive) != 0 || m_port != port || m_realm != realm)
        return false;
    *user = m_user;
    *password = m_password;
    m_host.clear();
    m_port = 0;
    m_realm.clear();
    m_user.clear();
    m_password.clear();
    return true;
}

bool TSavedLogin::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_user.isEmpty();
}
