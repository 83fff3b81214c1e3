/*
 * Finds the archive at the end of a program file by reading the fixed-size trailer first and
 * counting back from it; PayloadTrailer builds that same trailer.
 */
#include "setup/Payload.h"

#include <QFile>

namespace {

// 11 bytes of mark, 20 digits and a line break.
constexpr int TrailerSize = 32;
const QByteArray TrailerMark = QByteArrayLiteral("\nQBPAYLOAD ");

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray PayloadTrailer(qint64 size)
{
    return TrailerMark + QByteArray::number(size).rightJustified(20, '0') + '\n';
}

QByteArray ReadPayload(const QString& programFile, QString* error)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, file.errorString());
        return {};
    }
    const qint64 total = file.size();
    if (total < TrailerSize || !file.seek(total - TrailerSize)) {
        Fail(error, QStringLiteral("the program carries no installation archive"));
        return {};
    }
    const QByteArray trailer = file.read(TrailerSize);
    bool number = false;
    const qint64 size = trailer.mid(TrailerMark.size(), 20).toLongLong(&number);
    // The size is read from the file, so it must be positive and fit before the trailer: in a file
    // of 1000 bytes it is at most 968.
    if (!trailer.startsWith(TrailerMark) || !trailer.endsWith('\n') || !number || size <= 0
        || size > total - TrailerSize) {
        Fail(error, QStringLiteral("the program carries no installation archive"));
        return {};
    }
    // In that file a size of 100 starts the archive at 868.
    if (!file.seek(total - TrailerSize - size)) {
        Fail(error, file.errorString());
        return {};
    }
    QByteArray payload = file.read(size);
    if (payload.size() != size) {
        Fail(error, QStringLiteral("the installation archive is cut short"));
        return {};
    }
    return payload;
}
