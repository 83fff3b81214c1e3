#include "favorites/FavOpenPlace.h"

TFavOpenPlace ChooseFavOpenPlace(const TActiveTabState& tab)
{
    if (!tab.hasBrowser || tab.optionsPage || tab.loading)
        return TFavOpenPlace::NewTab;
    // A view that has never loaded anything reports no address at all.
    const bool blank = tab.address.isEmpty()
        || tab.address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
    return blank ? TFavOpenPlace::ActiveTab : TFavOpenPlace::NewTab;
}
