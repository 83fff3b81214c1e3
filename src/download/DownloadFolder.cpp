/*
 * Works out where a download is written from the settings and the folders now on disk; only
 * ComputeDownloadDir changes shared state, by setting DownloadDir.
 */
#include "download/DownloadFolder.h"

#include "common/Paths.h"
#include "download/SafeFileName.h"
#include "storage/Config.h"

#include <QDir>
#include <QFileInfo>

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
    // The default is handed back as given, without a test that it exists.
    return FolderExists(folder) ? folder : downloadDir;
}

QString OfferedDownloadFolder(const TConfig& config, const QString& downloadDir)
{
    return OfferedDownloadFolder(config.DownloadFolderMode, config.DownloadFolder, config.LastDownloadFolder,
        downloadDir);
}

QString FolderOfPath(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so left(0) is empty; in "/a/b.zip" the last slash is
    // at 2 and left(3) gives "/a/".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString DownloadTargetPath(const QString& folder, const QString& fileName)
{
    return WithSlash(folder) + SafeFileName(fileName);
}

QString ComputeDownloadDir()
{
    DownloadDir = DefaultDownloadDir();
    return DownloadDir;
}
