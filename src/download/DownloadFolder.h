#pragma once

#include <QString>

class TConfig;

// The folder the new-download dialog offers: the configured folder in mode 1, else the
// folder of the last accepted download. A folder that does not exist (an empty text counts
// as missing) gives way to the default download folder.
QString OfferedDownloadFolder(quint8 mode, const QString& downloadFolder, const QString& lastDownloadFolder,
    const QString& downloadDir);
// The same from the values the settings store read at start-up.
QString OfferedDownloadFolder(const TConfig& config, const QString& downloadDir);

// Everything up to and including the last "/" of a path; empty when it holds none.
QString FolderOfPath(const QString& path);

// The target of a download: the folder, with a "/" added when it lacks one, and the name
// reduced to a plain file name, so that no name can reach outside the folder.
QString DownloadTargetPath(const QString& folder, const QString& fileName);

// The default download folder below the desktop's download folder, created when missing,
// and stored as the shared DownloadDir. Empty when it cannot be created.
QString ComputeDownloadDir();
