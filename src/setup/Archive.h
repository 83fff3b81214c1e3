#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// The installation archive: any format and compression libarchive reads (the build makes a
// zstd-compressed tar). Entry names are relative paths with "/".

// Checks every entry without writing anything. An entry is refused when its name is
// absolute or holds "..", when it is a link whose target would lead out of the folder it
// is unpacked into, or when it is not a file, folder or link. False with the reason for
// the first refused entry (or for an archive that cannot be read).
bool CheckArchive(const QByteArray& archive, QString* error);

struct TExtractOptions {
    // Relative paths of files that stay as they are when they exist already (the user's
    // database on an installation over an older one).
    QStringList KeepExisting;
    // Set from another thread to stop between entries.
    const std::atomic<bool>* Cancel = nullptr;
};

struct TExtractResult {
    // Relative paths of the archive's files and links, all of them in place afterwards.
    QStringList Files;
    // Relative paths of the archive's folders.
    QStringList Folders;
    // Absolute paths of files and folders that did not exist before, in creation order.
    QStringList Created;
    QString Error;
    bool Cancelled = false;
};

// Unpacks the archive below the target folder, which must exist. Existing files are
// replaced (each by a rename once its new content is complete, so a running program keeps
// its old file), never written through a link. Runs CheckArchive first. On failure the
// result tells what was created so far, so that the caller can take it back.
bool ExtractArchive(const QByteArray& archive, const QString& target, const TExtractOptions& options,
                    TExtractResult* result);
