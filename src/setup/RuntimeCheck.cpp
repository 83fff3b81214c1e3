#include "setup/RuntimeCheck.h"

#include <QFile>

#include <dlfcn.h>

namespace {

struct TRuntimeLibrary {
    const char* soname;
    const char* package;
};

// What the browser links beyond the C and C++ runtime, with the Debian 12 package of each.
const TRuntimeLibrary RuntimeLibraries[] = {
    { "libQt5Widgets.so.5", "libqt5widgets5" },
    { "libQt5Network.so.5", "libqt5network5" },
    { "libQt5PrintSupport.so.5", "libqt5printsupport5" },
    { "libQt5WebEngineWidgets.so.5", "libqt5webenginewidgets5" },
    { "libQt5WebEngineCore.so.5", "libqt5webenginecore5" },
    { "libQt5WebKitWidgets.so.5", "libqt5webkit5" },
    { "libQt5Multimedia.so.5", "libqt5multimedia5" },
    { "libQt5X11Extras.so.5", "libqt5x11extras5" },
    { "libQt5Svg.so.5", "libqt5svg5" },
    { "libsqlite3.so.0", "libsqlite3-0" },
    { "libcurl.so.4", "libcurl4" },
    { "libgumbo.so.1", "libgumbo1" },
};

} // namespace

bool SharedLibraryPresent(const QString& soname)
{
    // Loaded lazily and let go at once: only whether the loader finds it matters.
    void* handle = ::dlopen(QFile::encodeName(soname).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

QStringList MissingRuntimePackages(const std::function<bool(const QString&)>& present)
{
    QStringList missing;
    for (const TRuntimeLibrary& library : RuntimeLibraries) {
        const QString package = QString::fromLatin1(library.package);
        if (!present(QString::fromLatin1(library.soname)) && !missing.contains(package))
            missing << package;
    }
    return missing;
}
