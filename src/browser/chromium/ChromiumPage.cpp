#include "browser/chromium/ChromiumPage.h"

#include "browser/chromium/ChromiumTabView.h"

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
    if (isMainFrame)
        m_owner->OnMainFrameNavigation();
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void ChromiumPage::javaScriptAlert(const QUrl&, const QString& msg)
{
    m_owner->ShowScriptDialog(ScriptDialogKind::Alert, msg);
}

bool ChromiumPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    return m_owner->ShowScriptDialog(ScriptDialogKind::Confirm, msg);
}

bool ChromiumPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString* result)
{
    // No input is asked: the prompt is shown like an alert and answered with empty text.
    m_owner->ShowScriptDialog(ScriptDialogKind::Prompt, msg);
    if (result)
        result->clear();
    return true;
}
