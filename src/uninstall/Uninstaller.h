#pragma once

#include <QString>
#include <QStringList>

// What the uninstaller's command line asks for: "s" (any case) removes without a window;
// any other argument names the installation folder instead of the program's own.
struct TUninstallArguments {
    bool Silent = false;
    QString Folder;
};
TUninstallArguments ParseUninstallArguments(const QStringList& arguments);

// Ends the processes that run the given executable (by its path, never by name): SIGTERM
// first, SIGKILL to those still there after the grace period. Our own process is never
// touched. The number of processes found.
int EndRunningPrograms(const QString& executable, int graceMs);

// Removes an installation by its manifest: the listed files and desktop entries, the
// program's cache tree, then the listed folders that are empty by then, the manifest, and
// the installation folder when it is empty. Nothing outside the list is touched, and a
// listed path outside the installation folder and the user's own folders is skipped.
class TUninstaller {
public:
    enum Result {
        Removed,
        NoManifest, // nothing was removed
        Refused, // "/" or the home folder: nothing was removed
    };

    // installDir: absolute, ending with "/".
    explicit TUninstaller(const QString& installDir);

    QString InstallDir() const { return m_installDir; }
    QString ProgramPath() const;

    // Whether Remove would go ahead (Removed), without changing anything.
    Result Check() const;
    Result Remove();
    // Listed paths still present after Remove (files the system would not let go).
    QStringList Left() const { return m_left; }

private:
    bool Allowed(const QString& path, bool insideOnly) const;

    QString m_installDir;
    QStringList m_left;
};

namespace UninstallText {
QString Prompt(); // "卸载Quorvane浏览器"
QString Working(); // "正在卸载Quorvane浏览器请勿关闭！"
QString NoManifest(const QString& folder);
QString Refused(const QString& folder);
} // namespace UninstallText
