#include "browser/ie/IePage.h"

#include "browser/ie/IeNetwork.h"
#include "browser/ie/IeTabView.h"

#include <QNetworkRequest>
#include <QWebSettings>

IePage::IePage(IeTabView* owner, QObject* parent)
    : QWebPage(parent)
    , m_owner(owner)
{
    setNetworkAccessManager(IeNetworkAccessManager());
    setForwardUnsupportedContent(true);
    settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    // The window decides whether a page may close its tab.
    settings()->setAttribute(QWebSettings::JavascriptCanCloseWindows, true);
    settings()->setDefaultTextEncoding(QStringLiteral("gb2312"));
    // As Chromium ships: a local page reads no other local file and sends nothing away.
    settings()->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
}

QWebPage* IePage::createWindow(WebWindowType)
{
    return m_owner->CreatePopupPage();
}

void IePage::javaScriptAlert(QWebFrame*, const QString& msg)
{
    m_owner->ShowScriptDialog(ScriptDialogKind::Alert, msg);
}

bool IePage::javaScriptConfirm(QWebFrame*, const QString& msg)
{
    return m_owner->ShowScriptDialog(ScriptDialogKind::Confirm, msg);
}

bool IePage::javaScriptPrompt(QWebFrame*, const QString& msg, const QString&, QString* result)
{
    m_owner->ShowScriptDialog(ScriptDialogKind::Prompt, msg);
    if (result)
        result->clear();
    return true;
}

bool IePage::extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output)
{
    // A response handed over as a download interrupts the load; the page that was shown
    // stays instead of an error page.
    constexpr int FrameLoadInterruptedByPolicyChange = 102;
    if (extension == ErrorPageExtension) {
        const auto* error = static_cast<const ErrorPageExtensionOption*>(option);
        if (error && error->domain == WebKit && error->error == FrameLoadInterruptedByPolicyChange)
            return false;
    }
    return QWebPage::extension(extension, option, output);
}

bool IePage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    if (m_owner->HandOverExternalScheme(request.url()))
        return false;
    return QWebPage::acceptNavigationRequest(frame, request, type);
}
