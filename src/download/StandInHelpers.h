#pragma once

// Stand-ins for shared helpers that the common library does not offer yet: Md5Hex,
// FormatFileSize, HasMultiByteChars and LocalTimeToUnix with their agreed rules. When the
// common versions exist, include them instead and delete this file; the names match.

#include <QString>

namespace DownloadStandIn {

// MD5 of the text as 7-bit ASCII (every character above 127 becomes "?"), 32 lower-case hex digits.
QString Md5Hex(const QString& text);
// 1023B, 1.50K, 2.00M, 1.00G.
QString FormatFileSize(qint64 bytes);
// True for any text holding a character outside ASCII (the system code page is UTF-8).
bool HasMultiByteChars(const QString& text);
// Seconds since 1970 of the current moment.
qint64 CurrentUnixTime();

} // namespace DownloadStandIn
