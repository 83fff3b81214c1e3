/*
 * Splits the header into parameters, remembers the plain and the extended file name separately,
 * and chooses between them at the end. The chosen name is reduced to its last path component after
 * all decoding.
 */
#include "browser/ContentDisposition.h"

#include <QList>
#include <QUrl>

namespace {

QString PlainName(QString name)
{
    // Both separators count: "C:\dir\a.txt" gives "a.txt". Without a separator lastIndexOf returns
    // -1 and the whole name is kept; "dir/" gives an empty name.
    name.replace('\\', '/');
    name = name.mid(name.lastIndexOf('/') + 1).trimmed();
    return name == "." || name == ".." ? QString() : name;
}

QByteArray Unquote(QByteArray value)
{
    value = value.trimmed();
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        value = value.mid(1, value.size() - 2);
        value.replace("\\\"", "\"");
        value.replace("\\\\", "\\");
    }
    return value;
}

// Splits at semicolons outside quotes.
QList<QByteArray> Parameters(const QByteArray& header)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (int i = 0; i < header.size(); ++i) {
        const char c = header[i];
        // A quote after a backslash is part of the text and does not end the quoted section, so
        // filename="a;b.txt" stays in one piece.
        if (c == '"' && (i == 0 || header[i - 1] != '\\'))
            quoted = !quoted;
        if (c == ';' && !quoted) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // No semicolon follows the last parameter, so it is added here. An empty header gives one
    // empty part, which the caller skips.
    parts << current.trimmed();
    return parts;
}

} // namespace

QString ContentDispositionFileName(const QByteArray& header)
{
    QString plain;
    QString extended;
    for (const QByteArray& part : Parameters(header)) {
        const int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = part.left(eq).trimmed().toLower();
        const QByteArray value = part.mid(eq + 1);
        if (key == "filename*") {
            // charset'language'percent-encoded
            const QList<QByteArray> pieces = Unquote(value).split('\'');
            // For example, utf-8''%E2%82%AC.txt becomes "€.txt". Any other charset is read as
            // Latin-1, and a value without exactly three pieces is ignored, which leaves the plain
            // name in use.
            if (pieces.size() == 3 && pieces[0].toLower() == "utf-8")
                extended = QString::fromUtf8(QByteArray::fromPercentEncoding(pieces[2]));
            else if (pieces.size() == 3)
                extended = QString::fromLatin1(QByteArray::fromPercentEncoding(pieces[2]));
        } else if (key == "filename") {
            plain = QString::fromUtf8(Unquote(value));
        }
    }
    // Choosing after the loop makes the parameter order irrelevant. PlainName runs last so that a
    // separator written as %2F is cut as well.
    return PlainName(extended.isEmpty() ? plain : extended);
}
