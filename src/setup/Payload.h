#pragma once

#include <QByteArray>
#include <QString>

// The installation archive travels at the end of the Setup program file, followed by a
// 32-byte trailer "\nQBPAYLOAD <size as 20 decimal digits>\n". The build appends both.

// The archive carried by the program file; empty (with the reason) when there is none.
QByteArray ReadPayload(const QString& programFile, QString* error = nullptr);

// The trailer for an archive of the given size (the build writes the same text).
QByteArray PayloadTrailer(qint64 size);
