#pragma once

#include "browser/ui/TabView.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QSplitter;
class QWidget;
class TTabSheet;

// One tab, alive from its creation in the spare page until its page is destroyed. It shows
// a page in one engine (keeping the other engine's view, once made, for the next switch) or
// the options page. Which engine made a view is known to the view alone.
class TBrowserTab {
public:
    explicit TBrowserTab(TTabSheet* page) : m_page(page) {}

    TTabSheet* Page() const { return m_page; }
    // The caption its tab shows, as the page reported it.
    QString Caption() const;

    EngineKind Engine() const { return m_engine; }
    bool IsOptions() const { return m_isOptions; }
    // The view the tab shows now; nullptr for the options page or a pop-up whose view is
    // not there yet.
    TabView* View() const { return m_isOptions ? nullptr : ViewOf(m_engine); }
    TabView* ViewOf(EngineKind engine) const { return m_views[Slot(engine)].get(); }
    bool Holds(const TabView* view) const { return view && (m_views[0].get() == view || m_views[1].get() == view); }
    // Puts the view in the engine's place and shows that engine from now on.
    TabView* SetView(EngineKind engine, std::unique_ptr<TabView> view);
    // Shows the engine whose view the tab already holds.
    void ShowEngine(EngineKind engine) { m_engine = engine; }
    std::unique_ptr<TabView> TakeView(EngineKind engine) { return std::move(m_views[Slot(engine)]); }
    // Views go before their page: each view owns its widget.
    void ReleaseViews();
    // The tab shows the options page, a widget owned by its page.
    void ShowOptions(QWidget* options);
    QWidget* Options() const { return m_options.data(); }
    // The widget that fills the page: the view's widget or the options page.
    QWidget* ShownWidget() const;

    bool loaded = false;
    // Set when the program itself closes the tab's pop-up browser.
    bool closing = false;
    bool secondEngineMissing = true;
    bool popup = false;
    // The tab's own view's identifier; pop-up tab: the opener's identifier.
    int browserId = 0;
    QPointer<QWidget> viewWindow;
    int zoomStep = 0;
    QString iconFile;
    bool needsLayout = false;
    // The view whose developer tools are docked under the page, while they are.
    QPointer<TabView> devToolsHost;
    QPointer<QSplitter> splitter;
    QPointer<QWidget> devToolsView;
    bool DevToolsOpen() const { return !devToolsHost.isNull(); }
    // The page has shown only a stand-in title (its address, or nothing) so far; its
    // history visit waits for the end of the load.
    bool visitPending = false;
    QString pendingVisitTitle;
    // History is written at most once a second per tab (a page may rewrite its title many
    // times a second); the latest visit waiting for its turn.
    qint64 lastVisitWriteMs = -1;
    bool visitQueued = false;
    QString queuedVisitTitle;
    QString queuedVisitAddress;

private:
    static size_t Slot(EngineKind engine) { return engine == EngineKind::Ie ? 1 : 0; }

    TTabSheet* m_page;
    EngineKind m_engine = EngineKind::Chromium;
    bool m_isOptions = false;
    std::array<std::unique_ptr<TabView>, 2> m_views;
    QPointer<QWidget> m_options;
};

// One position of the tab strip.
struct TTabInfo {
    quint8 optionsMarker = 0;
    QString address;
    int pageIndex = 0;
};

// Positions beyond the table are refused: a window never holds more pages.
inline constexpr int kTabInfoCount = 1025;
using TTabInfoTable = std::array<TTabInfo, kTabInfoCount>;
