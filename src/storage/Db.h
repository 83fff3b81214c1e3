#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

// An in-memory copy of all rows of one SELECT. The cursor starts at the first row;
// fields are found by column name, case-insensitively. NULL reads as "" or 0.
class QueryResult {
public:
    QueryResult(QStringList columns, std::vector<QVariantList> rows);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    bool Eof() const { return m_row >= m_rows.size(); }
    void Next() { ++m_row; }
    void First() { m_row = 0; }

    QString Text(const QString& field) const;
    qint64 Int(const QString& field) const;

private:
    const QVariant* Field(const QString& field) const;

    QStringList m_columns; // lower case
    std::vector<QVariantList> m_rows;
    size_t m_row = 0;
};

// One statement of a batch, with the values bound to its "?" placeholders.
struct SqlStatement {
    QString sql;
    QVariantList values;
};

// The one access object of the database file. Every statement runs under one lock; every
// write is a transaction of its own; values are always bound, never spliced into SQL.
class TDb {
public:
    TDb() = default;
    ~TDb();
    TDb(const TDb&) = delete;
    TDb& operator=(const TDb&) = delete;

    // The process-wide instance that the program entry creates before the main window.
    static TDb& Instance();

    bool Open(const QString& path);
    void Close();
    bool IsOpen() const;
    // True when the open file holds every one of these tables.
    bool HasTables(const QStringList& names) const;
    // True when the open file cannot be written (its rights, or its folder's).
    bool IsReadOnly() const;
    // Rows written through this connection since it opened (for measuring write load).
    int TotalChanges() const;
    QString Path() const;

    // None for an empty statement and for any failure.
    std::unique_ptr<QueryResult> Query(const QString& sql, const QVariantList& values = {});
    bool Execute(const QString& sql, const QVariantList& values = {});
    bool ExecuteBatch(const std::vector<SqlStatement>& batch);
    qint64 LastInsertId();
    // Insert and read the new row's id as one step, so no other thread's insert comes
    // between them. 0 on failure.
    qint64 ExecuteInsert(const QString& sql, const QVariantList& values = {});

private:
    bool RunLocked(const QString& sql, const QVariantList& values);
    bool RunTransactionLocked(const std::vector<SqlStatement>& batch, const QString& logText);

    mutable std::mutex m_lock;
    QString m_path;
    sqlite3* m_connection = nullptr;
};
