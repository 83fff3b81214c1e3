/*
 * Keeps the browser's tabs: which page holds which view, and which address belongs to it. Page 0
 * is a parking page, the last page is an empty spare, and the tabs lie between them. A new tab
 * fills the spare page, is stored in m_tabs under the page's Tag and in m_info under the page's
 * position, and then a fresh spare page is added. Restored pages are opened one by one from a
 * timer, and BeginShutdown sets m_closing, which the slots and timers test before they work.
 */
#include "browser/ui/TabManager.h"

#include "browser/DomainKernel.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabStrip.h"
#include "common/Log.h"
#include "storage/Config.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Counts views over all managers: CreateView adds one, and the destruction of the view takes it
// off.
std::atomic<int> g_liveViews{ 0 };

bool CtrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

} // namespace

TTabManager::TTabManager(TPageControl* pages, TConfig& config, QString iconFolder)
    : QObject(pages)
    , m_pages(pages)
    , m_config(config)
    , m_iconFolder(std::move(iconFolder))
    , m_info(std::make_unique<TTabInfoTable>())
{
    m_timerCloseTab1.setObjectName(QStringLiteral("TimerCloseTab1"));
    m_timerCloseTab1.setInterval(200);
    m_timerCloseTab1.setSingleShot(true);
    m_timerCloseTab2.setObjectName(QStringLiteral("TimerCloseTab2"));
    m_timerCloseTab2.setInterval(100);
    m_timerCloseTab2.setSingleShot(true);
    m_timerRefreshTab.setObjectName(QStringLiteral("TimerRefreshTab"));
    m_timerRefreshTab.setInterval(250);
    connect(&m_timerCloseTab1, &QTimer::timeout, this, &TTabManager::OnTimerCloseTab1);
    connect(&m_timerCloseTab2, &QTimer::timeout, this, &TTabManager::OnTimerCloseTab2);
    connect(&m_timerRefreshTab, &QTimer::timeout, this, &TTabManager::OnTimerRefreshTab);
    m_visitTimer.setInterval(250);
    connect(&m_visitTimer, &QTimer::timeout, this, &TTabManager::OnVisitTimer);
    m_restoreTimer.setSingleShot(true);
    connect(&m_restoreTimer, &QTimer::timeout, this, &TTabManager::RestoreNextPage);
    // RecordVisit and the pop-up limit measure their gaps on this clock, so it has to run before
    // the first view exists.
    m_clock.start();

    TTabStrip* strip = m_pages->Strip();
    strip->SetLooks([this](int pageIndex) { return LookOf(pageIndex); });
    connect(m_pages, &TPageControl::Change, this, &TTabManager::OnPageChange);
    // Pressing a tab activates its page, which is why OnDroppedOnTab can take the active page as
    // the one being dragged.
    connect(strip, &TTabStrip::TabPressed, m_pages, &TPageControl::SetActivePageIndex);
    connect(strip, &TTabStrip::CloseRequested, this, &TTabManager::PostClose);
    connect(strip, &TTabStrip::DroppedOnTab, this, &TTabManager::OnDroppedOnTab);
}

TTabManager::~TTabManager()
{
    ReleaseAll();
}

void TTabManager::BeginShutdown()
{
    if (m_closing)
        return;
    // Set before the rest, so that a signal or timer arriving during the shutdown finds the
    // manager closed. A second call returns above.
    m_closing = true;
    m_pages->Strip()->Freeze();
    // The stores are still there: what waits for its turn is written now.
    for (auto& entry : m_tabs)
        FlushQueuedVisit(*entry.second);
    m_visitTimer.stop();
    m_timerCloseTab1.stop();
    m_timerCloseTab2.stop();
    m_timerRefreshTab.stop();
    m_closeQueue.clear();
}

// The strip asks for this through SetLooks. A page without a tab, such as the spare one, gets the
// default look.
TTabLook TTabManager::LookOf(int pageIndex) const
{
    TTabLook look;
    if (const TBrowserTab* tab = TabAt(pageIndex)) {
        look.loading = !tab->loaded;
        look.options = tab->IsOptions();
        look.iconFile = tab->iconFile;
    }
    return look;
}

// Sets up the order the index arithmetic relies on: parking page first, spare page last, tabs from
// 1 to PageCount() - 2.
void TTabManager::CreateInitialPages()
{
    TTabSheet* parking = m_pages->AddPage();
    parking->setObjectName(QStringLiteral("bsSkinTabSheet1"));
    TTabSheet* spare = m_pages->AddPage();
    spare->setObjectName(QStringLiteral("bsSkinTabSheet2"));
    spare->Caption = QStringLiteral("新页面");
    spare->Tag = m_pageCounter;
    m_pages->SetActivePageIndex(1);
}

void TTabManager::StartFirstSparePage()
{
    if (TTabSheet* page = m_pages->ActivePage())
        page->Tag = m_pageCounter;
}

int TTabManager::VisibleTabCount() const
{
    // The parking and the spare page are not tabs: 7 pages mean 5 tabs.
    return qMax(0, m_pages->PageCount() - 2);
}

TBrowserTab* TTabManager::TabOfPage(const TTabSheet* page) const
{
    if (!page)
        return nullptr;
    const auto it = m_tabs.find(page->Tag);
    // The Tag alone does not prove a match, since a page without a tab may carry the number of
    // another one; the record must also point back to this page.
    if (it == m_tabs.end() || it->second->Page() != page)
        return nullptr;
    return it->second.get();
}

TBrowserTab* TTabManager::TabAt(int pageIndex) const
{
    return TabOfPage(m_pages->Page(pageIndex));
}

TBrowserTab* TTabManager::CurrentTab() const
{
    return TabOfPage(m_pages->ActivePage());
}

TBrowserTab* TTabManager::TabOfView(const TabView* view) const
{
    if (!view)
        return nullptr;
    for (const auto& entry : m_tabs) {
        if (entry.second->Holds(view))
            return entry.second.get();
    }
    return nullptr;
}

int TTabManager::PageIndexOf(const TBrowserTab* tab) const
{
    return tab ? m_pages->IndexOf(tab->Page()) : -1;
}

TTabSheet* TTabManager::SparePage() const
{
    return m_pages->Page(m_pages->PageCount() - 1);
}

// Must be called only after the old spare page has been filled, because SparePage simply takes the
// last page. The counter gives the page a new Tag, the key its tab will have in m_tabs.
TTabSheet* TTabManager::NewSparePage()
{
    TTabSheet* page = m_pages->AddPage();
    ++m_pageCounter;
    page->Tag = m_pageCounter;
    UpdateTabWidths();
    return page;
}

// Makes a view, puts its widget into the page and connects its signals. The caller owns the
// result; null means the engine gave no view, and the page is then unchanged.
std::unique_ptr<TabView> TTabManager::CreateView(EngineKind engine, TTabSheet* page, const TabViewOptions& options)
{
    std::unique_ptr<TabView> view = CreateTabView(engine, page, options);
    if (!view)
        return nullptr;
    ++g_liveViews;
    // There is no context object here, so the count still goes down when a view outlives this
    // manager.
    connect(view.get(), &QObject::destroyed, [] { --g_liveViews; });
    page->Layout()->addWidget(view->Widget());
    view->Widget()->show();
    AttachView(view.get());
    return view;
}

int TTabManager::LiveViewCount()
{
    return g_liveViews.load();
}

void TTabManager::MakeTabVisible(TTabSheet* page, TBrowserTab* tab, bool activate)
{
    page->TabVisible = true;
    UpdateTabWidths();
    if (activate)
        m_pages->SetActivePageIndex(m_pages->IndexOf(page));
    else
        m_pages->Strip()->update();
    Q_UNUSED(tab);
}

void TTabManager::RememberEngine(const QString& address, EngineKind engine)
{
    if (m_kernel)
        m_kernel->RememberEngine(address, engine);
}

// m_info has a fixed number of places and is indexed by page position, so the page count must stay
// below kTabInfoCount when a tab is added.
bool TTabManager::HasRoomForTab() const
{
    if (m_pages->PageCount() < kTabInfoCount)
        return true;
    WriteLog(QStringLiteral("No room for another tab"));
    return false;
}

TBrowserTab* TTabManager::OpenInNewTab(const QString& address, EngineKind engine, bool background)
{
    if (m_closing || !HasRoomForTab())
        return nullptr;
    Q_EMIT ShowAddress(QStringLiteral("about:blank"));
    // A background request or a held Ctrl key leaves the current tab in front.
    TBrowserTab* tab = AddTab(address, engine, !background && !CtrlHeld());
    // Also when the page was active already (the first tab): the engine icon and the
    // captions follow the new tab.
    if (tab)
        Q_EMIT CurrentTabChanged();
    return tab;
}

TBrowserTab* TTabManager::AddTab(const QString& address, EngineKind engine, bool activate)
{
    QString url = address.trimmed();
    if (url.isEmpty())
        url = QStringLiteral("about:blank");
    // A remembered rule changes only a request for Chromium; a tab asked for with IE stays with
    // IE.
    if (engine == EngineKind::Chromium && m_kernel) {
        const TKernelInfo rule = m_kernel->LookupRule(url);
        if (!rule.domain.isEmpty())
            engine = rule.kernel;
    }

    TTabSheet* page = SparePage();
    const int index = m_pages->IndexOf(page);
    page->Caption = url;
    TTabInfo& info = (*m_info)[static_cast<size_t>(index)];
    // The row may still hold data of a page that was at this position before, such as its options
    // marker.
    info = TTabInfo();
    info.pageIndex = index;
    // Until the page answers, the tab is still this address: a slow page open at exit
    // stays in the page log.
    info.address = url;

    auto tab = std::make_unique<TBrowserTab>(page);
    TabView* view = tab->SetView(engine, CreateView(engine, page, {}));
    // Nothing is stored in m_tabs yet and no new spare page was added, so the page stays the spare
    // one and the next attempt takes it again.
    if (!view) {
        WriteLog(QStringLiteral("The engine gave no view for a new tab"));
        return nullptr;
    }
    tab->browserId = view->BrowserId();
    tab->viewWindow = view->Widget();
    TBrowserTab* raw = tab.get();
    // Stored before Load, so that signals sent during the load already find their tab.
    m_tabs[page->Tag] = std::move(tab);
    view->Navigation().Load(url);

    MakeTabVisible(page, raw, activate);
    RememberEngine(url, engine);
    NewSparePage();
    return raw;
}

// Opens the last address at once and the others later, in front of it. With A, B and C, C loads at
// position 1; then A is moved to 1 and C goes to 2, then B is moved to 2 and C ends at 3, which
// gives the order of the list.
void TTabManager::RestorePages(const QStringList& addresses)
{
    if (m_closing || addresses.isEmpty())
        return;
    TBrowserTab* current = CurrentTab();
    if (current && current->View()) {
        NavigateCurrent(addresses.last());
        // Until the page answers, the tab is already this address (as a new tab is).
        SetTabAddress(*current, addresses.last().trimmed());
    } else {
        current = OpenInNewTab(addresses.last());
    }
    if (!current)
        return;
    m_restorePending = addresses.mid(0, addresses.size() - 1);
    if (m_restorePending.isEmpty())
        return;
    m_restoreAt = m_pages->IndexOf(current->Page());
    m_restoreWaitFor = current->browserId;
    // This wait is the fallback for a page that does not finish loading. OnLoadFinished shortens
    // it when the page is done.
    m_restoreTimer.start(kRestoreWaitMs);
}

void TTabManager::SetTabAddress(const TBrowserTab& tab, const QString& address)
{
    const int index = m_pages->IndexOf(tab.Page());
    // Position 0 is the parking page and a negative one means the page was not found; neither has
    // an address to keep.
    if (index > 0 && index < kTabInfoCount)
        (*m_info)[static_cast<size_t>(index)].address = address;
}

// Opens one waiting page each time the timer fires. An address whose tab cannot be made is
// skipped, but when there is no room left all the remaining ones are dropped.
void TTabManager::RestoreNextPage()
{
    m_restoreWaitFor = 0;
    m_restoreTimer.stop();
    if (m_closing || m_restorePending.isEmpty() || !HasRoomForTab()) {
        m_restorePending.clear();
        return;
    }
    const QString address = m_restorePending.takeFirst();
    if (TBrowserTab* tab = AddTab(address, EngineKind::Chromium, false)) {
        // Tabs closed meanwhile may have left fewer places in front.
        const int to = qBound(1, m_restoreAt, m_pages->PageCount() - 2);
        MoveTab(PageIndexOf(tab), to);
        m_restoreAt = to + 1;
    }
    // A pause of zero returns to the event loop between two pages, so the window can answer input
    // while many are restored.
    if (!m_restorePending.isEmpty())
        m_restoreTimer.start(0);
}

// Loads an address in the tab in view, except that "about:config" goes to the options page and an
// address entered on the options page gets a tab of its own. A rule for the other engine switches
// the tab first; if that fails, the address loads in the present engine.
void TTabManager::NavigateCurrent(const QString& address)
{
    if (m_closing)
        return;
    if (address.trimmed().toLower() == QLatin1String("about:config")) {
        OpenOptionsPage();
        return;
    }
    TBrowserTab* tab = CurrentTab();
    if (!tab)
        return;
    if (tab->IsOptions()) {
        OpenInNewTab(address);
        return;
    }
    if (m_kernel) {
        const TKernelInfo rule = m_kernel->LookupRule(address);
        if (!rule.domain.isEmpty() && rule.kernel != tab->Engine() && SwitchEngine(tab, address)) {
            RememberEngine(address, tab->Engine());
            return;
        }
    }
    if (TabView* view = tab->View()) {
        view->Navigation().Load(address);
        RememberEngine(address, tab->Engine());
    }
}

// Keeps to one options page: a row of m_info marked with optionsMarker 1 is activated again
// instead of making another.
TBrowserTab* TTabManager::OpenOptionsPage()
{
    if (m_closing)
        return nullptr;
    for (int i = 1; i < m_pages->PageCount() - 1 && i < kTabInfoCount; ++i) {
        if ((*m_info)[static_cast<size_t>(i)].optionsMarker == 1) {
            m_pages->SetActivePageIndex(i);
            Q_EMIT CurrentTabChanged();
            return TabAt(i);
        }
    }
    if (m_pages->PageCount() >= kTabInfoCount)
        return nullptr;
    TTabSheet* page = SparePage();
    const int index = m_pages->IndexOf(page);
    page->Caption = QStringLiteral("选项设置");
    TTabInfo& info = (*m_info)[static_cast<size_t>(index)];
    info = TTabInfo();
    info.optionsMarker = 1;
    info.pageIndex = index;
    info.address = QStringLiteral("about:config");

    auto tab = std::make_unique<TBrowserTab>(page);
    // LookOf shows a tab that is not loaded with the loading icon, and no engine will report the
    // end of a load here.
    tab->loaded = true;
    // The window puts the options window in here.
    auto* options = new QWidget(page);
    options->setObjectName(QStringLiteral("FormOption"));
    options->setAutoFillBackground(true);
    page->Layout()->addWidget(options);
    tab->ShowOptions(options);
    TBrowserTab* raw = tab.get();
    m_tabs[page->Tag] = std::move(tab);
    // Sent before the page is shown, so a receiver that fills the container at once does so before
    // it is seen.
    Q_EMIT OptionsPageCreated(options);
    page->TabVisible = true;
    UpdateTabWidths();
    m_pages->SetActivePageIndex(index);
    NewSparePage();
    return raw;
}

// Goes round at the ends: with tabs 1 to 3, a step of +1 from 3 leads to 1 and a step of -1 from 1
// leads to 3. From the parking or spare page a step forward lands on the first tab and a step back
// on the last.
void TTabManager::ActivateNeighbour(int delta)
{
    const int last = m_pages->PageCount() - 2;
    if (last < 1)
        return;
    int current = m_pages->ActivePageIndex();
    if (current < 1 || current > last)
        current = delta > 0 ? last : 1;
    int next = current + delta;
    if (next > last)
        next = 1;
    if (next < 1)
        next = last;
    m_pages->SetActivePageIndex(next);
}

void TTabManager::ActivateNumber(int n)
{
    // Tab numbers equal page positions; the upper limit keeps the spare page out of reach.
    if (n >= 1 && n < m_pages->PageCount() - 1)
        m_pages->SetActivePageIndex(n);
}

void TTabManager::UpdateTabWidths()
{
    m_pages->Strip()->RecalcWidths();
}

// The one way to lay a tab out. It tests for null because DockDevTools does not, and activates the
// layout at once instead of leaving that to a later event.
void TTabManager::LayoutTab(TBrowserTab* tab)
{
    if (!tab)
        return;
    tab->needsLayout = false;
    DockDevTools(tab);
    if (tab->Page() && tab->Page()->layout())
        tab->Page()->layout()->activate();
}

// Only sets a mark: a tab in the background is laid out by OnPageChange when it comes into view,
// which saves work for tabs nobody looks at.
void TTabManager::MarkAllForLayout()
{
    for (auto& entry : m_tabs)
        entry.second->needsLayout = true;
}

void TTabManager::OnPageChange()
{
    if (m_closing)
        return;
    UpdateTabWidths();
    TBrowserTab* tab = CurrentTab();
    if (tab && tab->needsLayout)
        LayoutTab(tab);
    if (tab && !tab->IsOptions()) {
        if (QWidget* widget = tab->ShownWidget())
            widget->setFocus();
    }
    Q_EMIT CurrentTabChanged();
}

void TTabManager::OnDroppedOnTab(int pageIndex)
{
    MoveTab(m_pages->ActivePageIndex(), pageIndex);
}

// Moves the page and its row in m_info together, since the rows are found by position. From 4 to
// 2, row 3 goes to 4, row 2 goes to 3 and the saved row goes to 2, each with its pageIndex set
// anew. The parking and spare pages cannot be moved or displaced.
void TTabManager::MoveTab(int from, int to)
{
    const int last = m_pages->PageCount() - 2;
    if (from < 1 || to < 1 || from == to || from > last || to > last)
        return;
    TTabInfo moved = (*m_info)[static_cast<size_t>(from)];
    const int step = to > from ? 1 : -1;
    for (int i = from; i != to; i += step) {
        (*m_info)[static_cast<size_t>(i)] = (*m_info)[static_cast<size_t>(i + step)];
        (*m_info)[static_cast<size_t>(i)].pageIndex = i;
    }
    (*m_info)[static_cast<size_t>(to)] = moved;
    (*m_info)[static_cast<size_t>(to)].pageIndex = to;
    m_pages->MovePage(from, to);
    UpdateTabWidths();
}

// Lists the addresses of the open tabs from left to right, without the options page. Pages still
// waiting to be restored are put in where they would open: with C open, A and B waiting and
// m_restoreAt at 1, they go to places 0 and 1, which gives A, B, C.
QStringList TTabManager::OpenAddresses() const
{
    QStringList addresses;
    for (int i = 1; i < m_pages->PageCount() - 1 && i < kTabInfoCount; ++i) {
        const TTabInfo& info = (*m_info)[static_cast<size_t>(i)];
        // A position cleared by a close request belongs to a tab on its way out.
        if (info.optionsMarker == 1 || info.pageIndex == 0)
            continue;
        QString address = info.address;
        // Without a stored address, the view is asked for the one it shows.
        if (address.isEmpty()) {
            if (TBrowserTab* tab = TabAt(i); tab && tab->View())
                address = tab->View()->Url();
        }
        addresses << address;
    }
    // Restored pages that have not opened yet keep their place in front of the tab in view.
    for (int i = 0; i < m_restorePending.size(); ++i)
        addresses.insert(qBound(0, m_restoreAt - 1 + i, addresses.size()), m_restorePending[i]);
    return addresses;
}
