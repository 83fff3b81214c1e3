// Site icons in the running window: the engine's icon of a page lands on its tab in either
// engine; a page the engine finds none for, and a favorite without an icon file, get theirs
// from the fetcher (here from the page's folder, which no engine asks).
#include "browser/ui/TabIcons.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavoritesBar.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

std::string SquarePng(const QColor& color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

const QColor kLinked(0x10, 0x40, 0xD0);
const QColor kFolder(0x20, 0xB0, 0x30);

class SiteIconsTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            routes.Get("/linked/page", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Linked", "icon", "<link rel=\"icon\" href=\"/linked/mark.png\">"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/linked/mark.png", [png = SquarePng(kLinked)](const httplib::Request&, httplib::Response& res) {
                res.set_content(png, "image/png");
            });
            // No link and nothing at the site root: only the folder has an icon.
            routes.Get("/folder/plain", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Plain", "no icon link"), "text/html; charset=utf-8");
            });
            routes.Get("/folder/favicon.ico", [png = SquarePng(kFolder)](const httplib::Request&, httplib::Response& res) {
                res.set_content(png, "image/png");
            });
        });
    }

    // The icon file of the address holds a picture of that colour.
    static bool IconFileShows(const QString& file, const QColor& color)
    {
        if (!QFileInfo(file).isFile())
            return false;
        const QImage image = LoadTabIconFile(file).toImage();
        return !image.isNull() && image.pixelColor(8, 8).rgb() == color.rgb();
    }
    static QString IconFileOf(const QString& address) { return UserDataDir + FaviconFileName(address); }
};

class SiteIconsPerEngine : public SiteIconsTest, public ::testing::WithParamInterface<EngineKind> {};

TEST_P(SiteIconsPerEngine, TheEnginesIconOfAPageIsShownOnItsTab)
{
    Start(std::nullopt, 1);
    TBrowserTab* tab = Open("/linked/page", GetParam());
    ASSERT_NE(tab, nullptr);
    const QString address = Server().Url("/linked/page");
    ASSERT_TRUE(WaitFor([&] { return tab->iconFile == IconFileOf(address) && IconFileShows(tab->iconFile, kLinked); }, 20000));
    // Kept from the engine's icon (an ICO), not fetched again (the server's PNG).
    QFile file(tab->iconFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("\0\0\1\0", 4));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, SiteIconsPerEngine, ::testing::Values(EngineKind::Chromium, EngineKind::Ie));

TEST_F(SiteIconsTest, APageWithoutAnEngineIconGetsTheFetchersAndAFavoriteToo)
{
    const QString favorite = Server().Url("/folder/plain?fav");
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        ASSERT_TRUE(TFavorites(db).Add(QStringLiteral("Folder"), favorite));
    }
    Start(std::nullopt, 1);
    TBrowserTab* tab = Open("/folder/plain");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IconFileShows(tab->iconFile, kFolder); }, 20000));
    EXPECT_EQ(tab->iconFile, IconFileOf(Server().Url("/folder/plain")));

    // The bar asked for the favorite's missing file and shows the icon once it came.
    ASSERT_TRUE(WaitFor([&] { return IconFileShows(IconFileOf(favorite), kFolder); }, 20000));
    const int defaultImages = 2;
    EXPECT_TRUE(WaitFor([&] { return m_form->FavoritesBar()->Images().size() > defaultImages; }, 20000));
}

} // namespace
