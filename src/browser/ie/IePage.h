/*
 * Declares the WebKit page that passes what a site asks for, such as popups, dialogs and
 * navigation to external schemes, to the IeTabView that created it.
 */
#pragma once

#include <QWebPage>

class IeTabView;

// The page of one IE view: new windows and script dialogs go to its view.
class IePage : public QWebPage {
    Q_OBJECT
public:
    IePage(IeTabView* owner, QObject* parent);
    IeTabView* Owner() const { return m_owner; }

protected:
    QWebPage* createWindow(WebWindowType type) override;
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& msg) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& msg, const QString& defaultValue, QString* result) override;
    bool extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output) override;
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;

private:
    // Not owned, and the overrides use it unchecked, so it must never be null.
    IeTabView* m_owner;
};
