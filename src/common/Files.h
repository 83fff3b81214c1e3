#pragma once

#include <QString>
#include <QStringList>

// Appends to the list the full paths of all files below the folder whose names match the
// wildcard mask ("*.*" matches every name). Subfolders are entered when their names match
// the mask too. Names compare without regard to case; a symbolic link is listed as a file
// and never followed. Nothing happens without a list.
void ListFiles(const QString& folder, const QString& mask, QStringList* list);

// True when something is at the path, a symbolic link included (even one that points
// nowhere); the link itself is not followed to decide.
bool ExistsNoFollow(const QString& path);

// True when the file exists and holds no zero byte (an empty file counts as text).
bool IsTextFile(const QString& path);

// Index in the download list's icon strip for an extension with its dot, such as ".PDF".
int FileTypeIconIndex(const QString& extension);

// Removes a folder with everything in it (or a single file); true on success, false when
// the path does not exist or anything stays behind.
bool ShellDeleteFolder(const QString& path);

// Writes a resource of the program (a Qt resource path such as ":/setup/payload", or any
// readable file) to folder + name + extension, replacing a file of that name. False when
// resource or name is empty or the copy fails.
bool SaveResourceToFile(const QString& resource, const QString& name, const QString& extension,
                        const QString& folder);

// Creates the folder (with missing parents) and gives it to its owner alone (0700): the
// program's own data is nobody else's to read.
bool MakePrivateFolder(const QString& folder);

// Writes the bytes to path readable by the owner alone (0600): a new file in the same folder,
// created exclusively, renamed over path. A symbolic link at path is replaced, never followed.
bool WritePrivateFile(const QString& path, const QByteArray& bytes);
