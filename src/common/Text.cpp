/*
 * Turns values into the forms in which they are stored, named or shown: digests, file sizes,
 * date-times and hot-key bits. The functions share no state except the process's time zone, which
 * both time conversions load before using it, and those two are meant as each other's inverse.
 */
#include "common/Text.h"

#include <QCryptographicHash>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double UnixEpochDays = 25569.0; // 1970-01-01 in days since 1899-12-30
constexpr qint64 SecondsPerDay = 86400;

} // namespace

QString Md5Hex(const QString& text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    // Going by code points makes a character outside the 16-bit range, two units in a QString,
    // count as a single "?".
    for (const uint code : text.toUcs4())
        ascii.append(code < 128 ? static_cast<char>(code) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex());
}

QString FaviconFileName(const QString& text)
{
    return Md5Hex(text) + QStringLiteral(".ico");
}

// The unit is chosen from the exact byte count, before rounding: 1536 gives "1.50K", while 1048575
// is still below the limit for M and prints as "1024.00K".
QString FormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QLatin1Char('B');
    long double value;
    char unit;
    if (bytes < 1048576) {
        value = static_cast<long double>(bytes) / 1024.0L;
        unit = 'K';
    } else if (bytes < 1073741824) {
        value = static_cast<long double>(bytes) / 1048576.0L;
        unit = 'M';
    } else {
        value = static_cast<long double>(bytes) / 1073741824.0L;
        unit = 'G';
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2Lf%c", value, unit);
    return QString::fromLatin1(text);
}

bool HasMultiByteChars(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return true;
    }
    return false;
}

// The wall-clock time is first split into fields as if it were UTC, then mktime reads those fields
// as local time. In a zone eight hours ahead, 25570.5 gives 1.5 days or 129600 seconds, and the
// result is 100800.
qint32 LocalTimeToUnix(double localTime)
{
    // Rounds half to even, as the stored values always have.
    const qint64 wallSeconds = std::llrint((localTime - UnixEpochDays) * SecondsPerDay);
    const std::time_t wall = static_cast<std::time_t>(wallSeconds);
    std::tm fields {};
    if (!gmtime_r(&wall, &fields))
        return static_cast<qint32>(wallSeconds);
    // mktime reads the zone afresh and finds whether daylight saving applies to that date.
    fields.tm_isdst = -1;
    const std::time_t utc = std::mktime(&fields);
    return static_cast<qint32>(static_cast<qint64>(utc));
}

double UnixToLocalTime(qint64 seconds)
{
    // localtime_r, unlike mktime, is not required to load the zone itself.
    tzset();
    const std::time_t instant = static_cast<std::time_t>(seconds);
    std::tm fields {};
    const qint64 offset = localtime_r(&instant, &fields) ? fields.tm_gmtoff : 0;
    return static_cast<double>(seconds + offset) / SecondsPerDay + UnixEpochDays;
}

// Other modifiers are dropped; Ctrl with Shift gives 2 + 4 = 6.
unsigned ShiftToHotKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        bits |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier)
        bits |= MOD_ALT;
    return bits;
}
