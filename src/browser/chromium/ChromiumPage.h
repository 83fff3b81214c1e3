#pragma once

#include <QWebEnginePage>

class ChromiumTabView;

// The page of one Chromium view: turns the engine's virtual hooks (new windows, script
// dialogs, navigation start) into calls on its view.
class ChromiumPage : public QWebEnginePage {
    Q_OBJECT
public:
    ChromiumPage(ChromiumTabView* owner, QObject* parent);
    ChromiumTabView* Owner() const { return m_owner; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    bool certificateError(const QWebEngineCertificateError& error) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue, QString* result) override;

private:
    ChromiumTabView* m_owner;
};
