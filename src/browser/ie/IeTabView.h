#pragma once

#include "browser/ie/IePage.h"
#include "browser/ui/TabView.h"

#include <QIcon>
#include <QPointer>
#include <QWebView>

class QNetworkReply;
class QNetworkRequest;
class QWebPage;

class IeNavigation;
class IeZoom;
class IeFind;
class IePrinting;
class IeSource;
class IeSnapshot;
class IeDevTools;

// A tab's page in the IE engine (Qt WebKit).
class IeTabView : public TabView {
    Q_OBJECT
public:
    IeTabView(QWidget* parent, const TabViewOptions& options);
    ~IeTabView() override;

    EngineKind Engine() const override { return EngineKind::Ie; }
    QWidget* Widget() override;
    int BrowserId() const override { return m_id; }
    bool IsPopup() const override { return m_popup; }
    QString Url() const override;
    QString Title() const override;
    QIcon Icon() const override;

    TabNavigation& Navigation() override;
    TabZoom& Zoom() override;
    TabFind& Find() override;
    TabPrinting& Printing() override;
    TabSource& Source() override;
    TabSnapshot& Snapshot() override;
    TabDevTools& DevTools() override;

    // Null once the widget has been destroyed with its parent.
    QWebView* View() const { return m_view; }
    IePage* Page() const { return m_page; }

    // Hooks of the page.
    QWebPage* CreatePopupPage();
    bool ShowScriptDialog(ScriptDialogKind kind, const QString& message) { return RequestScriptDialog(kind, message); }

protected:
    QAction* EngineAction(EngineCommand command) override;
    QPointF PagePoint(const QPoint& widgetPos) const override;

private:
    void ConnectPage();
    void OnContextMenu(const QPoint& pos);
    void OnUnsupportedContent(QNetworkReply* reply);
    void OnDownloadRequested(const QNetworkRequest& request);
    QString ActiveElementLink() const;
    // WebKit's own icon database misbehaves with the program's network access: the page's
    // icon is read here, through that access, once a main-frame load has finished.
    void LoadIcon(bool ok);
    void SetIcon(const QIcon& icon);

    QPointer<QWebView> m_view;
    QPointer<IePage> m_page;
    QIcon m_icon;
    QPointer<QNetworkReply> m_iconReply;
    const int m_id;
    const bool m_popup;
    std::unique_ptr<IeNavigation> m_navigation;
    std::unique_ptr<IeZoom> m_zoom;
    std::unique_ptr<IeFind> m_find;
    std::unique_ptr<IePrinting> m_printing;
    std::unique_ptr<IeSource> m_source;
    std::unique_ptr<IeSnapshot> m_snapshot;
    std::unique_ptr<IeDevTools> m_devTools;
};
