#pragma once

#include <QString>

// Folders that can never be an installation folder: the root and the user's home itself.
// Installing there would mix our files with the user's, and removing them would risk the
// user's own; both programs refuse them.
bool IsForbiddenInstallFolder(const QString& folder);

// The folder made absolute and clean, ending with "/".
QString NormalInstallFolder(const QString& folder);
