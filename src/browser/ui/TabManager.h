#pragma once

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabStrip.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TConfig;
class TDomainKernel;
class TPageControl;
class TTabSheet;

// A pop-up view made by the engine, waiting for its tab: the pop-up's first address, the
// widget of its view and the opener's browser identifier.
struct TPopupInfo {
    QString targetAddress;
    QPointer<QWidget> window;
    int openerId = 0;
};

// The tab model of the main window: the pages of PageControl1, the tab list keyed by page
// identifier, the tab-strip table, the close queue and the loading list. It creates the
// engines' views, turns pop-ups into tabs and closes tabs in two timed steps. It knows
// nothing of the window: it reports through its signals and asks the user through the
// handler it is given.
class TTabManager : public QObject {
    Q_OBJECT
public:
    // Answers a yes/no question about a page; false when no one can answer.
    using Confirm = std::function<bool(const QString& question)>;

    // iconFolder: where the site icons are kept, ending with "/".
    TTabManager(TPageControl* pages, TConfig& config, QString iconFolder);
    ~TTabManager() override;

    // The engine rules of the second start-up phase.
    void SetEngineRules(TDomainKernel* kernel) { m_kernel = kernel; }
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // The window is closing: nothing starts any more, timers and pending work are dropped.
    void BeginShutdown();
    // Page 0 and the first spare page, whose identifier is set by StartFirstSparePage.
    void CreateInitialPages();
    void StartFirstSparePage();

    bool IsClosing() const { return m_closing; }
    TPageControl* Pages() const { return m_pages; }
    const TTabInfoTable& TabInfos() const { return *m_info; }
    int PageCounter() const { return m_pageCounter; }
    int VisibleTabCount() const;
    // True while queued closes wait for their timers.
    bool ClosesPending() const
    {
        return !m_closeQueue.isEmpty() || m_timerCloseTab1.isActive() || m_timerCloseTab2.isActive();
    }
    TBrowserTab* CurrentTab() const;
    TBrowserTab* TabAt(int pageIndex) const;
    TBrowserTab* TabOfPage(const TTabSheet* page) const;
    TBrowserTab* TabOfView(const TabView* view) const;
    int PageIndexOf(const TBrowserTab* tab) const;
    const std::map<int, std::unique_ptr<TBrowserTab>>& Tabs() const { return m_tabs; }
    QString LastStatusText() const { return m_lastStatusText; }

    // Opens the address in the spare page with the engine; a rule for the address's host
    // decides when Chromium is asked for. Ctrl held keeps the current tab active, and so
    // does background. nullptr when the window cannot hold another page.
    TBrowserTab* OpenInNewTab(const QString& address, EngineKind engine = EngineKind::Chromium, bool background = false);
    void NavigateCurrent(const QString& address);
    // The pages of the last exit, in tab order. The last one ends up in view: it loads at
    // once in the current tab, and the others open in front of it kRestoreSettleMs after it
    // has loaded (or after kRestoreWaitMs, should it not), one per turn of the event loop,
    // so that they do not hold it up. Until they have opened they count among the open
    // addresses.
    void RestorePages(const QStringList& addresses);
    static constexpr int kRestoreSettleMs = 50;
    static constexpr int kRestoreWaitMs = 3000;
    // Shows the tab's page in the other engine, keeping its place and address (target,
    // when given, instead) and reusing a view the tab made before. False for the options
    // page or a tab without a view.
    bool SwitchEngine(TBrowserTab* tab, const QString& target = QString());
    // The view's developer tools docked under the page (240 pixels at first), where the
    // engine has them.
    bool OpenDevTools(TBrowserTab* tab);
    void CloseDevTools(TBrowserTab* tab);
    // The options page's tab; its widget, empty at first, is the window's to fill
    // (OptionsPageCreated).
    TBrowserTab* OpenOptionsPage();
    // Closes the tab of that page once what is being handled now is done.
    void PostClose(int pageIndex);
    void RequestClose(int pageIndex);
    // Ctrl+Tab (+1) and Ctrl+Shift+Tab (-1), wrapping.
    void ActivateNeighbour(int delta);
    // Ctrl+1 .. Ctrl+9: the n-th tab when n is less than the page count - 1.
    void ActivateNumber(int n);
    // The loading state given a view's widget.
    void SetLoadingState(QWidget* view, bool loaded);
    void SetTabLoading(TBrowserTab* tab, bool loaded);
    void LayoutTab(TBrowserTab* tab);
    void MarkAllForLayout();
    void UpdateTabWidths();
    // Addresses of the open pages in page order, without the options page and tabs being closed.
    QStringList OpenAddresses() const;
    // The window is closing: every view and record goes.
    void ReleaseAll();

    // Views made by this model that are alive, for checks after closing.
    static int LiveViewCount();

Q_SIGNALS:
    // The active page changed or the current tab's record changed.
    void CurrentTabChanged();
    void ShowAddress(const QString& address);
    // The title of the active page changed; the window caption follows it.
    void ActiveTitleChanged(const QString& title);
    void StatusTextChanged(const QString& text);
    // For the active page: refresh when loaded, stop when not.
    void ActiveLoadingChanged(bool loaded);
    // Closing the last tab closes the window.
    void LastTabClosed();
    // A page was visited: the title it showed and its address, at most once a second per tab.
    void Visited(const QString& title, const QString& address);
    // A tab closed, with the caption and address it had.
    void TabClosed(const QString& caption, const QString& address);
    void PageLoadFinished(TBrowserTab* tab, bool ok);
    // A pop-up tab became current (full screen hands the panel over).
    void PopupTabShown(TBrowserTab* tab);
    // Every view the model creates, once its own handlers are attached.
    void ViewAttached(TabView* view);
    // The tab now shows the other engine.
    void EngineSwitched(TBrowserTab* tab);
    // A page of either engine offered a file (TabView::DownloadRequested).
    // sourceId is the offering view's BrowserId; userAction tells whether the user was acting
    // on the page (pointing at a link) when it came.
    void DownloadRequested(const QString& address, const QString& suggestedName, qint64 totalBytes, int sourceId,
                           bool userAction);
    // A view went away with its tab (its BrowserId).
    void ViewGone(int browserId);
    // The options tab was made: its empty widget, before it shows.
    void OptionsPageCreated(QWidget* page);

private:
    TTabSheet* NewSparePage();
    std::unique_ptr<TabView> CreateView(EngineKind engine, TTabSheet* page, const TabViewOptions& options);
    void PopupCreated(std::unique_ptr<TPopupInfo> info);
    void IePopupCreated(int pageId);
    void AttachView(TabView* view);
    void MakeTabVisible(TTabSheet* page, TBrowserTab* tab, bool activate);
    TTabSheet* SparePage() const;
    TabView* OnPopupRequested(TabView* opener, const PopupRequest& request);
    void OnPageChange();
    void OnTimerCloseTab1();
    void OnTimerCloseTab2();
    void OnTimerRefreshTab();
    void OnDroppedOnTab(int pageIndex);
    // Moves the tab at from to the position to, both visible tabs.
    void MoveTab(int from, int to);
    void RestoreNextPage();
    // The address the tab's strip position records (saved in the page log at exit).
    void SetTabAddress(const TBrowserTab& tab, const QString& address);
    bool HasRoomForTab() const;
    // A tab for the address in the spare page, its load started; activate makes it current.
    TBrowserTab* AddTab(const QString& address, EngineKind engine, bool activate);
    void OnUrlChanged(TabView* view, const QString& address);
    void OnTitleChanged(TabView* view, const QString& title);
    void OnLoadFinished(TabView* view, const QString& address, bool ok);
    // False when the page's family opened too many pop-ups by script within the last second.
    bool AllowScriptPopup(int family);
    void RecordVisit(TBrowserTab& tab, const QString& title, const QString& address);
    void WriteVisit(const QString& title, const QString& address);
    void FlushQueuedVisit(TBrowserTab& tab);
    void OnVisitTimer();
    void OnCloseRequested(TabView* view);
    void DockDevTools(TBrowserTab* tab);
    void RememberEngine(const QString& address, EngineKind engine);
    void RemovePage(int index);
    void ShiftTabInfos(int removedIndex);
    bool OtherTabHasBrowserId(const TBrowserTab* tab, int browserId) const;
    TTabLook LookOf(int pageIndex) const;

    TPageControl* m_pages;
    TConfig& m_config;
    const QString m_iconFolder;
    bool m_closing = false;
    TDomainKernel* m_kernel = nullptr;
    Confirm m_confirm;

    std::map<int, std::unique_ptr<TBrowserTab>> m_tabs;
    std::unique_ptr<TTabInfoTable> m_info;
    int m_pageCounter = 1;
    QList<QPointer<TTabSheet>> m_closeQueue;
    QList<QPointer<TTabSheet>> m_loading;
    // Pop-up pages whose view exists and whose tab is made once the engine has set it up.
    std::map<TTabSheet*, std::unique_ptr<TabView>> m_pendingPopups;
    // Opener views kept on page 0 while their pop-ups live.
    std::vector<std::unique_ptr<TabView>> m_parked;
    int m_closingBrowserId = 0;
    QString m_lastStatusText;

    QTimer m_timerCloseTab1;
    QTimer m_timerCloseTab2;
    QTimer m_timerRefreshTab;
    QTimer m_visitTimer;
    // Monotonic time for the history writes and the pop-up guard.
    QElapsedTimer m_clock;
    // Pop-ups opened by script alone, per family of pages (a page and the pop-ups it and
    // theirs opened). A burst lasts until a second passes without such a request; it is
    // timed from the end of the last one handled, so the time spent creating views does
    // not count as quiet.
    struct PopupBurst {
        qint64 lastMs = -1000000;
        int count = 0;
    };
    std::map<int, int> m_popupFamily;
    std::map<int, PopupBurst> m_scriptPopups;
    // Restored pages still to open, where the next one goes, and the tab in view they wait
    // for (its browser identifier; 0 once they no longer wait).
    QStringList m_restorePending;
    int m_restoreAt = 1;
    int m_restoreWaitFor = 0;
    QTimer m_restoreTimer;
};
