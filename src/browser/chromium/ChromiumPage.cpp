#include "browser/chromium/ChromiumPage.h"

#include "browser/chromium/ChromiumTabView.h"

#include <QWebEngineCertificateError>
#include <QWebEngineProfile>

ChromiumPage::ChromiumPage(ChromiumTabView* owner, QObject* parent)
    : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
    , m_owner(owner)
{
}

QWebEnginePage* ChromiumPage::createWindow(WebWindowType)
{
    return m_owner->CreatePopupPage();
}

bool ChromiumPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (m_owner->HandOverExternalScheme(url))
        return false;
    if (isMainFrame)
        m_owner->OnMainFrameNavigation();
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void ChromiumPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    m_owner->ShowScriptDialog(ScriptDialogKind::Alert, msg, securityOrigin);
}

bool ChromiumPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    return m_owner->ShowScriptDialog(ScriptDialogKind::Confirm, msg, securityOrigin);
}

bool ChromiumPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString&, QString* result)
{
    // No input is asked: the prompt is shown like an alert and answered with empty text.
    m_owner->ShowScriptDialog(ScriptDialogKind::Prompt, msg, securityOrigin);
    if (result)
        result->clear();
    return true;
}

bool ChromiumPage::certificateError(const QWebEngineCertificateError& error)
{
    // Refused, as the engine does by default; the address bar must not call the page secure.
    if (error.url().host() == url().host() || error.url() == requestedUrl())
        m_owner->NoteCertificateError();
    return false;
}
