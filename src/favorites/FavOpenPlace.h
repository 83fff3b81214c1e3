#pragma once

#include <QString>

// What the favorites bar needs to know of the active tab to open a favorite.
struct TActiveTabState {
    // The active tab has a page view of either engine.
    bool hasBrowser = false;
    bool optionsPage = false;
    QString address;
    bool loading = false;
};

enum class TFavOpenPlace { ActiveTab, NewTab };

// A blank, idle web page is reused; anything else gets a new tab.
TFavOpenPlace ChooseFavOpenPlace(const TActiveTabState& tab);
