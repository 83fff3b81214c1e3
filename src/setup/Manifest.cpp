/*
 * Keeps a list of installed paths and turns it into text and back. Save writes a header line and
 * then one line per item: a kind letter, a space and the escaped path, as in "F /opt/q/app". Load
 * reverses this with KindOf and Unescape, and passes each item through Add, which keeps the list
 * free of duplicates.
 */
#include "setup/Manifest.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

const QByteArray Header = QByteArrayLiteral("# Quorvane uninstall manifest 1");

QChar KindLetter(TManifest::Kind kind)
{
    switch (kind) {
    case TManifest::File:
        return QLatin1Char('F');
    case TManifest::Folder:
        return QLatin1Char('D');
    case TManifest::Tree:
        return QLatin1Char('T');
    case TManifest::Entry:
        return QLatin1Char('E');
    }
    return QLatin1Char('?');
}

bool KindOf(QChar letter, TManifest::Kind* kind)
{
    switch (letter.toLatin1()) {
    case 'F':
        *kind = TManifest::File;
        return true;
    case 'D':
        *kind = TManifest::Folder;
        return true;
    case 'T':
        *kind = TManifest::Tree;
        return true;
    case 'E':
        *kind = TManifest::Entry;
        return true;
    default:
        return false;
    }
}

// A path may hold any character but "/" and NUL; line breaks and backslashes are escaped.
QString Escape(const QString& path)
{
    QString text;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text;
}

QString Unescape(const QString& text)
{
    QString path;
    for (int i = 0; i < text.size(); ++i) {
        // Pairs are read from left to right, so an escaped backslash followed by "n" comes back as
        // those two characters and not as a line break. A lone backslash at the end is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            path += next == QLatin1Char('n') ? QLatin1Char('\n') : next == QLatin1Char('r') ? QLatin1Char('\r') : next;
        } else {
            path += text[i];
        }
    }
    return path;
}

} // namespace

QString TManifest::FileName()
{
    return QStringLiteral("uninstall.manifest");
}

bool TManifest::Load(const QString& file)
{
    m_items.clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != Header)
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        Kind kind;
        // Three characters are the least an item needs: letter, space and one of the path. Shorter
        // lines, such as the empty one after the last line break, and unknown letters are skipped.
        if (line.size() < 3 || line[1] != QLatin1Char(' ') || !KindOf(line[0], &kind))
            continue;
        const QString path = Unescape(line.mid(2));
        // Relative paths are dropped, since their meaning would change with the current folder of
        // the program reading them.
        if (path.startsWith(QLatin1Char('/')))
            Add(kind, path);
    }
    return true;
}

bool TManifest::Save(const QString& file) const
{
    QByteArray text = Header + '\n';
    for (const Item& item : m_items)
        text += (KindLetter(item.kind) + QLatin1Char(' ') + Escape(item.path)).toUtf8() + '\n';
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Returning before commit leaves the old file untouched, because QSaveFile writes to a
    // temporary file until then.
    if (out.write(text) != text.size())
        return false;
    return out.commit();
}

void TManifest::Add(Kind kind, const QString& path)
{
    const Item item { kind, path };
    if (!m_items.contains(item))
        m_items << item;
}
