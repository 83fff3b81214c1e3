/*
 * Reads and sets the user's default web browser through the desktop's mimeapps.list. Registration
 * first writes a desktop entry for the program, then points the http and https handlers in the
 * list at that entry. The list is shared with other programs, so it is edited line by line and
 * foreign lines are kept. Both files are replaced through QSaveFile, which leaves the old one in
 * place when a write fails.
 */
#include "common/DefaultBrowser.h"

#include "common/DesktopEntry.h"
#include "common/Paths.h"
#include "common/Product.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

const QString DefaultSection = QStringLiteral("[Default Applications]");
const QString HttpKey = QStringLiteral("x-scheme-handler/http");
const QString HttpsKey = QStringLiteral("x-scheme-handler/https");

QString MimeAppsPath()
{
    return GetConfigDir() + QStringLiteral("mimeapps.list");
}

QString DesktopFileName()
{
    return QString::fromUtf8(ProductId) + QStringLiteral(".desktop");
}

bool IsSection(const QString& line)
{
    return line.startsWith(QLatin1Char('['));
}

// The key of a "key=value" line, or empty.
QString KeyOf(const QString& line)
{
    // Splits at the first '=', so "a = b=c" gives "a". A section header or comment without '='
    // gives an empty key, which matches neither handler.
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// A missing file reads as no lines; false only when the file exists but cannot be read.
bool ReadLines(const QString& path, QStringList* lines)
{
    lines->clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece: "a\nb\n" splits into "a", "b" and "". Dropping
    // it keeps the file from gaining a blank line on each save, since the writer adds the newline
    // back.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

bool WriteDesktopFile(const QString& programPath)
{
    const QString folder = GetLocalAppDataDir() + QStringLiteral("applications/");
    if (!QDir().mkpath(folder))
        return false;
    // arg() replaces only numbered markers, so %u stays for the desktop to fill with the address.
    // Passing the three values in one call keeps a "%1" inside a path from being expanded again.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=%1\n"
                                        "Exec=%2 -- %u\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n"
                                        "Categories=Network;WebBrowser;\n"
                                        "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n")
                             .arg(DesktopEntryValue(QString::fromUtf8(ProductDisplayName)),
                                  DesktopEntryValue(DesktopExecArgument(programPath)),
                                  QString::fromUtf8(ProductId));
    QSaveFile file(folder + DesktopFileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // An earlier failed write makes commit return false, so write needs no check of its own.
    return file.commit();
}

} // namespace

QString GetDefaultBrowserProgId()
{
    QStringList lines;
    // A list that cannot be read leaves no lines and gives an empty id, just like a missing one.
    ReadLines(MimeAppsPath(), &lines);
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (IsSection(line)) {
            inSection = line == DefaultSection;
            continue;
        }
        if (!inSection || KeyOf(line) != HttpKey)
            continue;
        // The value may list several handlers; the first is the default.
        QString id = line.mid(line.indexOf(QLatin1Char('=')) + 1).section(QLatin1Char(';'), 0, 0).trimmed();
        // Without the suffix the id can be compared with ProductId: "foo.desktop;bar.desktop;"
        // gives "foo".
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        return id;
    }
    return {};
}

void SetAsDefaultBrowser(const QString& programPath)
{
    // The entry comes first, so the list is not pointed at a desktop file that could not be
    // written.
    if (!WriteDesktopFile(programPath))
        return;
    const QString path = MimeAppsPath();
    QStringList lines;
    // Going on with an unreadable list would replace the user's other associations with these two
    // lines.
    if (!ReadLines(path, &lines))
        return;
    const QString handler = DesktopFileName();
    const QString httpLine = HttpKey + QLatin1Char('=') + handler;
    const QString httpsLine = HttpsKey + QLatin1Char('=') + handler;

    int section = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == DefaultSection) {
            section = i;
            break;
        }
    }
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines << DefaultSection << httpLine << httpsLine;
    } else {
        bool http = false;
        bool https = false;
        int end = section + 1;
        // Stops at the next section header or the end of the file, so the same keys in other
        // sections stay untouched. Repeated keys within the section are all rewritten.
        for (; end < lines.size() && !IsSection(lines[end].trimmed()); ++end) {
            const QString key = KeyOf(lines[end]);
            if (key == HttpKey) {
                lines[end] = httpLine;
                http = true;
            } else if (key == HttpsKey) {
                lines[end] = httpsLine;
                https = true;
            }
        }
        // New keys go after the section's last entry, before any blank lines.
        while (end > section + 1 && lines[end - 1].trimmed().isEmpty())
            --end;
        // Both inserts use the same index, so adding https first leaves http above it: with end at
        // 2, https goes to 2 and is pushed to 3 by http.
        if (!https)
            lines.insert(end, httpsLine);
        if (!http)
            lines.insert(end, httpLine);
    }

    if (!QDir().mkpath(GetConfigDir()))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.commit();
}

bool CheckDefaultBrowser(bool enabled, const QString& programPath)
{
    // Only the http handler decides; a differing https handler alone does not trigger
    // registration.
    if (!enabled || GetDefaultBrowserProgId() == QLatin1String(ProductId))
        return false;
    SetAsDefaultBrowser(programPath);
    // True means that registration was attempted; SetAsDefaultBrowser returns no result to pass
    // on.
    return true;
}
