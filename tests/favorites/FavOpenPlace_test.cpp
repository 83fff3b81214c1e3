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
    const PlaceCase cases[] = {
        { "blank idle Chromium tab", { true, 0, "about:blank", false }, TFavOpenPlace::ActiveTab },
        { "blank idle IE tab", { true, 1, "about:blank", false }, TFavOpenPlace::ActiveTab },
        { "view that never loaded", { true, 0, "", false }, TFavOpenPlace::ActiveTab },
        { "blank tab still loading", { true, 0, "about:blank", true }, TFavOpenPlace::NewTab },
        { "loaded page", { true, 0, "http://127.0.0.1/a.html", false }, TFavOpenPlace::NewTab },
        { "loaded page in IE", { true, 1, "http://127.0.0.1/a.html", false }, TFavOpenPlace::NewTab },
        { "options page", { true, 2, "about:blank", false }, TFavOpenPlace::NewTab },
        { "no active browser", { false, 0, "about:blank", false }, TFavOpenPlace::NewTab },
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(ChooseFavOpenPlace(c.tab), c.expected) << c.label;
}

} // namespace
