#pragma once

#include <QList>
#include <QString>

// The list of everything an installation created, kept as "uninstall.manifest" in the
// installation folder and written last, so that its presence means the installation is
// complete. The uninstaller removes what it lists and nothing else.
class TManifest {
public:
    enum Kind {
        File, // a file or link of the installation
        Folder, // a folder the installation created; removed only once empty
        Tree, // a folder the program fills at run time (its engine cache); removed with its content
        Entry, // a desktop entry outside the installation folder
    };
    struct Item {
        Kind kind;
        QString path; // absolute
        bool operator==(const Item& other) const { return kind == other.kind && path == other.path; }
    };

    static QString FileName();

    // False when the file is missing, unreadable or not a manifest.
    bool Load(const QString& file);
    // Replaces the file in one step; false when that fails.
    bool Save(const QString& file) const;

    // Adds an item unless it is listed already.
    void Add(Kind kind, const QString& path);
    const QList<Item>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.isEmpty(); }

private:
    QList<Item> m_items;
};
