/*
 * Finds an installed desktop program from a list of candidate ids and starts it as a separate
 * process. FindDesktopTool tries the ids in order and, for each, the folders in order; it reads
 * the entry, checks that it is usable, splits its Exec line and resolves the program.
 * StartDesktopTool takes the resulting value. Nothing is cached, so each search reads the files
 * again and sees programs installed or removed since.
 */
#include "tools/DesktopTools.h"

#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The keys of the [Desktop Entry] group. QSettings' INI reader would mangle values with
// commas, semicolons and escapes, so the group is read by hand.
QHash<QString, QString> ReadDesktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // An unreadable file or one above 1 MiB gives no keys, so FindDesktopTool misses the Type key
    // and treats the entry as unusable.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1024 * 1024)
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Another group, such as one for an extra action, switches reading off, so its own
            // Name and Exec can't be taken for the main ones.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of two equal keys counts. A translated key such as "Name[de]" is a different
        // key and leaves "Name" alone.
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The general escapes of string values: \s \n \t \r \\.
QString Unescape(const QString& value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Steps over both characters, so the second backslash of a pair can't begin another
        // escape.
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += QLatin1Char('\\') + QString(next); // left for the Exec rules
    }
    return out;
}

// Gives the path of an executable, or empty when there is none. A name with a slash must be an
// absolute path to an executable file; a bare name is searched for in PATH.
QString ResolveProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

QStringList DesktopApplicationDirs()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << home + QStringLiteral("/applications/");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    // Skipping empty parts matters: "a::b" would otherwise add "/applications/" at the file system
    // root.
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << dir + QStringLiteral("/applications/");
    return dirs;
}

// Walks the text once, collecting characters in current until a blank outside quotes ends the
// argument. For example, env "My App" %U --n=50%% gives the three arguments env, My App and
// --n=50%.
QStringList SplitDesktopExec(const QString& exec)
{
    // String escapes are undone first, because the quoting rules apply to the resulting text.
    const QString value = Unescape(exec);
    QStringList args;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument, which must be passed on, from a mere run of blanks, which
    // must not.
    bool hasArg = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Inside quotes, blanks and percent signs are ordinary characters; just the closing quote
        // and a backslash before one of four characters are special.
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < value.size()
                && QStringLiteral("\"`$\\").contains(value[i + 1])) {
                current += value[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            hasArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (hasArg)
                args << current;
            current.clear();
            hasArg = false;
        } else if (c == QLatin1Char('%') && i + 1 < value.size()) {
            // The code letter is consumed without setting hasArg, so a field code standing alone
            // leaves no empty argument behind, while "--file=%f" becomes "--file=". A "%" at the
            // very end has no letter and is kept as text.
            const QChar code = value[++i];
            if (code == QLatin1Char('%')) {
                current += code;
                hasArg = true;
            }
            // Field codes stand for files, addresses, the icon or the name: none are passed.
        } else {
            current += c;
            hasArg = true;
        }
    }
    // An unclosed quote makes the whole line malformed; FindDesktopTool then goes on to the next
    // id.
    if (inQuotes)
        return {};
    if (hasArg)
        args << current;
    return args;
}

TDesktopTool FindDesktopTool(const QStringList& desktopIds, const QStringList& folders)
{
    // Ids are the outer loop, so a preferred tool in the last folder beats a less preferred one in
    // the first.
    for (const QString& id : desktopIds) {
        for (const QString& folder : folders) {
            const QString path = WithSlash(folder) + id + QStringLiteral(".desktop");
            if (!QFileInfo(path).isFile())
                continue;
            // The first folder that has the id decides, even when its entry is unusable.
            const QHash<QString, QString> keys = ReadDesktopEntry(path);
            // TryExec counts only when the key is present; it must then name a program that can be
            // resolved. A missing TryExec is no obstacle.
            const bool usable = keys.value(QStringLiteral("Type")) == QLatin1String("Application")
                && keys.value(QStringLiteral("Hidden")) != QLatin1String("true")
                && (!keys.contains(QStringLiteral("TryExec")) || !ResolveProgram(Unescape(keys.value(QStringLiteral("TryExec")))).isEmpty());
            // Leaves just the folder loop. A user's entry with Hidden=true thus disables the
            // system-wide one of the same id, and the search continues with the next id.
            if (!usable)
                break;
            const QStringList exec = SplitDesktopExec(keys.value(QStringLiteral("Exec")));
            const QString program = exec.isEmpty() ? QString() : ResolveProgram(exec.first());
            if (program.isEmpty())
                break;
            TDesktopTool tool;
            tool.DesktopId = id;
            // An entry without a Name shows its id instead.
            tool.Name = Unescape(keys.value(QStringLiteral("Name"), id));
            tool.Program = program;
            tool.Arguments = exec.mid(1);
            return tool;
        }
    }
    return {};
}

QStringList NetworkSettingsToolIds()
{
    // The order is the preference, since FindDesktopTool stops at the first usable entry.
    return {
        QStringLiteral("gnome-network-panel"), // GNOME Settings, network page (proxy included)
        QStringLiteral("kcm_networkmanagement"), // KDE Plasma
        QStringLiteral("kcm_proxy"),
        QStringLiteral("nm-connection-editor"), // NetworkManager's own editor (Xfce, LXDE, MATE)
        QStringLiteral("org.freedesktop.network-manager-applet"),
        QStringLiteral("cinnamon-settings-network"),
        QStringLiteral("mate-network-properties"),
        QStringLiteral("connman-gtk"),
    };
}

QStringList HandwritingToolIds()
{
    return {
        QStringLiteral("cellwriter"), // handwriting
        QStringLiteral("onboard"),
        QStringLiteral("florence"),
        QStringLiteral("org.kde.kvkbd"),
        QStringLiteral("kvkbd"),
        QStringLiteral("xvkbd"),
        QStringLiteral("matchbox-keyboard"),
        QStringLiteral("inputmethod-keyboard"),
    };
}

bool StartDesktopTool(const TDesktopTool& tool, qint64* pid)
{
    if (!tool.Found())
        return false;
    // Arguments go over as separate strings, so blanks or quotes in them need no further escaping.
    // The program starts in the home folder, not in the browser's working folder.
    return QProcess::startDetached(tool.Program, tool.Arguments, QDir::homePath(), pid);
}
