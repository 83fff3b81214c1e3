/*
 * Collects the program's icons into one list with the size each should have, then checks that
 * every one exists, has that size and is not blank. Further checks cover unknown names and
 * indexes, recolouring and the turning loading picture. The pictures are judged by counting
 * pixels, so small changes in drawing don't break the tests.
 */
#include "app/ui/ChromeIcons.h"
#include "app/ui/SearchIcons.h"
#include "browser/ui/TabIcons.h"
#include "download/ui/DownloadPictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <vector>

namespace {

struct IconCase {
    QString name;
    QPixmap pixmap;
    QSize size;
};

// A new icon has to be added here to be covered. The name is carried along only to identify a
// failing entry.
std::vector<IconCase> AllIcons()
{
    std::vector<IconCase> icons;
    for (int frame = 0; frame < 8; ++frame)
        icons.push_back({ QStringLiteral("LoadingIcon(%1)").arg(frame), LoadingIcon(frame), QSize(16, 16) });
    icons.push_back({ QStringLiteral("OptionsIcon"), OptionsIcon(), QSize(16, 16) });
    for (const char* name : { "FavIcon", "UrlEarth", "UrlLock" })
        icons.push_back({ QLatin1String(name), PngImage(QLatin1String(name)), QSize(16, 16) });
    for (const char* name : { "TabCloseNormal", "TabCloseMove" })
        icons.push_back({ QLatin1String(name), PngImage(QLatin1String(name)), QSize(12, 12) });
    for (int engine : { 0, 1 })
        icons.push_back({ QStringLiteral("KernelIcon(%1)").arg(engine), KernelIcon(engine), QSize(16, 16) });
    for (int engine = 0; engine < 4; ++engine)
        icons.push_back({ QStringLiteral("SearchEngineIcon(%1)").arg(engine), SearchEngineIcon(engine), QSize(16, 16) });
    for (const char* name : { "back", "forward", "refresh", "stop", "home", "min", "max", "restore", "close", "skin",
             "search", "star", "go", "menu", "logo" })
        icons.push_back({ QLatin1String(name), ChromeIcon(QLatin1String(name)).pixmap(18, 18), QSize(18, 18) });

    const TDownloadPictures pictures;
    // In the order of the picture indexes. If Count grows without a new entry here, the missing
    // size is an invalid QSize and the size check fails.
    const QSize sizes[TDownloadPictures::Count] = { { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 },
        { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 }, { 36, 36 }, { 37, 16 }, { 37, 16 },
        { 16, 18 }, { 18, 16 }, { 16, 16 }, { 18, 18 }, { 16, 16 } };
    for (int i = 0; i < TDownloadPictures::Count; ++i)
        icons.push_back({ QStringLiteral("Picture(%1)").arg(i), pictures.Picture(i), sizes[i] });
    return icons;
}

int CountPixels(const QPixmap& pixmap, const std::function<bool(QRgb)>& wanted)
{
    // Converted to one known format first, so that alpha and colour are read the same way whatever
    // the pixmap's own format.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += wanted(image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(Icons, EveryIconIsDrawnAtItsSize)
{
    for (const IconCase& icon : AllIcons()) {
        SCOPED_TRACE(icon.name.toStdString());
        ASSERT_FALSE(icon.pixmap.isNull());
        // On a scaled screen a pixmap has more pixels than its nominal size: 32 pixels at a ratio
        // of 2 count as 16.
        EXPECT_EQ(icon.pixmap.size() / icon.pixmap.devicePixelRatio(), icon.size);
        // More than 4 clearly opaque pixels are required, so a picture of the right size that is
        // fully transparent fails.
        EXPECT_GT(CountPixels(icon.pixmap, [](QRgb pixel) { return qAlpha(pixel) > 128; }), 4);
    }
    EXPECT_TRUE(PngImage(QStringLiteral("NoSuchPicture")).isNull());
    // Count is one past the last valid index and must give a null pixmap.
    EXPECT_TRUE(TDownloadPictures().Picture(TDownloadPictures::Count).isNull());
}

TEST(Icons, FrameColourAndLoadingTurnApply)
{
    const QPixmap red = ChromeIcon(QStringLiteral("back"), Qt::red).pixmap(18, 18);
    const QPixmap blue = ChromeIcon(QStringLiteral("back"), Qt::blue).pixmap(18, 18);
    // Opaque, strong in red and weak in blue; the blue icon must not have a single pixel like
    // this.
    const auto isRed = [](QRgb pixel) { return qAlpha(pixel) > 128 && qRed(pixel) > 200 && qBlue(pixel) < 60; };
    EXPECT_GT(CountPixels(red, isRed), 4);
    EXPECT_EQ(CountPixels(blue, isRed), 0);

    // Each frame of the turning picture differs from the one before.
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_NE(LoadingIcon(frame).toImage(), LoadingIcon(frame + 1).toImage()) << frame;
    // The turn has eight frames, so frame 8 is frame 0 again. The loop above therefore also
    // compares the last frame with the first.
    EXPECT_EQ(LoadingIcon(8).toImage(), LoadingIcon(0).toImage());
}

} // namespace
