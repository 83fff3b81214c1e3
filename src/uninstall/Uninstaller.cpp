/*
 * Reads the uninstaller's arguments, ends processes that run the installed program, and deletes
 * what the installation's manifest lists. Remove repeats Check before it deletes, so it does not
 * depend on an earlier call. Each listed path must pass Allowed; files and trees go first, then
 * the manifest, then the folders.
 */
#include "uninstall/Uninstaller.h"

#include "common/Paths.h"
#include "common/Process.h"
#include "common/Product.h"
#include "setup/InstallFolder.h"
#include "setup/Manifest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <algorithm>

namespace UninstallText {
QString Prompt()
{
    return QStringLiteral("卸载Quorvane浏览器");
}
QString Working()
{
    return QStringLiteral("正在卸载Quorvane浏览器请勿关闭！");
}
QString NoManifest(const QString& folder)
{
    return QStringLiteral("在此目录中未找到Quorvane浏览器的安装清单，没有删除任何文件：\n") + folder;
}
QString Refused(const QString& folder)
{
    return QStringLiteral("此目录不能作为安装目录卸载：\n") + folder;
}
} // namespace UninstallText

// The first argument other than "s" is the folder and later ones are ignored: "S", "/opt/a",
// "/opt/b" gives Silent and "/opt/a".
TUninstallArguments ParseUninstallArguments(const QStringList& arguments)
{
    TUninstallArguments result;
    for (const QString& argument : arguments) {
        if (argument.toLower() == QLatin1String("s"))
            result.Silent = true;
        else if (result.Folder.isEmpty())
            result.Folder = argument;
    }
    return result;
}

int EndRunningPrograms(const QString& executable, int graceMs)
{
    const QString path = QFileInfo(executable).absoluteFilePath();
    auto running = [&] {
        // The name lookup also matches the bare name; only the same file counts here.
        QList<qint64> same;
        for (const qint64 pid : FindProcessesByName(path)) {
            const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            QString clean = exe;
            // Linux adds this 10-character ending to the link's target once the running file has
            // been deleted or replaced; such a process still counts.
            if (clean.endsWith(QLatin1String(" (deleted)")))
                clean.chop(10);
            if (clean == path)
                same << pid;
        }
        return same;
    };
    const QList<qint64> found = running();
    for (const qint64 pid : found)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    QElapsedTimer timer;
    timer.start();
    // Processes are looked up again every 50 ms, so the wait ends early when all are gone. SIGKILL
    // goes to those in the last lookup, while the returned number is that of the first.
    QList<qint64> left = running();
    while (!left.isEmpty() && timer.elapsed() < graceMs) {
        QThread::msleep(50);
        left = running();
    }
    for (const qint64 pid : left)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    return found.size();
}

TUninstaller::TUninstaller(const QString& installDir)
    : m_installDir(WithSlash(installDir))
{
}

QString TUninstaller::ProgramPath() const
{
    return m_installDir + QString::fromUtf8(ProductId);
}

// Files and trees are checked with insideOnly and must lie within the installation folder. Desktop
// entries and folders may also be above it or under the user's folders.
bool TUninstaller::Allowed(const QString& path, bool insideOnly) const
{
    const QString clean = QDir::cleanPath(path);
    // One trailing slash is accepted: "/opt/q/x/" passes, while "/opt/q/../x" cleans to "/opt/x"
    // and is rejected.
    if (clean != path && clean + QLatin1Char('/') != path)
        return false; // no "..", no doubled slashes: the list was not made by us
    // The slash at the end keeps "/opt/q2" from passing as part of "/opt/q/".
    if (WithSlash(clean).startsWith(m_installDir))
        return true;
    if (insideOnly)
        return false;
    // The folders the installation made above itself (only ever removed when empty).
    if (m_installDir.startsWith(WithSlash(clean)))
        return true;
    const QStringList roots { WithSlash(QDir::homePath()), GetLocalAppDataDir(), GetDesktopDir() };
    return std::any_of(roots.begin(), roots.end(), [&](const QString& root) { return clean.startsWith(root); });
}

TUninstaller::Result TUninstaller::Check() const
{
    if (IsForbiddenInstallFolder(m_installDir))
        return Refused;
    const QString manifestPath = m_installDir + TManifest::FileName();
    TManifest manifest;
    // A manifest that is a symbolic link is treated like a missing one.
    if (QFileInfo(manifestPath).isSymLink() || !manifest.Load(manifestPath))
        return NoManifest;
    return Removed;
}

TUninstaller::Result TUninstaller::Remove()
{
    // A repeated call reports only its own failures.
    m_left.clear();
    const Result check = Check();
    if (check != Removed)
        return check;
    TManifest manifest;
    const QString manifestPath = m_installDir + TManifest::FileName();
    if (!manifest.Load(manifestPath))
        return NoManifest;

    QStringList folders;
    for (const TManifest::Item& item : manifest.Items()) {
        switch (item.kind) {
        case TManifest::File:
        case TManifest::Entry: {
            const bool file = item.kind == TManifest::File;
            if (!Allowed(item.path, file) || (!file && !item.path.endsWith(QLatin1String(".desktop"))))
                break;
            const QFileInfo info(item.path);
            // isFile follows links, so isSymLink is needed to catch broken ones; remove deletes
            // the link and not its target. A path that is already gone is no failure.
            if ((info.isFile() || info.isSymLink()) && !QFile::remove(item.path))
                m_left << item.path;
            break;
        }
        case TManifest::Tree: {
            if (!Allowed(item.path, true) || item.path == QDir::cleanPath(m_installDir))
                break;
            const QFileInfo info(item.path);
            // A link in its place is removed itself, never followed.
            if (info.isSymLink())
                QFile::remove(item.path);
            else if (info.isDir() && !QDir(item.path).removeRecursively())
                m_left << item.path;
            break;
        }
        case TManifest::Folder:
            // Without a trailing slash the length order and the later link test work on the
            // folder's own name.
            if (Allowed(item.path, false))
                folders << QDir::cleanPath(item.path);
            break;
        }
    }
    // The manifest lies in the installation folder, so it must go before the folders or rmdir
    // would fail there. Until this point it still exists, so a run interrupted earlier can be
    // repeated.
    if (!QFile::remove(manifestPath))
        m_left << manifestPath;
    // Deepest first, so that a parent is empty when its turn comes; rmdir keeps a folder
    // that still holds anything (a file the user put there).
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A child's path is longer than its parent's, so sorting by length is enough: "/opt/q/data"
    // (11) comes before "/opt/q" (6).
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
            QDir().rmdir(folder);
    }
    return Removed;
}
