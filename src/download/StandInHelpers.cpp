/*
 * Small conversions that share no state: text to an MD5 key, byte counts to short size texts, a
 * test for non-ASCII text and the clock in seconds.
 */
#include "download/StandInHelpers.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace DownloadStandIn {

QString Md5Hex(const QString& text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text)
        ascii.append(c.unicode() > 127 ? '?' : static_cast<char>(c.unicode()));
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex());
}

// The unit is chosen from the exact count before rounding: 1536 gives 1.50K, and 1048575 is still
// below the next limit and gives 1024.00K.
QString FormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + "B";
    const long double n = static_cast<long double>(bytes);
    if (bytes < 1048576)
        return QString::asprintf("%.2fK", static_cast<double>(n / 1024.0L));
    if (bytes < 1073741824)
        return QString::asprintf("%.2fM", static_cast<double>(n / 1048576.0L));
    return QString::asprintf("%.2fG", static_cast<double>(n / 1073741824.0L));
}

bool HasMultiByteChars(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return true;
    }
    return false;
}

qint64 CurrentUnixTime()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace DownloadStandIn
