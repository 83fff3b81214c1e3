#include "download/DownloadFolder.h"

#include "common/Product.h"
#include "storage/Config.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool FolderExists(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

} // namespace

QString OfferedDownloadFolder(quint8 mode, const QString& downloadFolder, const QString& lastDownloadFolder,
    const QString& downloadDir)
{
    const QString folder = mode == 1 ? downloadFolder : lastDownloadFolder;
    return FolderExists(folder) ? folder : downloadDir;
}

QString OfferedDownloadFolder(const TConfig& config, const QString& downloadDir)
{
    return OfferedDownloadFolder(config.DownloadFolderMode, config.DownloadFolder, config.LastDownloadFolder,
        downloadDir);
}

// Until the download module's own rule is merged: the last path component, never "." or "..".
QString SafeDownloadFileName(const QString& name)
{
    QString plain = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QString();
    return plain;
}

QString FolderOfPath(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DownloadTargetPath(const QString& folder, const QString& fileName)
{
    QString target = folder;
    if (!target.isEmpty() && !target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    return target + SafeDownloadFileName(fileName);
}

QString MakeDownloadDir(const QString& base)
{
    if (base.isEmpty())
        return QString();
    QString root = base;
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString dir = root + QString::fromUtf8(ProductDisplayName) + QStringLiteral("下载/");
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        return QString();
    return dir;
}

QString ComputeDownloadDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return MakeDownloadDir(base);
}
