/*
 * Brings a folder path into one form and tests it against the root and the home folder, both as
 * written and through links.
 */
#include "setup/InstallFolder.h"

#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>

QString NormalInstallFolder(const QString& folder)
{
    return WithSlash(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
}

bool IsForbiddenInstallFolder(const QString& folder)
{
    // Asked first, since an empty path would resolve to the current folder.
    if (folder.trimmed().isEmpty())
        return true;
    const QString normal = NormalInstallFolder(folder);
    const QString home = WithSlash(QDir::cleanPath(QDir::homePath()));
    if (normal == QLatin1String("/") || normal == home)
        return true;
    // The same folders reached through links.
    const QString canonical = QFileInfo(normal).canonicalFilePath();
    // Empty when the folder does not exist yet; it cannot be the root or the home then.
    if (canonical.isEmpty())
        return false;
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    return canonical == QLatin1String("/") || (!canonicalHome.isEmpty() && canonical == canonicalHome);
}
