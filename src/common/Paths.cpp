#include "common/Paths.h"

#include "common/Files.h"
#include "common/Product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

QString AppDir;
QString UserDataDir;
QString DownloadDir;
QString TempDir;

namespace {

// An XDG base folder from the environment; the base-directory rules say that a relative
// value is invalid and must be ignored.
QString XdgBase(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + fallback;
}

// One entry of user-dirs.dirs, such as XDG_DOWNLOAD_DIR="$HOME/Downloads"; empty when the
// file or the entry is missing.
QString UserDir(const QString& key)
{
    QFile file(GetConfigDir() + QStringLiteral("user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QString prefix = key + QLatin1Char('=');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size());
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
            continue;
        value = value.mid(1, value.size() - 2);
        // Shell-style escapes of the value.
        QString text;
        for (int i = 0; i < value.size(); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            text += value[i];
        }
        if (text.startsWith(QStringLiteral("$HOME")))
            text = QDir::homePath() + text.mid(5);
        else if (!QDir::isAbsolutePath(text))
            continue;
        return QDir::cleanPath(text);
    }
    return {};
}

} // namespace

QString WithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

void InitSharedPaths(const QString& executablePath)
{
    // A link to the program (say in /usr/bin) must still lead to the installation folder.
    const QFileInfo program(executablePath);
    const QString canonical = program.canonicalFilePath();
    AppDir = WithSlash(canonical.isEmpty() ? program.absolutePath() : QFileInfo(canonical).absolutePath());
    // QUORVANE_APP_DIR, an absolute folder, stands in for the program folder: tests run the
    // real program over their own copy of dat/ and res/.
    const QString appDir = qEnvironmentVariable("QUORVANE_APP_DIR");
    if (!appDir.isEmpty() && QDir::isAbsolutePath(appDir))
        AppDir = WithSlash(QDir::cleanPath(appDir));
    UserDataDir = GetLocalAppDataDir() + QString::fromUtf8(ProductId) + QLatin1Char('/');
    TempDir = GetTempDir();
}

bool MakeUserDataDir()
{
    return !UserDataDir.isEmpty() && MakePrivateFolder(UserDataDir);
}

QString DefaultDownloadDir()
{
    const QString folder = GetXdgDownloadDir() + QStringLiteral("Quorvane浏览器下载/");
    return QDir().mkpath(folder) ? folder : QString();
}

QString GetTempDir()
{
    return WithSlash(QDir::tempPath());
}

QString GetLocalAppDataDir()
{
    return WithSlash(XdgBase("XDG_DATA_HOME", QStringLiteral("/.local/share")));
}

QString GetConfigDir()
{
    return WithSlash(XdgBase("XDG_CONFIG_HOME", QStringLiteral("/.config")));
}

QString GetProgramFilesDir()
{
    if (::geteuid() == 0)
        return QStringLiteral("/opt/");
    return QDir::homePath() + QStringLiteral("/.local/opt/");
}

QString GetProgramsMenuDir()
{
    return GetLocalAppDataDir() + QStringLiteral("applications/");
}

QString GetDesktopDir()
{
    const QString folder = UserDir(QStringLiteral("XDG_DESKTOP_DIR"));
    return WithSlash(folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : folder);
}

QString GetXdgDownloadDir()
{
    const QString folder = UserDir(QStringLiteral("XDG_DOWNLOAD_DIR"));
    return WithSlash(folder.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : folder);
}

QString GetShortPath(const QString& path)
{
    return path;
}
