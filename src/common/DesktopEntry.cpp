/*
 * Writes launcher files in the desktop-entry format and finds out which installed program opens
 * links of a given scheme. On the writing side each text is escaped for its place in the file
 * before the whole file is put in place at once. On the reading side one small ini reader serves
 * the default lists, the MIME caches and the entries themselves. A lookup first collects candidate
 * ids in order of precedence and then takes the first whose entry file exists. Nothing is cached,
 * so a lookup reads the files afresh.
 */
#include "common/DesktopEntry.h"

#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

QString DesktopExecArgument(const QString& argument)
{
    // An argument a$b 5% comes out as "a\$b 5%%", quotes included. An empty argument gives a pair
    // of quotes, so it still counts as an argument.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString DesktopEntryValue(const QString& text)
{
    QString value;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Each character is looked at once, so a backslash added here is not escaped again. A
        // space becomes \s only in first place, where a reader that skips blanks after "=" would
        // lose it.
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            value += QStringLiteral("\\s");
        else
            value += c;
    }
    return value;
}

bool CreateShortcut(const QString& shortcutFile, const QString& program, const QString& icon)
{
    const QFileInfo target(program);
    const QFileInfo link(shortcutFile);
    if (!QDir().mkpath(link.absolutePath()))
        return false;
    // The Exec path is escaped in two layers, argument first and value second, because a reader
    // undoes them in reverse: a $ in the path stands in the file as \\$. All four texts go into
    // one arg call, which fills the places in a single pass; with chained calls a "%3" inside a
    // path would be taken for a place to fill.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=%3\n"
                                        "Path=%4\n"
                                        "Terminal=false\n")
                             .arg(DesktopEntryValue(link.completeBaseName()),
                                  DesktopEntryValue(DesktopExecArgument(target.absoluteFilePath())),
                                  DesktopEntryValue(icon.isEmpty() ? target.completeBaseName() : icon),
                                  DesktopEntryValue(target.absolutePath()));
    // The text goes to a temporary file that commit renames over the shortcut, so a failure up to
    // there leaves an older shortcut as it was. A failed write also makes commit fail, which is
    // why the write itself is not checked.
    QSaveFile file(shortcutFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // This has to follow commit, since the file has its final name only then. If it fails, the
    // result is false although the entry is already in place.
    return QFile::setPermissions(shortcutFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

namespace {

// An empty variable counts like an unset one. The order of the folders is kept because it is their
// precedence, and each ends with "/" so that callers can append a name directly.
QStringList SplitDirs(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList dirs;
    for (const QString& dir : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << WithSlash(dir);
    return dirs;
}

// The values of key in the section of an ini-like file, split at ";".
QStringList IniValues(const QString& path, const QString& section, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The whole header must match, brackets included; the next header of another name ends
            // the section.
            inSection = line == section;
            continue;
        }
        // The first matching line wins. "x-scheme-handler/tel=a.desktop;b.desktop;" gives
        // a.desktop and b.desktop, without an empty third value for the last ";".
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

// The Name of a desktop entry, in Chinese where it has one.
QString DesktopEntryName(const QString& path)
{
    QString name;
    // The order matters: the Chinese name comes second and overwrites the plain one when it is
    // present.
    for (const QString& key : { QStringLiteral("Name"), QStringLiteral("Name[zh_CN]") }) {
        const QStringList values = IniValues(path, QStringLiteral("[Desktop Entry]"), key);
        if (!values.isEmpty())
            name = values.join(QLatin1Char(';'));
    }
    return name;
}

} // namespace

QString SchemeHandlerName(const QString& scheme)
{
    // The limit of 0x80 shuts out letters and digits of other scripts, which isLetterOrNumber
    // accepts. An empty scheme passes this loop and is caught by the test after it.
    for (const QChar c : scheme) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return QString();
    }
    if (scheme.isEmpty())
        return QString();
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const QString dataHome = WithSlash(GetLocalAppDataDir());
    QStringList applicationDirs { dataHome + QStringLiteral("applications/") };
    for (const QString& dir : SplitDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        applicationDirs << dir + QStringLiteral("applications/");
    // User configuration comes first, then the system configuration, then the lists in the
    // application folders.
    QStringList lists { GetConfigDir() + QStringLiteral("mimeapps.list") };
    for (const QString& dir : SplitDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists << dir + QStringLiteral("mimeapps.list");
    for (const QString& dir : applicationDirs)
        lists << dir + QStringLiteral("mimeapps.list");

    QStringList candidates;
    for (const QString& list : lists)
        candidates << IniValues(list, QStringLiteral("[Default Applications]"), mimeType);
    // Caches are appended after the defaults, so a program that merely declares the scheme is
    // chosen only if no default leads to an existing entry.
    for (const QString& dir : applicationDirs)
        candidates << IniValues(dir + QStringLiteral("mimeinfo.cache"), QStringLiteral("[MIME Cache]"), mimeType);
    // An id without an entry file, as an uninstalled program may leave behind, is passed over. The
    // user's folder is searched first, so an entry there hides a system one of the same id. An
    // entry without a name yields its id, which keeps a found handler apart from the empty "none".
    for (const QString& id : candidates) {
        for (const QString& dir : applicationDirs) {
            const QString path = dir + id.trimmed();
            if (QFileInfo(path).isFile()) {
                const QString name = DesktopEntryName(path);
                return name.isEmpty() ? id.trimmed() : name;
            }
        }
    }
    return QString();
}
