#pragma once

#include <QString>

#include <mutex>

// The user name and password typed into the log-in prompt, waiting for the engine's next
// authentication request. They are handed only to the server they were typed for (same
// host, port and realm), and only once.
class TSavedLogin {
public:
    void Store(const QString& host, int port, const QString& realm, const QString& user, const QString& password);
    void Clear();
    // Takes the login for this server, clearing it; false when none is stored for it.
    bool Take(const QString& host, int port, const QString& realm, QString* user, QString* password);
    bool IsEmpty() const;

private:
    mutable std::mutex m_lock;
    QString m_host;
    int m_port = 0;
    QString m_realm;
    QString m_user;
    QString m_password;
};
