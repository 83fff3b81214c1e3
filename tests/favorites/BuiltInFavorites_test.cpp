/*
 * Checks the built-in favorites after parsing their JSON: five entries in a fixed order, each
 * address starting with "http", the first equal to HomePageUrl().
 */
#include "common/Endpoints.h"
#include "favorites/BuiltInFavorites.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(BuiltInFavorites, FiveNamedEntriesFirstIsTheHomePage)
{
    const QJsonArray list = ParseBuiltInFavorites(BuiltInFavoritesJson());
    const char* names[] = { "网址导航", "一键装机", "U盘装系统", "系统下载", "杀毒软件" };
    // Fatal, so a list of another length stops here instead of failing once per entry.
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
