/*
 * An icon file is filled from two sources: the engine's own IconChanged signal, or a download
 * requested when the engine has still reported nothing after the grace period that follows a
 * successful load. Both paths build the file name the same way from the page address and store it
 * in the tab's iconFile. Signals and the timer can arrive after the user has moved on, so a tab is
 * touched only after IsShownView has confirmed the view.
 */
#include "app/ui/SiteIcons.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "browser/ui/TabView.h"
#include "common/Text.h"
#include "favorites/FavIconDownload.h"
#include "favorites/ui/EngineIcon.h"
#include "favorites/ui/FavoritesBar.h"
#include "favorites/ui/IconDecode.h"

#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace {

bool HasIcon(const QString& address)
{
    return !address.isEmpty() && address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0;
}

} // namespace

TSiteIcons::TSiteIcons(QObject& window, TTabManager& tabs, QString iconFolder)
    : QObject(&window)
    , m_tabs(tabs)
    , m_folder(std::move(iconFolder))
    , m_fetcher(new TFavIconDownload(&window, this))
{
    // Only what the image readers can show counts as an icon.
    m_fetcher->SetValidator(&DecodesAsIcon);
    connect(&m_tabs, &TTabManager::ViewAttached, this, &TSiteIcons::Watch);
    // ViewAttached reports new views only, so views that already exist are picked up here, for
    // both engines of each tab.
    for (const auto& entry : m_tabs.Tabs()) {
        for (EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
            if (TabView* view = entry.second->ViewOf(engine))
                Watch(view);
        }
    }
}

TSiteIcons::~TSiteIcons() = default;

void TSiteIcons::WatchFavorites(TFavoritesBar* bar)
{
    if (!bar)
        return;
    connect(bar, &TFavoritesBar::IconFetchRequested, this, [this](const QString& address, const QString& iconFile) {
        if (!m_tabs.IsClosing())
            m_fetcher->RequestIcon(address, iconFile, TFavIconDownload::KindFavorite);
    });
}

void TSiteIcons::Watch(TabView* view)
{
    // The plain view pointer is good inside these lambdas because the view is also the sender: its
    // connections end when it is destroyed.
    connect(view, &TabView::IconChanged, this, [this, view](const QIcon& icon) { OnEngineIcon(view, icon); });
    connect(view, &TabView::LoadFinished, this,
            [this, view](const QString& address, bool ok) { OnLoadFinished(view, address, ok); });
}

bool TSiteIcons::IsShownView(TabView* view) const
{
    if (m_tabs.IsClosing())
        return false;
    // A tab can hold a view per engine, and only the one it currently shows may set its icon. True
    // also guarantees that TabOfView returns a tab, which the callers dereference without a check.
    const TBrowserTab* tab = m_tabs.TabOfView(view);
    return tab && tab->View() == view;
}

void TSiteIcons::OnEngineIcon(TabView* view, const QIcon& icon)
{
    const QString address = view->Url();
    if (icon.isNull() || !HasIcon(address) || !IsShownView(view))
        return;
    // Kept where the fetcher would put it, so the favorites bar, the history manager and
    // the next visit find it as well.
    const QString file = m_folder + FaviconFileName(address);
    // When saving fails the tab keeps its previous iconFile.
    if (!SaveEngineIcon(icon, file))
        return;
    m_tabs.TabOfView(view)->iconFile = file;
    m_tabs.Pages()->Strip()->update();
}

void TSiteIcons::OnLoadFinished(TabView* view, const QString& address, bool ok)
{
    if (!ok || !HasIcon(address) || !view->Icon().isNull())
        return;
    // The engine usually reports the icon a little after the load: the fetcher is asked
    // only when it has not by then.
    QTimer::singleShot(kEngineGraceMs, this, [this, view = QPointer<TabView>(view), address] {
        // The view may have been destroyed during the wait; the QPointer is null then.
        if (view)
            FetchIfStillWithoutIcon(view, address);
    });
}

void TSiteIcons::FetchIfStillWithoutIcon(TabView* view, const QString& address)
{
    // If page A finished loading but the view shows page B when the timer fires, nothing is
    // fetched for A.
    if (!view->Icon().isNull() || view->Url() != address || !IsShownView(view))
        return;
    const QString file = m_folder + FaviconFileName(address);
    m_tabs.TabOfView(view)->iconFile = file;
    m_fetcher->RequestIcon(address, file, TFavIconDownload::KindTab);
}
