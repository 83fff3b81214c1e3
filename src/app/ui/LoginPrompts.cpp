#include "app/ui/LoginPrompts.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "service/ui/FormIdentityAuth.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QUrl>

namespace {

int DefaultPort(const QUrl& address)
{
    return address.port(address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

TLoginPrompts::TLoginPrompts(QWidget* window, TTabManager& tabs)
    : QObject(window)
    , m_window(window)
    , m_tabs(tabs)
{
}

void TLoginPrompts::Answer(const QUrl& address, const QString& realm, QAuthenticator* authenticator)
{
    QString user;
    QString password;
    // The stored realm was cut to the record's length: compare it cut the same way, or
    // a long realm would ask for ever.
    if (m_saved.Take(address.host().left(TAuthRequest::kMaxText), DefaultPort(address),
                      realm.left(TAuthRequest::kMaxText), &user, &password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
        return;
    }
    auto request = std::make_unique<TAuthRequest>();
    request->realm = realm.left(TAuthRequest::kMaxText);
    request->host = address.host().left(TAuthRequest::kMaxText);
    request->port = DefaultPort(address);
    // Asked through the window's messages, once the engine has its (empty) answer.
    QCoreApplication::postEvent(m_window, new PayloadEvent<TAuthRequest>(WM_AUTH_REQUIRED, std::move(request)));
}

void TLoginPrompts::Prompt(const TAuthRequest& request)
{
    // The prompt's event loop delivers further requests while it is open: they wait for it
    // instead of taking over the open prompt.
    m_waiting.push_back(request);
    if (m_dialog)
        return;
    const QPointer<TLoginPrompts> alive(this);
    while (!m_waiting.empty() && !m_tabs.IsClosing()) {
        const TAuthRequest next = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        m_dialog = new TFormIdentityAuth(m_window);
        QPointer<TFormIdentityAuth> dialog = m_dialog;
        dialog->SetPrompt(next.realm, next.host, next.port);
        const bool ok = dialog->exec() == QDialog::Accepted;
        if (!alive)
            return;
        if (!dialog)
            break;
        TBrowserTab* tab = m_tabs.CurrentTab();
        if (!ok || m_tabs.IsClosing() || !tab) {
            m_saved.Clear();
        } else {
            // Handed only to the server it was typed for, once.
            m_saved.Store(next.host, next.port, next.realm, dialog->UserName(), dialog->Password());
            if (TabView* view = tab->View())
                view->Navigation().Reload();
        }
        delete dialog.data();
    }
    m_waiting.clear();
}
