/*
 * Checks thumbnails, window snapshots, picture loading and the screen size with real image files.
 * Source writes a red PNG into the fixture's temporary folder; the tests hand it to a helper and
 * inspect the returned image, the file on disk or a label. The widget tests need a QApplication to
 * exist before they run.
 */
#include "common/ui/Images.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

namespace {

class ImagesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()) << m_dir.errorString().toStdString(); }

    // A red PNG of that size in the test's own folder.
    ::testing::AssertionResult Source(int width, int height, QString* path)
    {
        *path = m_dir.path() + QStringLiteral("/src-%1x%2.png").arg(width).arg(height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Returning the result instead of asserting here lets the caller's ASSERT_TRUE stop the
        // test itself.
        if (!image.save(*path, "PNG"))
            return ::testing::AssertionFailure() << "could not write " << path->toStdString();
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_dir;
};

TEST_F(ImagesTest, ThumbnailSizes)
{
    // The longer side becomes the requested size and the other is scaled with it: 32x17 at 16
    // gives 17 * 16 / 32 = 8.5. The 8.5 and 9.5 rows belong together, since rounding halves up
    // would fail the first and cutting off the fraction would fail the second.
    const struct {
        int width, height, size, expectedWidth, expectedHeight;
    } cases[] = {
        { 32, 32, 16, 16, 16 },
        { 64, 32, 16, 16, 8 },
        { 32, 64, 16, 8, 16 },
        { 100, 30, 16, 16, 5 },   // 4.8 rounds to 5
        { 32, 17, 16, 16, 8 },    // 8.5 rounds half to even
        { 32, 19, 16, 16, 10 },   // 9.5 rounds half to even
        { 10, 10, 48, 48, 48 },   // smaller pictures grow
    };
    for (const auto& c : cases) {
        // The sizes in the name give each case a target of its own, so no case can meet a file
        // left by another.
        const QString target = m_dir.path() + QStringLiteral("/t-%1x%2-%3.bmp").arg(c.width).arg(c.height).arg(c.size);
        QString source;
        ASSERT_TRUE(Source(c.width, c.height, &source));
        const QImage thumb = MakeThumbnail(source, target, c.size, false);
        ASSERT_FALSE(thumb.isNull());
        EXPECT_EQ(thumb.size(), QSize(c.expectedWidth, c.expectedHeight)) << c.width << "x" << c.height;
        EXPECT_EQ(thumb.depth(), 24);
        // With the last argument false, the picture is returned but not written.
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST_F(ImagesTest, ThumbnailMarginAndSavedBitmap)
{
    const QString target = m_dir.path() + "/thumb.bmp";
    QString source, other;
    ASSERT_TRUE(Source(40, 40, &source));
    ASSERT_TRUE(Source(20, 20, &other));
    const QImage thumb = MakeThumbnail(source, target, 16, true);
    ASSERT_FALSE(thumb.isNull());
    // White corners around a red centre show that the margin lies inside the requested 16x16 and
    // is not added to it.
    EXPECT_EQ(thumb.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(thumb.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(thumb.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(QImageReader(target).format(), "bmp");
    EXPECT_EQ(QImage(target).size(), QSize(16, 16));

    // An existing target is never replaced, and gives no picture.
    EXPECT_TRUE(MakeThumbnail(other, target, 16, true).isNull());
    EXPECT_EQ(QImage(target).size(), QSize(16, 16));
}

TEST_F(ImagesTest, ThumbnailOfAnUnreadableSourceIsNull)
{
    QFile text(m_dir.path() + "/not-an-image.ico");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("<html>");
    text.close();
    EXPECT_TRUE(MakeThumbnail(text.fileName(), m_dir.path() + "/a.bmp", 16, true).isNull());
    EXPECT_TRUE(MakeThumbnail(m_dir.path() + "/missing.png", m_dir.path() + "/b.bmp", 16, true).isNull());
    // Saving was asked for, yet a source that cannot be read must leave no target behind.
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/a.bmp"));
}

TEST_F(ImagesTest, SnapshotWindowWritesAJpeg)
{
    QLabel window(QStringLiteral("快照"));
    window.resize(200, 120);
    window.show();
    const QString target = m_dir.path() + "/snap.jpg";
    ASSERT_TRUE(SnapshotWindow(&window, target));
    EXPECT_EQ(QImageReader(target).format(), "jpeg");
    // The picture has exactly the size given to resize, so no window frame is included.
    EXPECT_EQ(QImage(target).size(), QSize(200, 120));
    // A null window is reported as a failure and must not crash.
    EXPECT_FALSE(SnapshotWindow(nullptr, target));
}

TEST_F(ImagesTest, LoadPictureByType)
{
    QString png;
    ASSERT_TRUE(Source(12, 7, &png));
    QLabel label;
    EXPECT_TRUE(LoadPictureFromResource(&label, png, "PNG"));
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).size(), QSize(12, 7));
    // Without this, the picture from the first load would still be there and the last check could
    // not show that the failed load set nothing.
    label.clear();
    // The file is a valid PNG, so the failure shows that the type argument counts and is not
    // overruled by the content.
    EXPECT_FALSE(LoadPictureFromResource(&label, png, "ICO"));
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());
}

TEST(Screen, PrimaryScreenSize)
{
    // The real size differs between machines, so being positive is all that can be checked. A
    // default QSize is -1 by -1 and would fail.
    const QSize size = GetScreenSize();
    EXPECT_GT(size.width(), 0);
    EXPECT_GT(size.height(), 0);
}

} // namespace
