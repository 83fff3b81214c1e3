/*
 * Carries out an installation from start to finish and supplies the texts shown when it fails.
 * Install moves from checks that change nothing, through making the folder and unpacking, to
 * shortcuts, the default browser and the manifest. Along the way two kinds of record grow: created
 * and entriesCreated list what is new on disk, parents first, for TakeBack to undo, while the
 * manifest lists what belongs to the installation for a later removal.
 */
#include "setup/Installer.h"

#include "common/DefaultBrowser.h"
#include "common/DesktopEntry.h"
#include "common/Files.h"
#include "common/Paths.h"
#include "common/Product.h"
#include "setup/Archive.h"
#include "setup/InstallFolder.h"
#include "setup/Manifest.h"
#include "setup/RuntimeCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace SetupText {
QString BadFolder()
{
    return QStringLiteral("目录不正确！");
}
QString MissingPackages(const QStringList& packages)
{
    return QStringLiteral("缺少运行Quorvane浏览器所需的系统软件包，请先安装：\n") + packages.join(QLatin1Char(' '));
}
QString Failed(const QString& reason)
{
    return QStringLiteral("安装失败：") + reason;
}
QString BrokenPayload()
{
    return QStringLiteral("安装包已损坏！");
}
} // namespace SetupText

namespace {

// The folders above a path (its own folder first) that do not exist yet, outermost last.
QStringList MissingFolders(const QString& path)
{
    QStringList missing;
    QString folder = QFileInfo(QDir::cleanPath(path)).absolutePath();
    // For "/opt/a/b/x" with only "/opt" present the result is "/opt/a/b", "/opt/a". Install walks
    // it backwards, because parents must precede their children in the other lists.
    while (!folder.isEmpty() && folder != QLatin1String("/") && !ExistsNoFollow(folder)) {
        missing << folder;
        folder = QFileInfo(folder).absolutePath();
    }
    return missing;
}

// Removes what this run created, newest first; folders only when empty.
void TakeBack(const QStringList& created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        const QFileInfo info(*it);
        // rmdir fails on a folder that still holds something, so anything else put there survives.
        // A link to a folder is removed as a link.
        if (info.isDir() && !info.isSymLink())
            QDir().rmdir(*it);
        else
            QFile::remove(*it);
    }
}

bool FolderWritable(const QString& folder)
{
    // Really creating a file tells more than permission bits do, for example on a read-only mount.
    // QTemporaryFile removes the probe when it goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral(".setup-probe-XXXXXX"));
    return probe.open();
}

} // namespace

// The path methods append names directly to m_installDir, which is why it needs its closing slash.
TInstaller::TInstaller(const QString& installDir)
    : LibraryPresent(SharedLibraryPresent)
    , m_installDir(WithSlash(installDir))
{
}

QString TInstaller::ProgramPath() const
{
    return m_installDir + QString::fromUtf8(ProductId);
}

QString TInstaller::UninstallerPath() const
{
    return m_installDir + QStringLiteral("UnInstall");
}

QString TInstaller::ManifestPath() const
{
    return m_installDir + TManifest::FileName();
}

QString TInstaller::DesktopShortcut() const
{
    return GetDesktopDir() + QString::fromUtf8(ProductDisplayName) + QStringLiteral(".desktop");
}

QString TInstaller::UninstallShortcut() const
{
    const QString name = QString::fromUtf8(ProductDisplayName);
    return GetProgramsMenuDir() + name + QStringLiteral("/卸载") + name + QStringLiteral(".desktop");
}

bool TInstaller::Install(const QByteArray& payload, const std::atomic<bool>* cancel, QString* error)
{
    const QStringList missing = MissingRuntimePackages(LibraryPresent);
    if (!missing.isEmpty()) {
        *error = SetupText::MissingPackages(missing);
        return false;
    }
    if (IsForbiddenInstallFolder(m_installDir)) {
        *error = SetupText::BadFolder();
        return false;
    }

    QStringList created;
    // MissingFolders starts at the parent of its path, so the added "x" makes the installation
    // folder itself the first one looked at. This has to run before mkpath, after which nothing
    // would be missing.
    const QStringList newFolders = MissingFolders(m_installDir + QStringLiteral("x"));
    if (!QDir().mkpath(m_installDir) || !FolderWritable(m_installDir)) {
        // mkpath may have made some of the folders before it failed. The list is turned round
        // because TakeBack starts at the end and must meet the innermost folder first.
        TakeBack(QStringList(newFolders.crbegin(), newFolders.crend()));
        *error = SetupText::BadFolder();
        return false;
    }
    std::for_each(newFolders.crbegin(), newFolders.crend(), [&](const QString& f) { created << f; });

    TManifest manifest;
    // An earlier manifest is extended, not started afresh, so files and folders known only to the
    // older installation stay listed.
    const bool earlier = manifest.Load(ManifestPath());
    if (!earlier)
        manifest = TManifest();
    for (const QString& folder : created)
        manifest.Add(TManifest::Folder, folder);

    TExtractOptions options;
    options.KeepExisting << UserDatabase();
    options.Cancel = cancel;
    TExtractResult unpacked;
    const bool ok = ExtractArchive(payload, m_installDir, options, &unpacked);
    // Added before the outcome is looked at, since a failed unpacking also leaves things to take
    // back.
    created << unpacked.Created;
    if (!ok) {
        TakeBack(created);
        *error = unpacked.Cancelled ? SetupText::Failed(QStringLiteral("已取消")) : SetupText::Failed(unpacked.Error);
        return false;
    }
    if (!unpacked.Files.contains(QString::fromUtf8(ProductId))) {
        TakeBack(created);
        *error = SetupText::BrokenPayload();
        return false;
    }
    // A folder that was there before is not claimed here, as it may belong to the user.
    for (const QString& folder : unpacked.Folders) {
        if (unpacked.Created.contains(m_installDir + folder))
            manifest.Add(TManifest::Folder, m_installDir + folder);
    }
    for (const QString& file : unpacked.Files)
        manifest.Add(TManifest::File, m_installDir + file);
    // The browser keeps its engine cache and its download locks here; they go with the
    // installation.
    manifest.Add(TManifest::Tree, m_installDir + QStringLiteral("cache"));
    manifest.Add(TManifest::Tree, m_installDir + QStringLiteral("dat/data.dat.downloads"));

    // Desktop entries: the desktop icon, the uninstaller in the menu, and the browser's own
    // menu entry, which making it the default browser writes.
    const QString icon = m_installDir + QStringLiteral("res/QuorvaneBrowser.svg");
    const QString iconOrTheme = QFileInfo::exists(icon) ? icon : QString();
    const QString handlerEntry = GetProgramsMenuDir() + QString::fromUtf8(ProductId) + QStringLiteral(".desktop");
    struct Shortcut {
        QString file;
        QString target;
    };
    const Shortcut shortcuts[] = { { DesktopShortcut(), ProgramPath() }, { UninstallShortcut(), UninstallerPath() } };
    QStringList entriesCreated;
    for (const Shortcut& shortcut : shortcuts) {
        // Both are asked before the shortcut is written, because afterwards its folders and the
        // file would exist.
        const QStringList folders = MissingFolders(shortcut.file);
        const bool existed = ExistsNoFollow(shortcut.file);
        if (!CreateShortcut(shortcut.file, shortcut.target, iconOrTheme))
            continue; // a desktop without these folders still gets a working browser
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            entriesCreated << *it;
            manifest.Add(TManifest::Folder, *it);
        }
        // An entry that was there already is listed in the manifest but not taken back on a
        // failure.
        if (!existed)
            entriesCreated << shortcut.file;
        manifest.Add(TManifest::Entry, shortcut.file);
    }
    const QStringList handlerFolders = MissingFolders(handlerEntry);
    SetAsDefaultBrowser(ProgramPath());
    // Whether the entry exists decides, not the call above, so the manifest never names a handler
    // entry that was not written.
    if (QFileInfo::exists(handlerEntry)) {
        for (auto it = handlerFolders.crbegin(); it != handlerFolders.crend(); ++it)
            manifest.Add(TManifest::Folder, *it);
        manifest.Add(TManifest::Entry, handlerEntry);
    }

    // Last: its presence marks the installation complete. Never written through a link.
    if (QFileInfo(ManifestPath()).isSymLink())
        QFile::remove(ManifestPath());
    if (!manifest.Save(ManifestPath())) {
        TakeBack(created + entriesCreated);
        *error = SetupText::Failed(QStringLiteral("无法写入安装清单"));
        return false;
    }
    return true;
}
