#pragma once

#include <QString>

// The shared folders of a running program, each ending with "/". They stay empty until the
// program fills them at start-up and are not changed afterwards (DownloadDir is set once by
// the browser's download set-up).
extern QString AppDir;
extern QString UserDataDir;
extern QString DownloadDir;
extern QString TempDir;

// Fills AppDir (the folder of the executable, links resolved, or QUORVANE_APP_DIR when that
// holds an absolute folder), UserDataDir and TempDir. Creates nothing.
void InitSharedPaths(const QString& executablePath);

// Makes UserDataDir when it is missing; the browser keeps its favicon files there.
bool MakeUserDataDir();

// The XDG download folder + "Quorvane浏览器下载/", created when missing; empty when it
// cannot be created.
QString DefaultDownloadDir();

// QDir::tempPath() + "/".
QString GetTempDir();
// $XDG_DATA_HOME, or ~/.local/share, + "/".
QString GetLocalAppDataDir();
// $XDG_CONFIG_HOME, or ~/.config, + "/".
QString GetConfigDir();
// Where programs are installed: /opt/ for root, ~/.local/opt/ for any other user (who
// cannot write /opt).
QString GetProgramFilesDir();
// The user's application menu: GetLocalAppDataDir() + "applications/".
QString GetProgramsMenuDir();
// The XDG desktop folder (user-dirs.dirs), ~/Desktop when unset, + "/".
QString GetDesktopDir();
// The XDG download folder (user-dirs.dirs), ~/Downloads when unset, + "/".
QString GetXdgDownloadDir();
// There is no short path form here: the path unchanged.
QString GetShortPath(const QString& path);

// A folder with "/" added when missing; an empty text stays empty.
QString WithSlash(const QString& folder);
