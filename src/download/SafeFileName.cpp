#include "download/SafeFileName.h"

#include <QUrl>

namespace {

// Marks that turn the order of the letters around: "invoice\u202Efdp.sh" would read
// "invoicehs.pdf".
bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr int kMaxNameBytes = 255;

// Cuts the name to what a file system takes, keeping the extension and whole characters.
QString FitNameLength(const QString& name)
{
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    const int dot = name.lastIndexOf('.');
    QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    const int room = kMaxNameBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

} // namespace

QString SafeFileName(const QString& offered)
{
    QString name = offered;
    name.replace('\\', '/');
    name = name.mid(name.lastIndexOf('/') + 1);
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !IsBidiControl(c.unicode()))
            plain.append(c);
    }
    plain = plain.trimmed();
    // Trailing dots make "..", "..." and names that some file systems cut silently.
    while (plain.endsWith('.'))
        plain.chop(1);
    // A leading dot hides the file and can name a shell's start-up file.
    if (plain.startsWith('.'))
        plain[0] = '_';
    return FitNameLength(plain);
}

namespace {

// The value after "name=" in the header, unquoted; empty when the parameter is absent.
QByteArray Parameter(const QByteArray& header, const QByteArray& name)
{
    const QByteArray lower = header.toLower();
    int from = 0;
    while (true) {
        const int at = lower.indexOf(name, from);
        if (at < 0)
            return QByteArray();
        from = at + name.size();
        // A match must start a parameter, not end a longer name.
        const QByteArray before = lower.left(at).trimmed();
        if (!before.isEmpty() && !before.endsWith(';'))
            continue;
        int pos = from;
        while (pos < header.size() && header.at(pos) == ' ')
            ++pos;
        if (pos >= header.size() || header.at(pos) != '=')
            continue;
        ++pos;
        while (pos < header.size() && header.at(pos) == ' ')
            ++pos;
        if (pos < header.size() && header.at(pos) == '"') {
            QByteArray value;
            for (++pos; pos < header.size() && header.at(pos) != '"'; ++pos) {
                if (header.at(pos) == '\\' && pos + 1 < header.size())
                    ++pos;
                value.append(header.at(pos));
            }
            return value;
        }
        const int end = header.indexOf(';', pos);
        return header.mid(pos, end < 0 ? -1 : end - pos).trimmed();
    }
}

} // namespace

QString ContentDispositionFileName(const QByteArray& header)
{
    const QByteArray extended = Parameter(header, "filename*");
    const int quote = extended.indexOf("''");
    if (quote > 0) {
        const QByteArray charset = extended.left(quote).toLower();
        const QByteArray decoded = QByteArray::fromPercentEncoding(extended.mid(quote + 2));
        const QString name = charset == "utf-8" ? QString::fromUtf8(decoded) : QString::fromLatin1(decoded);
        const QString safe = SafeFileName(name);
        if (!safe.isEmpty())
            return safe;
    }
    return SafeFileName(QString::fromUtf8(Parameter(header, "filename")));
}
