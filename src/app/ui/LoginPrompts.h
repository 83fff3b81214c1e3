#pragma once

#include "service/AuthRequest.h"
#include "service/SavedLogin.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QAuthenticator;
class QUrl;
class QWidget;
class TFormIdentityAuth;
class TTabManager;

// Servers that ask for a user name and password: the engine's request is answered at once
// with what the user typed for that server, realm and port, else left empty and the user is
// asked (one prompt at a time, the rest wait), after which the page loads again.
class TLoginPrompts : public QObject {
    Q_OBJECT
public:
    // window: the prompt's parent, where WM_AUTH_REQUIRED is posted.
    TLoginPrompts(QWidget* window, TTabManager& tabs);

    // Called by the engine, which waits for it.
    void Answer(const QUrl& address, const QString& realm, QAuthenticator* authenticator);
    // WM_AUTH_REQUIRED.
    void Prompt(const TAuthRequest& request);

private:
    QWidget* m_window;
    TTabManager& m_tabs;
    TSavedLogin m_saved;
    QPointer<TFormIdentityAuth> m_dialog;
    std::vector<TAuthRequest> m_waiting;
};
