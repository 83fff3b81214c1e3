/*
 * Builds a search address from three joined pieces: the host as given, a fixed path and query for
 * the engine, and the encoded text. Each path ends in its open query parameter, so the text must
 * come last.
 */
#include "browser/SearchUrl.h"

#include <QByteArray>

namespace {

bool KeptAsIs(char c)
{
    // The length 10 counts the characters of the literal and must change with them, because
    // fromRawData wraps the array without looking for its end.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || QByteArray::fromRawData("!$'()*-.@_", 10).contains(c);
}

} // namespace

QString EncodeSearchText(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            encoded += QLatin1Char('+');
        } else if (KeptAsIs(c)) {
            encoded += QLatin1Char(c);
        } else {
            encoded += QLatin1Char('%');
            // Unsigned, so that a byte above 0x7f gives an index of 0 to 15: "é" is C3 A9 and
            // becomes "%c3%a9".
            encoded += QLatin1Char(hex[byte >> 4]);
            encoded += QLatin1Char(hex[byte & 0x0f]);
        }
    }
    return encoded;
}

QString SearchQueryPath(TSearchEngine engine)
{
    switch (engine) {
    case TSearchEngine::So360:
        return QStringLiteral("/s?ie=utf-8&shb=1&src=360sou_newhome&q=");
    case TSearchEngine::Google:
    case TSearchEngine::Bing:
        return QStringLiteral("/search?q=");
    case TSearchEngine::Baidu:
        return QStringLiteral("/s?ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd=");
    }
    return QString();
}

QString BuildSearchUrl(TSearchEngine engine, const QString& host, const QString& text)
{
    return host + SearchQueryPath(engine) + EncodeSearchText(text);
}
