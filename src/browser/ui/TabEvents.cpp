/*
 * Turns the signals of the engine views into changes of tabs, history visits, loading icons and
 * pop-up tabs. AttachView wires a view up; the handlers then find its tab with TabOfView and drop
 * what comes from a view the tab no longer shows, or what comes after m_closing is set. Titles
 * lead to visits that are written at most about once a second for a page, with the rest waiting
 * for m_visitTimer. Pop-ups pass a filter and a burst limit, take the spare page, and are
 * completed in a later turn of the event loop.
 */
#include "browser/ui/TabManager.h"

#include "browser/DomainKernel.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabStrip.h"
#include "common/Text.h"
#include "storage/Config.h"

#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

namespace {

// The Chromium engine shows the address, without "http://" and with its escapes decoded,
// until the page's own title arrives.
bool IsAddressTitle(const QString& title, const QString& address)
{
    if (title == address)
        return true;
    const auto decoded = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
    QString bare = QUrl(address).toString(QUrl::RemoveScheme);
    if (bare.startsWith(QLatin1String("//")))
        bare = bare.mid(2);
    const QString shown = decoded(title);
    return title == bare || shown == decoded(bare) || shown == decoded(address);
}

} // namespace

// CreateView calls this before the tab is stored in m_tabs. Until then TabOfView finds nothing,
// and the handlers that need a tab ignore the signal.
void TTabManager::AttachView(TabView* view)
{
    connect(view, &TabView::UrlChanged, this, [this, view](const QString& address) { OnUrlChanged(view, address); });
    connect(view, &TabView::TitleChanged, this, [this, view](const QString& title) { OnTitleChanged(view, title); });
    connect(view, &TabView::LoadingChanged, this, [this, view](bool loading) {
        // A navigation begins: a pop-up from now on is no longer the hovered link's.
        if (loading && !m_closing)
            m_lastStatusText.clear();
        // The engine a tab switched away from loads "about:blank" unseen.
        if (TBrowserTab* tab = TabOfView(view); tab && tab->View() == view)
            SetTabLoading(tab, !loading);
    });
    connect(view, &TabView::LoadFinished, this, [this, view](const QString& address, bool ok) { OnLoadFinished(view, address, ok); });
    connect(view, &TabView::StatusTextChanged, this, [this](const QString& text) {
        if (m_closing)
            return;
        m_lastStatusText = text;
        Q_EMIT StatusTextChanged(text);
    });
    connect(view, &TabView::CloseRequested, this, [this, view] { OnCloseRequested(view); });
    connect(view, &TabView::DownloadRequested, this,
            [this, view](const QString& address, const QString& suggestedName, qint64 totalBytes) {
                Q_EMIT DownloadRequested(address, suggestedName, totalBytes, view->BrowserId(),
                                         !view->LinkUnderPointer().isEmpty());
            });
    // The id is copied now: when destroyed is emitted, the TabView part of the object is already
    // gone and cannot be asked.
    connect(view, &QObject::destroyed, this, [this, id = view->BrowserId()] { Q_EMIT ViewGone(id); });
    view->SetPopupHandler([this, view](const PopupRequest& request) { return OnPopupRequested(view, request); });
    Q_EMIT ViewAttached(view);
}

void TTabManager::OnUrlChanged(TabView* view, const QString& address)
{
    if (m_closing)
        return;
    // TabOfView also finds a tab through the view of its hidden engine. The second test keeps the
    // "about:blank" loaded there from replacing the address of the page in view.
    TBrowserTab* tab = TabOfView(view);
    if (!tab || tab->View() != view)
        return;
    // A host remembered for IE moves the tab whose address changed (not whichever tab is
    // current) to IE.
    if (m_kernel && view->Engine() == EngineKind::Chromium) {
        // A switch that succeeds has already loaded the address in the other view. If it fails,
        // the tab stays with Chromium and its address is recorded below as usual.
        const TKernelInfo rule = m_kernel->LookupRule(address);
        if (!rule.domain.isEmpty() && rule.kernel == EngineKind::Ie && SwitchEngine(tab, address))
            return;
    }
    if (tab->Page() == m_pages->ActivePage())
        Q_EMIT ShowAddress(address);
    SetTabAddress(*tab, address);
}

void TTabManager::OnTitleChanged(TabView* view, const QString& title)
{
    if (m_closing)
        return;
    TBrowserTab* tab = TabOfView(view);
    if (!tab || tab->View() != view)
        return;
    TTabSheet* page = tab->Page();
    const QString trimmed = title.trimmed();
    // An empty title or "about:blank" leaves the caption as it was, so a new tab goes on showing
    // the address it was opened with.
    if (!trimmed.isEmpty() && trimmed.toLower() != QLatin1String("about:blank")) {
        page->Caption = title;
        m_pages->Strip()->update();
    }
    const QString address = view->Url();
    if (page == m_pages->ActivePage()) {
        Q_EMIT ActiveTitleChanged(TTabStrip::ShownCaption(page->Caption));
        Q_EMIT ShowAddress(address);
    }
    tab->iconFile = m_iconFolder + FaviconFileName(address);
    // Until a page has its own title the engine reports its address, or nothing, as the
    // title; the day's history row keeps the first title it gets, so such a stand-in is
    // written only when the load ends without a title of the page's own.
    tab->visitPending = !address.isEmpty() && (trimmed.isEmpty() || IsAddressTitle(title, address));
    // Kept for OnLoadFinished, which writes it if no better title has come by then.
    tab->pendingVisitTitle = title;
    if (!address.isEmpty() && !tab->visitPending)
        RecordVisit(*tab, title, address);
}

namespace {

constexpr qint64 kVisitWriteGapMs = 1000;

} // namespace

// Limits the writes of a tab whose page keeps changing its title. With titles at 0, 300 and 600
// ms, the first is written at once, the third replaces the second in the queue, and the first
// timer tick that finds 1000 ms gone by writes the third.
void TTabManager::RecordVisit(TBrowserTab& tab, const QString& title, const QString& address)
{
    // Another page than the one waiting: that one is a visit of its own.
    if (tab.visitQueued && tab.queuedVisitAddress != address)
        FlushQueuedVisit(tab);
    // If the flush above wrote something, lastVisitWriteMs is now, so the new page goes into the
    // queue itself.
    const qint64 now = m_clock.elapsed();
    if (tab.lastVisitWriteMs < 0 || now - tab.lastVisitWriteMs >= kVisitWriteGapMs) {
        // The title written here is newer than one still queued for the same address, so the
        // queued one is dropped.
        tab.visitQueued = false;
        tab.lastVisitWriteMs = now;
        WriteVisit(title, address);
        return;
    }
    tab.visitQueued = true;
    tab.queuedVisitTitle = title;
    tab.queuedVisitAddress = address;
    if (!m_visitTimer.isActive())
        m_visitTimer.start();
}

void TTabManager::FlushQueuedVisit(TBrowserTab& tab)
{
    if (!tab.visitQueued)
        return;
    tab.visitQueued = false;
    tab.lastVisitWriteMs = m_clock.elapsed();
    WriteVisit(tab.queuedVisitTitle, tab.queuedVisitAddress);
}

// The timer repeats until no tab has a visit waiting; RecordVisit starts it again when one is
// queued. A tab whose second is not over yet keeps it running.
void TTabManager::OnVisitTimer()
{
    if (m_closing) {
        m_visitTimer.stop();
        return;
    }
    bool waiting = false;
    const qint64 now = m_clock.elapsed();
    for (auto& entry : m_tabs) {
        TBrowserTab& tab = *entry.second;
        if (!tab.visitQueued)
            continue;
        if (now - tab.lastVisitWriteMs >= kVisitWriteGapMs)
            FlushQueuedVisit(tab);
        else
            waiting = true;
    }
    if (!waiting)
        m_visitTimer.stop();
}

// m_closing is not tested here, because BeginShutdown sets it before it flushes the queued visits.
void TTabManager::WriteVisit(const QString& title, const QString& address)
{
    Q_EMIT Visited(title, address);
}

void TTabManager::OnLoadFinished(TabView* view, const QString& address, bool ok)
{
    if (m_closing)
        return;
    TBrowserTab* tab = TabOfView(view);
    if (!tab || tab->View() != view)
        return;
    if (!address.isEmpty())
        SetTabAddress(*tab, address);
    if (tab->visitPending && !address.isEmpty())
        RecordVisit(*tab, tab->pendingVisitTitle, address);
    tab->visitPending = false;
    // The tab in view of a restore has loaded: the pages in front of it open after a short
    // pause, which leaves what its onload handlers start (timers, requests) to run first.
    if (m_restoreWaitFor && tab->browserId == m_restoreWaitFor) {
        // Zero means that no page is waited for. Starting the single-shot timer again replaces the
        // wait that RestorePages began.
        m_restoreWaitFor = 0;
        m_restoreTimer.start(kRestoreSettleMs);
    }
    Q_EMIT PageLoadFinished(tab, ok);
}

void TTabManager::OnCloseRequested(TabView* view)
{
    if (m_closing)
        return;
    TBrowserTab* tab = TabOfView(view);
    if (!tab || tab->closing || view->BrowserId() == m_closingBrowserId)
        return;
    if (view->Engine() == EngineKind::Ie) {
        const QString question = QStringLiteral("您查看的网页正在试图关闭窗口。\n\n是否关闭此窗口?");
        // The question may run an event loop in which the view is destroyed. The guarded pointer
        // turns null then, and the view is not touched again. Without an m_confirm handler the
        // answer counts as no.
        QPointer<TabView> asking(view);
        if (!m_confirm || !m_confirm(question) || m_closing || !asking)
            return;
        // The tab may have gone while the question was open.
        tab = TabOfView(view);
        if (!tab)
            return;
        const int index = m_pages->IndexOf(tab->Page());
        // Index 0 is the parking page and a negative index means the page is gone, so neither is
        // closed.
        if (index > 0)
            PostClose(index);
        return;
    }
    const int index = m_pages->IndexOf(tab->Page());
    if (index > 0)
        RequestClose(index);
}

// Finds the tab by the page that holds the widget or, when that gives none, by the window recorded
// in viewWindow.
void TTabManager::SetLoadingState(QWidget* view, bool loaded)
{
    TTabSheet* page = m_pages->PageOfWidget(view);
    TBrowserTab* tab = TabOfPage(page);
    if (!tab) {
        for (const auto& entry : m_tabs) {
            if (entry.second->viewWindow == view)
                tab = entry.second.get();
        }
    }
    if (tab)
        SetTabLoading(tab, loaded);
}

// Keeps m_loading in step with tab->loaded: a page is listed once while it loads, and the refresh
// timer turns its icon.
void TTabManager::SetTabLoading(TBrowserTab* tab, bool loaded)
{
    if (m_closing || !tab)
        return;
    TTabSheet* page = tab->Page();
    if (page == m_pages->ActivePage())
        Q_EMIT ActiveLoadingChanged(loaded);
    tab->loaded = loaded;
    if (!loaded) {
        if (!m_loading.contains(page))
            m_loading.append(page);
        m_timerRefreshTab.start();
    } else {
        // The timer is left running here. Its next tick finds the list empty and stops it.
        m_loading.removeAll(page);
    }
    m_pages->Strip()->update();
}

void TTabManager::OnTimerRefreshTab()
{
    // Null entries go first, since one left behind would keep the list from becoming empty and the
    // timer from stopping.
    m_loading.removeAll(nullptr);
    m_pages->Strip()->AdvanceLoadingFrame();
    // One loading page keeps the turning icon going as well.
    if (m_loading.isEmpty() || m_closing)
        m_timerRefreshTab.stop();
}

// Decides whether a pop-up may open and gives it the spare page. Null refuses it; otherwise the
// returned pointer is only lent, as the view belongs to the new tab or, until PopupCreated runs,
// to m_pendingPopups.
TabView* TTabManager::OnPopupRequested(TabView* opener, const PopupRequest& request)
{
    if (m_closing || m_pages->PageCount() + 1 >= kTabInfoCount)
        return nullptr;
    // A clicked link counts as the user's wish, and so does status text left from a hovered link.
    // LoadingChanged clears that text when a navigation begins.
    const bool userInitiated = !request.userLink.isEmpty() || !m_lastStatusText.isEmpty();
    const EngineKind engine = opener->Engine();
    // The filter is stricter for IE, where a pop-up without a link is refused even if status text
    // is set. For Chromium it refuses only script pop-ups that were opened by another pop-up.
    if (m_config.FilterPopups) {
        if (engine == EngineKind::Chromium && request.openerIsPopup && !userInitiated)
            return nullptr;
        if (engine == EngineKind::Ie && request.userLink.isEmpty())
            return nullptr;
    }
    // A page whose pop-ups open pop-ups as fast as they can would fill the memory.
    const auto known = m_popupFamily.find(opener->BrowserId());
    // Pop-ups inherit the family of their opener. If view 5 opens 8 and 8 opens 11, both are
    // counted under 5, so a chain of pop-ups shares one limit.
    const int family = known != m_popupFamily.end() ? known->second : opener->BrowserId();
    if (!userInitiated && !AllowScriptPopup(family)) {
        Q_EMIT StatusTextChanged(QStringLiteral("已阻止此网页连续打开的弹出窗口"));
        return nullptr;
    }
    TTabSheet* page = SparePage();
    TabViewOptions options;
    options.popup = true;
    options.openerId = request.openerId;
    std::unique_ptr<TabView> view = CreateView(engine, page, options);
    if (!view)
        return nullptr;
    TabView* raw = view.get();
    // The time is taken again after the view was made. Otherwise a slow creation could pass for a
    // quiet second and reset the count.
    if (!userInitiated)
        m_scriptPopups[family].lastMs = m_clock.elapsed();
    m_popupFamily[raw->BrowserId()] = family;
    connect(raw, &QObject::destroyed, this, [this, id = raw->BrowserId()] { m_popupFamily.erase(id); });

    // For IE the tab is complete before the engine gets its view, and only the layout waits. For
    // Chromium the making of the tab itself is put off.
    if (engine == EngineKind::Ie) {
        const int index = m_pages->IndexOf(page);
        TTabInfo& info = (*m_info)[static_cast<size_t>(index)];
        info = TTabInfo();
        info.pageIndex = index;
        auto tab = std::make_unique<TBrowserTab>(page);
        tab->viewWindow = raw->Widget();
        tab->SetView(engine, std::move(view));
        TBrowserTab* record = tab.get();
        // Stored before the page is activated, because OnPageChange looks the current tab up in
        // m_tabs.
        m_tabs[page->Tag] = std::move(tab);
        MakeTabVisible(page, record, !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier));
        // Laid out once the engine has finished setting the pop-up up.
        QTimer::singleShot(0, this, [this, pageId = page->Tag] { IePopupCreated(pageId); });
        NewSparePage();
        return raw;
    }

    // The page is the pop-up's from now on, so a second pop-up before the message gets
    // its own page.
    m_pendingPopups[page] = std::move(view);
    NewSparePage();
    auto info = std::make_unique<TPopupInfo>();
    info->targetAddress = raw->Url();
    info->window = raw->Widget();
    info->openerId = request.openerId;
    // The engine finishes setting the pop-up up before its tab is made.
    QTimer::singleShot(0, this, [this, info = std::shared_ptr<TPopupInfo>(std::move(info))]() mutable {
        // The info is moved out of the shared holder; that is fine because a single shot runs
        // once.
        PopupCreated(std::make_unique<TPopupInfo>(std::move(*info)));
    });
    // One hovered link answers for one pop-up. The next one without a link of its own has to pass
    // AllowScriptPopup.
    m_lastStatusText.clear();
    return raw;
}

// Lets three script pop-ups through, then refuses until the family has been quiet for a second.
// Refused tries also set lastMs: after requests at 0, 200 and 400 ms, one at 600 is refused and so
// is one at 1500, only 900 ms later, while one at 2500 passes.
bool TTabManager::AllowScriptPopup(int family)
{
    constexpr int kScriptPopupsPerBurst = 3;
    PopupBurst& burst = m_scriptPopups[family];
    const qint64 now = m_clock.elapsed();
    if (now - burst.lastMs >= 1000)
        burst.count = 0;
    burst.lastMs = now;
    if (burst.count >= kScriptPopupsPerBurst)
        return false;
    ++burst.count;
    return true;
}

void TTabManager::PopupCreated(std::unique_ptr<TPopupInfo> info)
{
    if (m_closing || !info || !info->window)
        return;
    TTabSheet* page = m_pages->PageOfWidget(info->window);
    // No entry means that the pop-up was dropped or already dealt with before this call came, and
    // then there is nothing left to do.
    const auto pending = m_pendingPopups.find(page);
    if (!page || pending == m_pendingPopups.end())
        return;
    std::unique_ptr<TabView> view = std::move(pending->second);
    m_pendingPopups.erase(pending);

    const QString address = view->Url().isEmpty() ? info->targetAddress : view->Url();
    if (!address.isEmpty())
        Q_EMIT ShowAddress(address);
    const int index = m_pages->IndexOf(page);
    // A pop-up without a title yet is captioned with its address; OnTitleChanged puts the real one
    // in later.
    page->Caption = view->Title().trimmed().isEmpty() ? address : view->Title();
    TTabInfo& tabInfo = (*m_info)[static_cast<size_t>(index)];
    tabInfo = TTabInfo();
    tabInfo.pageIndex = index;
    tabInfo.address = address;

    auto tab = std::make_unique<TBrowserTab>(page);
    tab->popup = true;
    tab->browserId = info->openerId;
    tab->viewWindow = info->window;
    tab->loaded = !view->IsLoading();
    const EngineKind engine = view->Engine();
    tab->SetView(engine, std::move(view));
    TBrowserTab* record = tab.get();
    m_tabs[page->Tag] = std::move(tab);
    // Holding Ctrl opens the pop-up in the background.
    const bool activate = !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    MakeTabVisible(page, record, activate);
    LayoutTab(record);
    if (activate)
        Q_EMIT PopupTabShown(record);
}

// Takes the page's number and not a pointer, because the tab may be closed before the event loop
// gets here; the lookup then finds nothing.
void TTabManager::IePopupCreated(int pageId)
{
    const auto it = m_tabs.find(pageId);
    if (m_closing || it == m_tabs.end())
        return;
    LayoutTab(it->second.get());
    if (it->second->Page() == m_pages->ActivePage())
        Q_EMIT PopupTabShown(it->second.get());
}
