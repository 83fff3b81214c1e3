#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The installation steps, run on a worker: check the system's libraries, make the folder,
// unpack the archive (keeping the user's database when one is there), create the desktop
// entries, make the browser the default one and write the manifest last. A failed or
// cancelled installation takes back what it created and leaves an earlier installation's
// manifest as it was, so nothing half-installed looks complete.
class TInstaller {
public:
    // installDir: absolute, ending with "/".
    explicit TInstaller(const QString& installDir);

    QString InstallDir() const { return m_installDir; }
    QString ProgramPath() const;
    QString UninstallerPath() const;
    QString ManifestPath() const;
    // The desktop entries this installation writes besides the default-browser entry.
    QString DesktopShortcut() const;
    QString UninstallShortcut() const;

    // False with the message for the user in *error.
    bool Install(const QByteArray& payload, const std::atomic<bool>* cancel, QString* error);

    // Replaced by tests; by default the dynamic loader is asked.
    std::function<bool(const QString&)> LibraryPresent;

    // The user's database: kept when an installation is laid over an older one.
    static QString UserDatabase() { return QStringLiteral("dat/data.dat"); }

private:
    QString m_installDir;
};

// Texts of the installer shown to the user.
namespace SetupText {
QString BadFolder(); // "目录不正确！"
QString MissingPackages(const QStringList& packages);
QString Failed(const QString& reason);
QString BrokenPayload();
} // namespace SetupText
