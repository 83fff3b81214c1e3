/*
 * Checks and unpacks an installation archive held in memory, with libarchive doing both the
 * reading and the writing. CheckArchive walks the headers and passes each entry to RefusalOf;
 * ExtractArchive runs that whole check first, then opens a second reader, because a reader only
 * moves forward, and writes entry by entry. Both see names through EntryName, so the name that was
 * checked is the name that is written. What was created is recorded in the caller's result, which
 * stays usable after a failure.
 */
#include "setup/Archive.h"

#include "common/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// The reader refers to the bytes of data without copying them, so the array must outlive the
// returned pointer. Null means that libarchive could not open the data.
ArchivePtr OpenReader(const QByteArray& data)
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_memory(reader.get(), data.constData(), static_cast<size_t>(data.size())) != ARCHIVE_OK)
        return ArchivePtr(nullptr, archive_read_free);
    return reader;
}

QString ErrorText(struct archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown archive error");
}

QString EntryName(struct archive_entry* entry)
{
    // The UTF-8 form is null when the stored name cannot be converted; the locale form is used
    // then. The trimming below turns "./bin/" into "bin" and "./" into an empty name, which the
    // callers take as the top folder itself.
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

QString LinkText(const char* utf8, const char* local)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    return local ? QString::fromLocal8Bit(local) : QString();
}

// A relative path that stays below its folder: not absolute, no ".." part.
bool StaysInside(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    // Whole parts are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// The reason an entry may not be unpacked, or empty.
QString RefusalOf(struct archive_entry* entry)
{
    const QString name = EntryName(entry);
    if (name.isEmpty() || name == QLatin1String("."))
        return {};
    if (!StaysInside(name))
        return QStringLiteral("entry leaves the folder: ") + name;

    // Hard links come before the file type, since their target is a name counted from the top of
    // the archive, not from the link's own folder as with a symbolic link.
    const char* hardlink = archive_entry_hardlink(entry);
    if (hardlink) {
        QString target = LinkText(archive_entry_hardlink_utf8(entry), hardlink);
        while (target.startsWith(QLatin1String("./")))
            target.remove(0, 2);
        if (!StaysInside(target))
            return QStringLiteral("link leaves the folder: ") + name;
        return {};
    }

    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return {};
    case AE_IFLNK: {
        const QString target = LinkText(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
        if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
            return QStringLiteral("link leaves the folder: ") + name;
        // Resolved against the link's own folder, the target must stay below the top.
        const QString folder = QFileInfo(name).path();
        // For "a/b/link" the target "../c" becomes "a/b/../c" and cleans to "a/c", which is
        // allowed; "../../../c" cleans to "../c" and is refused. A link at the top has the folder
        // ".", which is dropped so that its target is cleaned on its own.
        const QString resolved = QDir::cleanPath((folder == QLatin1String(".") ? QString() : folder + QLatin1Char('/')) + target);
        if (resolved == QLatin1String("..") || resolved.startsWith(QLatin1String("../")) || resolved.startsWith(QLatin1Char('/')))
            return QStringLiteral("link leaves the folder: ") + name;
        return {};
    }
    default:
        return QStringLiteral("entry is not a file, folder or link: ") + name;
    }
}

// Records the folders between the target and the path that do not exist yet.
void NoteMissingParents(const QString& target, const QString& relative, TExtractResult* result)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = target;
    // With target "/t/" and relative "a/b/c" this looks at "/t/a" and "/t/a/b"; the last part is
    // left to the caller. Outer folders come first, which lets the list be undone from its end.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path += parts[i];
        if (!ExistsNoFollow(path))
            result->Created << path;
        path += QLatin1Char('/');
    }
}

} // namespace

bool CheckArchive(const QByteArray& archive, QString* error)
{
    ArchivePtr reader = OpenReader(archive);
    if (!reader) {
        if (error)
            *error = QStringLiteral("the archive cannot be read");
        return false;
    }
    struct archive_entry* entry = nullptr;
    int status;
    // A warning still delivers a usable entry, so it goes on like a success; the status that ended
    // the loop is judged afterwards.
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const QString refusal = RefusalOf(entry);
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        archive_read_data_skip(reader.get());
    }
    if (status != ARCHIVE_EOF) {
        if (error)
            *error = ErrorText(reader.get());
        return false;
    }
    return true;
}

bool ExtractArchive(const QByteArray& archive, const QString& targetFolder, const TExtractOptions& options,
                    TExtractResult* result)
{
    *result = TExtractResult();
    if (!CheckArchive(archive, &result->Error))
        return false;
    // libarchive refuses to write through any link on the way, the target's own path
    // included; the canonical path has none.
    const QString canonical = QFileInfo(targetFolder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir()) {
        result->Error = QStringLiteral("the target folder does not exist: ") + targetFolder;
        return false;
    }
    const QString target = canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/');

    ArchivePtr reader = OpenReader(archive);
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    if (!reader || !writer) {
        result->Error = QStringLiteral("the archive cannot be read");
        return false;
    }
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(writer.get());

    struct archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        // Looked at once per entry, so a file that has begun is finished first.
        if (options.Cancel && options.Cancel->load()) {
            result->Cancelled = true;
            result->Error = QStringLiteral("cancelled");
            return false;
        }
        const QString name = EntryName(entry);
        if (name.isEmpty() || name == QLatin1String(".")) {
            archive_read_data_skip(reader.get());
            continue;
        }
        const QString path = target + name;
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR && !archive_entry_hardlink(entry);
        if (folder)
            result->Folders << name;
        else
            result->Files << name;
        // Must be asked before anything is written: afterwards the path would exist and could no
        // longer count as created.
        const bool existed = ExistsNoFollow(path);
        // A kept file is already in Files, so the caller still sees it as part of the
        // installation. A link at that path is not kept but replaced.
        if (existed && options.KeepExisting.contains(name) && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
            archive_read_data_skip(reader.get());
            continue;
        }
        // Parents are noted before the entry, and both before writing, so that a failure halfway
        // is covered. Created may therefore name a path that never came to exist.
        NoteMissingParents(target, name, result);
        if (!existed)
            result->Created << path;

        // A file or link is written beside its place and renamed over it once complete: a
        // running program keeps its old file, and a failure leaves only the part to delete.
        const QString part = folder ? QString() : QFileInfo(path).absolutePath() + QStringLiteral("/.")
                + QFileInfo(path).fileName() + QStringLiteral(".qb-part");
        // For "/t/bin/app" the part is "/t/bin/.app.qb-part"; one left by an interrupted run is
        // removed first. Folders have no part and are made in place.
        if (!part.isEmpty())
            QFile::remove(part);
        auto fail = [&](const QString& reason) {
            if (!part.isEmpty())
                QFile::remove(part);
            result->Error = name + QStringLiteral(": ") + reason;
            return false;
        };
        const QByteArray local = QFile::encodeName(part.isEmpty() ? path : part);
        // libarchive writes to the path held in the entry, so the relative name is replaced by the
        // full one. A hard link's target is treated alike below, or it would be looked up from the
        // process's current folder.
        archive_entry_set_pathname(entry, local.constData());
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            QString linked = LinkText(archive_entry_hardlink_utf8(entry), hardlink);
            while (linked.startsWith(QLatin1String("./")))
                linked.remove(0, 2);
            const QByteArray linkedLocal = QFile::encodeName(target + linked);
            archive_entry_set_hardlink(entry, linkedLocal.constData());
        }
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return fail(ErrorText(writer.get()));
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int data;
        while ((data = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
                return fail(ErrorText(writer.get()));
        }
        if (data != ARCHIVE_EOF)
            return fail(ErrorText(reader.get()));
        // A full disk may show only here, when the file is completed.
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return fail(ErrorText(writer.get()));
        // Both paths lie in the same folder, so the new file takes the old one's place in one
        // step. A link at the path is itself replaced, not followed.
        if (!part.isEmpty() && ::rename(local.constData(), QFile::encodeName(path).constData()) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (status != ARCHIVE_EOF) {
        result->Error = ErrorText(reader.get());
        return false;
    }
    // Closing applies the folder times and permissions that libarchive puts off until the contents
    // are written, so it can still fail; freeing the writer alone would lose that error.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        result->Error = ErrorText(writer.get());
        return false;
    }
    return true;
}
