/*
 * Puts one SQLite connection behind a mutex. Open replaces the connection and checks the file
 * before keeping it. Query copies its rows into a QueryResult and so leaves no statement open,
 * while Execute, ExecuteBatch and ExecuteInsert run their statements as one transaction through
 * RunTransactionLocked. The mutex is not recursive: methods ending in Locked expect it to be held,
 * and a method that holds it must not call one that takes it. Failures reach the callers as null,
 * false or 0.
 */
#include "storage/Db.h"

#include "common/Log.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a statement waits for a file that another browser process holds locked.
constexpr int kBusyTimeoutMs = 5000;

// Finalizes the statement on every way out of a method. SQLite accepts a null statement here, so
// leaving after a failed prepare needs no extra care.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// Binds the values in order to the ? marks, which SQLite counts from 1. More values than marks
// fail with a range error; marks left without a value stay NULL and raise none.
bool Bind(sqlite3_stmt* statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (static_cast<QMetaType::Type>(v.type())) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(statement, index, v.toLongLong());
                break;
            case QMetaType::ULongLong:
                // Keeps the 64 bits in SQLite's signed type, so values above 9223372036854775807
                // are stored as negative ones: 18446744073709551615 becomes -1.
                rc = sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy; bytes is gone at the end of
                // this block, before the statement runs.
                rc = sqlite3_bind_blob(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Chooses by the type of the stored value, not the declared type of the column, as SQLite lets
// them differ. The bytes are copied, since SQLite's pointers do not outlast the next step or the
// finalize.
QVariant ColumnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
            sqlite3_column_bytes(statement, column)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column)));
    }
}

} // namespace

QueryResult::QueryResult(QStringList columns, std::vector<QVariantList> rows)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
{
}

// Gives null past the last row or for an unknown column. Query stores the column names in lower
// case, so "ID" finds "id"; of two equal names the first wins. The pointer is good only while this
// result lives.
const QVariant* QueryResult::Field(const QString& field) const
{
    if (Eof())
        return nullptr;
    const int column = m_columns.indexOf(field.toLower());
    if (column < 0)
        return nullptr;
    return &m_rows[m_row].at(column);
}

QString QueryResult::Text(const QString& field) const
{
    const QVariant* v = Field(field);
    return v && !v->isNull() ? v->toString() : QString();
}

qint64 QueryResult::Int(const QString& field) const
{
    const QVariant* v = Field(field);
    return v && !v->isNull() ? v->toLongLong() : 0;
}

TDb::~TDb()
{
    Close();
}

TDb& TDb::Instance()
{
    static TDb db;
    return db;
}

namespace {

// The file holds the user's history, favorites and downloads: nobody else's to read. Only
// what this user owns is changed (an installation folder of root's stays as it is).
void KeepPrivate(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is left alone. The mask keeps only the
    // owner's rights: a file of 0644 becomes 0600, and below a folder of 0755 becomes 0700.
    if (lstat(file.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077))
        chmod(file.constData(), info.st_mode & 0700);
    if (lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077))
        chmod(folder.constData(), info.st_mode & 0700);
}

} // namespace

// Closes the old connection first, so after a failure the object is closed, though Path() already
// gives the new path. m_connection is set only once the schema has been read.
bool TDb::Open(const QString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_connection) {
        sqlite3_close(m_connection);
        m_connection = nullptr;
    }
    m_path = path;
    if (!QFileInfo(path).isFile()) {
        WriteLog(QStringLiteral("Database file not found: %1").arg(path));
        return false;
    }
    KeepPrivate(path);
    sqlite3* connection = nullptr;
    const QByteArray file = path.toUtf8();
    // Without the CREATE flag, a file that vanished since the check above is not made anew as an
    // empty database. On failure SQLite may still hand back a connection, which has to be closed.
    if (sqlite3_open_v2(file.constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        WriteLog(QStringLiteral("Database cannot be opened: %1: %2")
                     .arg(path, QString::fromUtf8(connection ? sqlite3_errmsg(connection) : "out of memory")));
        sqlite3_close(connection);
        return false;
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    // SQLite opens lazily; reading the schema now tells a damaged or foreign file apart
    // from a database before any store relies on it.
    char* error = nullptr;
    if (sqlite3_exec(connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
        WriteLog(QStringLiteral("Database cannot be read: %1: %2").arg(path, QString::fromUtf8(error ? error : "")));
        sqlite3_free(error);
        sqlite3_close(connection);
        return false;
    }
    if (sqlite3_db_readonly(connection, "main") == 1)
        WriteLog(QStringLiteral("Database is read-only, changes will not be saved: %1").arg(path));
    m_connection = connection;
    return true;
}

void TDb::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_connection) {
        // sqlite3_close refuses while statements are open. The methods here finalize theirs before
        // they give up m_lock, so none remains.
        sqlite3_close(m_connection);
        m_connection = nullptr;
    }
}

bool TDb::HasTables(const QStringList& names) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_connection)
        return false;
    StatementGuard query;
    if (sqlite3_prepare_v2(m_connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                           &query.statement, nullptr)
        != SQLITE_OK)
        return false;
    for (const QString& name : names) {
        const QByteArray table = name.toUtf8();
        // One statement serves all the names; once stepped, it must be reset before it takes a new
        // value.
        sqlite3_reset(query.statement);
        sqlite3_bind_text(query.statement, 1, table.constData(), table.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(query.statement) != SQLITE_ROW)
            return false;
    }
    return true;
}

int TDb::TotalChanges() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connection ? sqlite3_total_changes(m_connection) : 0;
}

bool TDb::IsReadOnly() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_connection || sqlite3_db_readonly(m_connection, "main") == 1)
        return true;
    // SQLite writes a journal beside the file: a folder it cannot write in fails every write.
    return access(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), W_OK) != 0;
}

bool TDb::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connection != nullptr;
}

QString TDb::Path() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
}

// Null means failure. A result without rows means the query ran and found nothing, and callers
// such as TConfig::WriteValue depend on the difference.
std::unique_ptr<QueryResult> TDb::Query(const QString& sql, const QVariantList& values)
{
    if (sql.trimmed().isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_connection)
        return nullptr;
    StatementGuard s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection, text.constData(), text.size(), &s.statement, nullptr) != SQLITE_OK || !s.statement
        || !Bind(s.statement, values)) {
        WriteLog(QStringLiteral("SQL error: %1: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_connection)), sql));
        return nullptr;
    }
    const int columnCount = sqlite3_column_count(s.statement);
    QStringList columns;
    for (int c = 0; c < columnCount; ++c)
        columns << QString::fromUtf8(sqlite3_column_name(s.statement, c)).toLower();
    std::vector<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(s.statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row << ColumnValue(s.statement, c);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        WriteLog(QStringLiteral("SQL error: %1: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_connection)), sql));
        return nullptr;
    }
    return std::make_unique<QueryResult>(std::move(columns), std::move(rows));
}

// The caller holds m_lock and has checked m_connection. Rows, if the statement gives some, are
// stepped through and dropped. Nothing is logged here: the caller reads the error text from the
// connection.
bool TDb::RunLocked(const QString& sql, const QVariantList& values)
{
    StatementGuard s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection, text.constData(), text.size(), &s.statement, nullptr) != SQLITE_OK || !s.statement)
        return false;
    if (!Bind(s.statement, values))
        return false;
    int rc;
    while ((rc = sqlite3_step(s.statement)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

bool TDb::RunTransactionLocked(const std::vector<SqlStatement>& batch, const QString& logText)
{
    if (!m_connection)
        return false;
    if (sqlite3_exec(m_connection, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) {
        WriteLog(QStringLiteral("SQL error: %1: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_connection)), logText));
        return false;
    }
    for (const SqlStatement& statement : batch) {
        if (!RunLocked(statement.sql, statement.values)) {
            // Taken before the ROLLBACK, which would replace the connection's error text.
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_connection));
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
            WriteLog(QStringLiteral("SQL error: %1: %2").arg(error, logText));
            return false;
        }
    }
    if (sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(m_connection));
        // A failed COMMIT, on a busy file for one, can leave the transaction open, and the next
        // BEGIN would then fail.
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        WriteLog(QStringLiteral("SQL error: %1: %2").arg(error, logText));
        return false;
    }
    return true;
}

bool TDb::Execute(const QString& sql, const QVariantList& values)
{
    if (sql.trimmed().isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return RunTransactionLocked({ { sql, values } }, sql);
}

// One blank statement refuses the whole batch before anything runs. The joined text, such as "A;
// B", is only for the log.
bool TDb::ExecuteBatch(const std::vector<SqlStatement>& batch)
{
    if (batch.empty())
        return false;
    QStringList text;
    for (const SqlStatement& statement : batch) {
        if (statement.sql.trimmed().isEmpty())
            return false;
        text << statement.sql;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return RunTransactionLocked(batch, text.join(QStringLiteral("; ")));
}

// Takes no lock itself, because Query does and a second lock on the same thread would hang. The id
// belongs to the connection, whichever thread made the insert.
qint64 TDb::LastInsertId()
{
    const std::unique_ptr<QueryResult> result = Query(QStringLiteral("SELECT last_insert_rowid() AS id"));
    return result && result->RowCount() > 0 ? result->Int(QStringLiteral("id")) : 0;
}

// Reads the row id under the same lock as the insert, so no other thread's insert through this
// object can come between. 0 means failure.
qint64 TDb::ExecuteInsert(const QString& sql, const QVariantList& values)
{
    if (sql.trimmed().isEmpty())
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!RunTransactionLocked({ { sql, values } }, sql))
        return 0;
    return sqlite3_last_insert_rowid(m_connection);
}
