/*
 * Checks the choice between reusing the active tab and opening a new one for a favorite, as a
 * table of tab states.
 */
#include "favorites/FavOpenPlace.h"

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
    const char* label;
    TActiveTabState tab;
    TFavOpenPlace expected;
};

TEST(FavOpenPlace, BlankIdleWebTabIsReusedEverythingElseGetsANewTab)
{
    // Every row that expects a new tab differs from the first in exactly one field, so each
    // condition is tested alone. The fields are filled by position and depend on the member order
    // of TActiveTabState.
    const PlaceCase cases[] = {
        { "blank idle tab", { true, false, "about:blank", false }, TFavOpenPlace::ActiveTab },
        { "view that never loaded", { true, false, "", false }, TFavOpenPlace::ActiveTab },
        { "blank tab still loading", { true, false, "about:blank", true }, TFavOpenPlace::NewTab },
        { "loaded page", { true, false, "http://127.0.0.1/a.html", false }, TFavOpenPlace::NewTab },
        { "options page", { true, true, "about:blank", false }, TFavOpenPlace::NewTab },
        { "no active browser", { false, false, "about:blank", false }, TFavOpenPlace::NewTab },
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ChooseFavOpenPlace(c.tab), c.expected) << c.label;
}

} // namespace
