// The favorites bar under the address bar and the favorite entries of the "收藏" menu.
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/FavoriteWindows.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "app/ui/PageCommands.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "favorites/BuiltInFavorites.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavoritesBar.h"

#include <QCoreApplication>

// Has to run after ConnectPageCommands, because the add-to-favorites signal of m_pageCommands is
// connected here.
void TFormMain::BuildFavoritesBar()
{
    TMainMenu* menu = m_frame->MainMenu;
    m_favoritesBar = new TFavoritesBar(*m_stores.Favorites(), ParseBuiltInFavorites(BuiltInFavoritesJson()), menu->NFavorite, m_frame);
    m_frame->SetFavoritesBar(m_favoritesBar);
    // The bar asks through this callback instead of holding a tab, so the answer describes the tab
    // that is current at the time of the call. With no tab it gets the default state; with a tab
    // but no view, only optionsPage is filled in.
    m_favoritesBar->SetActiveTabProbe([this] {
        TActiveTabState state;
        const TBrowserTab* tab = m_tabs->CurrentTab();
        if (!tab)
            return state;
        state.optionsPage = tab->IsOptions();
        if (const TabView* view = tab->View()) {
            state.hasBrowser = true;
            state.address = view->Url();
            state.loading = view->IsLoading();
        }
        return state;
    });
    connect(m_favoritesBar, &TFavoritesBar::OpenRequested, this, &TFormMain::OpenFavorite);
    // Posted rather than called, so the rebuild runs from the event loop once the bar's signal has
    // returned. HandleMessage then calls Rebuild.
    connect(m_favoritesBar, &TFavoritesBar::RefreshRequested, this,
            [this] { QCoreApplication::postEvent(this, new MessageEvent(WM_REFRESH_FAVORITES)); });

    auto* favorites = new TFavoriteWindows(this, *m_stores.Favorites(), *m_tabs, *m_frame, *m_favoritesBar);
    connect(m_pageCommands, &TPageCommands::AddToFavoritesRequested, favorites, &TFavoriteWindows::AddToFavorites);

    m_favoritesBar->RebuildStored();
}

void TFormMain::ToggleFavoritesBar()
{
    if (m_favoritesBar)
        m_favoritesBar->ToggleVisible();
}

void TFormMain::OpenFavorite(const QString& address, bool inNewTab)
{
    if (m_closing)
        return;
    TBrowserTab* tab = m_tabs->CurrentTab();
    TabView* view = tab ? tab->View() : nullptr;
    // A tab without a view has nothing to load into, so the address goes to a new tab even when
    // the current one was asked for.
    if (inNewTab || !view)
        m_tabs->OpenInNewTab(address);
    else
        view->Navigation().Load(address);
}
