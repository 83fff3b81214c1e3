/*
 * Checks that an icon is accepted only if its bytes decode completely and its size is reasonable.
 */
#include "favorites/ui/IconDecode.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(IconDecodeTest, OnlyPicturesThatDecode)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    EXPECT_TRUE(DecodesAsIcon(Encoded(icon, "PNG")));
    EXPECT_TRUE(DecodesAsIcon(Encoded(icon, "BMP")));
    const QByteArray png = Encoded(icon, "PNG");
    // A sound header over missing pixel data, a poster-sized picture, a text page.
    EXPECT_FALSE(DecodesAsIcon(png.left(40)));
    QImage poster(3000, 20, QImage::Format_RGB32);
    poster.fill(Qt::blue);
    EXPECT_FALSE(DecodesAsIcon(Encoded(poster, "PNG")));
    EXPECT_FALSE(DecodesAsIcon("<html><body>404</body></html>"));
}

} // namespace
