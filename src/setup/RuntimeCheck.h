#pragma once

#include <QStringList>

#include <functional>

// The installed browser uses the system's Qt and engine libraries. Before installing, the
// installer checks they can be loaded and names the Debian packages of those that cannot,
// instead of laying down a browser that would not start.

// True when the dynamic loader finds the shared library (by its soname).
bool SharedLibraryPresent(const QString& soname);

// The Debian packages whose libraries are missing, in a fixed order; empty when all are there.
QStringList MissingRuntimePackages(const std::function<bool(const QString&)>& present = SharedLibraryPresent);
