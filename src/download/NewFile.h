#pragma once

#include <QString>

// Creates the file a new download writes to, never replacing anything: the path as given
// when no file or link is there, else the next free "name (1).ext", "name (2).ext", ...
// The file is created exclusively and empty; empty result when none could be created.
QString CreateFreeFile(const QString& path);

// Opens a download's own file for writing without following a symbolic link at its path
// (created when missing, emptied when truncate); a file descriptor, or -1 with errno set.
int OpenOwnFile(const QString& path, bool truncate);
