/*
 * Turns a list of entry descriptions into a zstd-compressed pax tar held in a QByteArray, so that
 * a test can write down an archive as a braced list. Names and link targets are handed to
 * libarchive as given, with no check or clean-up here, since bad paths are what the tests need.
 */
#pragma once

// Archives made in memory for the installer tests, with any entry a hostile or broken
// archive could hold.

#include <QByteArray>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

struct TestEntry {
    enum Type { File, Folder, Symlink, Hardlink, Fifo };
    Type type;
    QString name;
    QByteArray content; // file content, or the link target
};

inline QByteArray MakeArchive(const std::vector<TestEntry>& entries)
{
    // The writer cannot grow this memory, so the compressed archive has to fit into 16 * 1024 *
    // 1024 = 16777216 bytes.
    std::vector<char> buffer(16 * 1024 * 1024);
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_add_filter_zstd(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const TestEntry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.type) {
        case TestEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // Executable, so that a script can stand in for a program.
            archive_entry_set_perm(entry, 0755);
            // The size is part of the header, so it is set before archive_write_header; the
            // content "first" gives 5.
            archive_entry_set_size(entry, e.content.size());
            break;
        case TestEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case TestEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, e.content.constData());
            break;
        case TestEntry::Hardlink:
            // A hard link has no file type of its own: the target set below makes it one.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink_utf8(entry, e.content.constData());
            break;
        case TestEntry::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            archive_entry_set_perm(entry, 0644);
            break;
        }
        archive_write_header(writer, entry);
        // Links have their content in the header already, so only files get a body.
        if (e.type == TestEntry::File && !e.content.isEmpty())
            archive_write_data(writer, e.content.constData(), static_cast<size_t>(e.content.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the compressor, so used is final only after this.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), static_cast<int>(used));
}
