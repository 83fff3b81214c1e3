#include "common/Endpoints.h"
#include "favorites/BuiltInFavorites.h"
#include "favorites/FavOpenPlace.h"

#include <QJsonObject>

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

TEST(BuiltInFavorites, FiveNamedEntriesFirstIsTheHomePage)
{
    const QJsonArray list = ParseBuiltInFavorites(BuiltInFavoritesJson());
    const char* names[] = { "网址导航", "一键装机", "U盘装系统", "系统下载", "杀毒软件" };
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QJsonObject fav = list.at(i).toObject();
        EXPECT_EQ(fav.value("fav_name").toString(), QString::fromUtf8(names[i]));
        EXPECT_TRUE(fav.value("fav_url").toString().startsWith("http")) << i;
    }
    EXPECT_EQ(list.at(0).toObject().value("fav_url").toString(), HomePageUrl());
    EXPECT_TRUE(HomePageUrl().endsWith("/123.html"));
}

} // namespace
