/*
 * Presents a Qt WebEngine page as a TabView, so callers can work with the tab without knowing its
 * engine. Navigation, zoom, find and the other capabilities are separate objects owned by the view
 * and handed out by reference. Control also runs the other way: the page calls the public hooks
 * for popups, script dialogs and main-frame navigation.
 */
#pragma once

#include "browser/chromium/ChromiumPage.h"
#include "browser/ui/TabView.h"

#include <QPointer>
#include <QWebEngineView>

class QWebEnginePage;

class ChromiumNavigation;
class ChromiumZoom;
class ChromiumFind;
class ChromiumPrinting;
class ChromiumSource;
class ChromiumSnapshot;
class ChromiumDevTools;

// A tab's page in the Chromium engine (Qt WebEngine).
class ChromiumTabView : public TabView {
    Q_OBJECT
public:
    ChromiumTabView(QWidget* parent, const TabViewOptions& options);
    // Must be defined where the part classes are complete: they are only forward-declared here,
    // and unique_ptr cannot delete an incomplete type.
    ~ChromiumTabView() override;

    EngineKind Engine() const override { return EngineKind::Chromium; }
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
    QWebEngineView* View() const { return m_view; }
    ChromiumPage* Page() const { return m_page; }

    // Hooks of the page.
    QWebEnginePage* CreatePopupPage();
    // The hovered link belonged to the document being left.
    void OnMainFrameNavigation() { ClearHoveredLink(); }
    bool ShowScriptDialog(ScriptDialogKind kind, const QString& message, const QUrl& origin)
    {
        return RequestScriptDialog(kind, message, origin);
    }

protected:
    QAction* EngineAction(EngineCommand command) override;
    QPointF PagePoint(const QPoint& widgetPos) const override;
    void RunOwnScript(const QString& script, std::function<void(const QVariant& result)> done) override;

private:
    void ConnectPage();
    void OnContextMenu(const QPoint& pos);
    void OnAuthentication(const QUrl& address, QAuthenticator* authenticator);

    // Guarded pointers: Qt sets them to null when the widget or page is destroyed, which can
    // happen before this view goes, so test them before use.
    QPointer<QWebEngineView> m_view;
    QPointer<ChromiumPage> m_page;
    const int m_id;
    const bool m_popup;
    std::unique_ptr<ChromiumNavigation> m_navigation;
    std::unique_ptr<ChromiumZoom> m_zoom;
    std::unique_ptr<ChromiumFind> m_find;
    std::unique_ptr<ChromiumPrinting> m_printing;
    std::unique_ptr<ChromiumSource> m_source;
    std::unique_ptr<ChromiumSnapshot> m_snapshot;
    std::unique_ptr<ChromiumDevTools> m_devTools;
};
