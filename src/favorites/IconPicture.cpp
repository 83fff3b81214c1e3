#include "favorites/IconPicture.h"

#include <QtEndian>

namespace {

quint16 Le16(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

quint32 Le32(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

quint32 Be32(const QByteArray& d, int at)
{
    return qFromBigEndian<quint32>(d.constData() + at);
}

// Icon directory: reserved 0, type 1 (icon) or 2 (cursor), 1..255 entries of 16 bytes, each
// naming a non-empty image that lies inside the data.
bool IsIco(const QByteArray& d)
{
    if (d.size() < 6 || Le16(d, 0) != 0 || (Le16(d, 2) != 1 && Le16(d, 2) != 2))
        return false;
    const int count = Le16(d, 4);
    if (count == 0 || d.size() < 6 + 16 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const int entry = 6 + 16 * i;
        const quint32 size = Le32(d, entry + 8);
        const quint32 offset = Le32(d, entry + 12);
        if (size < 8 || offset < quint32(6 + 16 * count) || quint64(offset) + size > quint64(d.size()))
            return false;
        // Each image is a PNG or a BITMAPINFOHEADER (40 bytes) followed by pixels.
        const QByteArray image = d.mid(int(offset), int(size));
        if (!image.startsWith("\x89PNG\r\n\x1a\n") && Le32(image, 0) != 40)
            return false;
    }
    return true;
}

bool IsPng(const QByteArray& d)
{
    // Signature, then the IHDR chunk: length 13, type, width and height above 0.
    return d.size() >= 8 + 8 + 13 + 4 && d.startsWith("\x89PNG\r\n\x1a\n") && Be32(d, 8) == 13
        && d.mid(12, 4) == "IHDR" && Be32(d, 16) > 0 && Be32(d, 20) > 0 && Be32(d, 16) <= 0x7fffffff
        && Be32(d, 20) <= 0x7fffffff;
}

bool IsGif(const QByteArray& d)
{
    return d.size() >= 13 && (d.startsWith("GIF87a") || d.startsWith("GIF89a")) && Le16(d, 6) > 0 && Le16(d, 8) > 0;
}

bool IsJpeg(const QByteArray& d)
{
    // Start of image and the first marker.
    return d.size() >= 4 && quint8(d[0]) == 0xFF && quint8(d[1]) == 0xD8 && quint8(d[2]) == 0xFF;
}

bool IsBmp(const QByteArray& d)
{
    if (d.size() < 26 || !d.startsWith("BM"))
        return false;
    const quint32 pixels = Le32(d, 10);
    const quint32 header = Le32(d, 14);
    if (header < 12 || pixels < 14 + header || pixels >= quint32(d.size()))
        return false;
    if (header == 12)
        return Le16(d, 18) > 0 && Le16(d, 20) > 0;
    const qint32 width = qint32(Le32(d, 18));
    const qint32 height = qint32(Le32(d, 22));
    return width > 0 && height != 0;
}

bool IsWebp(const QByteArray& d)
{
    return d.size() >= 16 && d.startsWith("RIFF") && d.mid(8, 4) == "WEBP";
}

// An SVG document: after an optional byte-order mark, white space, the XML declaration,
// comments and a DOCTYPE, the first element is <svg>. An HTML page that merely contains an
// <svg> element is not one.
bool IsSvg(const QByteArray& d)
{
    const QByteArray text = d.left(4096);
    int at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
        if (text.mid(at, 2) == "<?") {
            const int end = text.indexOf("?>", at);
            if (end < 0)
                return false;
            at = end + 2;
        } else if (text.mid(at, 4) == "<!--") {
            const int end = text.indexOf("-->", at);
            if (end < 0)
                return false;
            at = end + 3;
        } else if (text.mid(at, 9).toUpper() == "<!DOCTYPE") {
            if (!text.mid(at + 9, 5).trimmed().toLower().startsWith("svg"))
                return false;
            const int end = text.indexOf('>', at);
            if (end < 0)
                return false;
            at = end + 1;
        } else {
            break;
        }
    }
    if (text.mid(at, 4) != "<svg")
        return false;
    const char next = at + 4 < text.size() ? text[at + 4] : '\0';
    return (next == ' ' || next == '>' || next == '\t' || next == '\r' || next == '\n') && d.contains("</svg>");
}

} // namespace

bool IsIconPicture(const QByteArray& data)
{
    return IsIco(data) || IsPng(data) || IsGif(data) || IsJpeg(data) || IsBmp(data) || IsWebp(data) || IsSvg(data);
}
