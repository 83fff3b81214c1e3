#pragma once

#include <QString>
#include <Qt>

// MD5 of the text as 7-bit ASCII (every character above 127 counts as "?"), as 32
// lower-case hexadecimal digits. The key of stored rows and cache files.
QString Md5Hex(const QString& text);

// Md5Hex(text) + ".ico".
QString FaviconFileName(const QString& text);

// "1023B", "1.50K", "1024.00K", "1.00M", "1.00G".
QString FormatFileSize(qint64 bytes);

// True for any non-ASCII text: such characters take more than one byte in UTF-8.
bool HasMultiByteChars(const QString& text);

template <typename T>
T ChooseValue(bool flag, const T& a, const T& b)
{
    return flag ? a : b;
}

// Local date-times are days since 1899-12-30 (fractions are the time of day). Stored
// timestamps are Unix seconds; both directions use the system time zone with the daylight
// saving rule in force at that moment.
qint32 LocalTimeToUnix(double localTime);
double UnixToLocalTime(qint64 seconds);

// Hot-key modifier bits of the boss key: Shift 4, Ctrl 2, Alt 1.
enum HotKeyModifier : unsigned { MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4 };
unsigned ShiftToHotKeyModifiers(Qt::KeyboardModifiers modifiers);
