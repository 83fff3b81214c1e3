/*
 * Keeps the workers, their table rows and their process locks in step. StartDownload takes the
 * lock, adds a row when the URL has none and starts a worker; the worker posts notices to the
 * receiver, which passes them to HandleProgress or HandleFinished, and these write the row.
 * Workers and locks are found by DownloadKey, rows by the URL itself. A worker that is stopped or
 * ends moves to a retired list and is normally destroyed only after its thread has finished, so
 * that the interface thread need not wait for it.
 */
#include "download/DownloadQueue.h"

#include "common/Messages.h"
#include "download/DownloadContext.h"
#include "download/DownloadKey.h"
#include "storage/Db.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QStringList>


// The queue's private message target; lives on the interface thread with the queue.
class TDownloadQueue::TReceiver : public QObject {
public:
    explicit TReceiver(TDownloadQueue& queue)
        : m_queue(queue)
    {
    }

    bool event(QEvent* event) override
    {
        const int type = static_cast<int>(event->type());
        if (type != WM_DOWNLOAD_PROGRESS && type != WM_DOWNLOAD_FINISHED)
            return QObject::event(event);
        // The type number alone decides this cast, so whatever posts either type to the receiver
        // must post a PayloadEvent<TDownloadInfo>. The notice for the owner bears the same type
        // but carries no record.
        auto* message = static_cast<PayloadEvent<TDownloadInfo>*>(event);
        const std::unique_ptr<TDownloadInfo> info = message->TakePayload();
        if (info) {
            if (type == WM_DOWNLOAD_PROGRESS)
                m_queue.HandleProgress(*info, message->LParam());
            else
                m_queue.HandleFinished(*info, message->LParam());
        }
        return true;
    }

private:
    TDownloadQueue& m_queue;
};

TDownloadQueue::TDownloadQueue(TDb& db, QObject* owner)
    : m_db(db)
    , m_owner(owner)
    , m_receiver(std::make_unique<TReceiver>(*this))
{
}

TDownloadQueue::~TDownloadQueue()
{
    // All are told to stop before the first is destroyed, so the threads wind down side by side
    // and the waits at the end overlap.
    for (auto& entry : m_workers)
        entry.second->Stop();
    // Deleting the receiver drops the notices still queued for it.
    m_receiver.reset();
    // Released first, or ResetActive would take this process's rows for another's.
    m_owned.clear();
    ResetActive();
    // Every worker is stopped; their destructors wait for the threads to end.
    m_workers.clear();
    m_retired.clear();
}

QObject* TDownloadQueue::Receiver() const
{
    return m_receiver.get();
}

bool TDownloadQueue::AddRecord(const TDownloadInfo& info)
{
    // Workers call LoadDownload on their own threads, so the lock keeps this write apart from
    // their reads. The mutex is not recursive: a method holding it must not call another that
    // takes it.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_db.Execute(QStringLiteral("INSERT INTO qb_download (file_name, url, position, total_size, finished, create_time) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
        { info.FileName, info.Url, info.Position, info.TotalSize, static_cast<int>(info.State),
            QDateTime::currentSecsSinceEpoch() });
}

bool TDownloadQueue::DownloadExists(const QString& url)
{
    const auto result = m_db.Query(QStringLiteral("SELECT COUNT(id) AS c FROM qb_download WHERE url = ?"), { url });
    return result && !result->Eof() && result->Int(QStringLiteral("c")) > 0;
}

bool TDownloadQueue::StartDownload(const QString& url, const QString& filePath, qint64 totalSize)
{
    // The limits count UTF-16 units: a URL of 1000 passes, one of 1001 is refused, and a character
    // outside the basic plane counts as two.
    if (url.isEmpty() || url.size() > TDownloadInfo::kMaxUrlLength || filePath.isEmpty()
        || filePath.size() > TDownloadInfo::kMaxFileNameLength)
        return false;
    ReapRetired();
    // Stopping lets go of the lock, which is taken again just below.
    if (HasWorker(url))
        StopDownload(url);
    // Comes before the insert and the worker, so a refusal adds no row and starts no thread.
    if (!Own(url))
        return false;
    // An existing row keeps its stored position for LoadDownload to read, and takes a new state
    // only from the worker's notices.
    if (!DownloadExists(url)) {
        TDownloadInfo info;
        info.FileName = filePath;
        info.Url = url;
        info.TotalSize = totalSize;
        info.State = StateDownloading;
        AddRecord(info);
    }
    auto worker = std::make_unique<TDownload>(this, filePath, url, m_timings);
    // Context and target are set before start(), because the thread may begin running at once.
    worker->SetContext(DownloadContextOf(url));
    worker->SetNotifyTarget(m_receiver.get());
    worker->start();
    // The slot is empty by now, as a previous worker was retired above. Assigning over a live one
    // would destroy it and block until its thread ended.
    m_workers[DownloadKey(url)] = std::move(worker);
    return true;
}

void TDownloadQueue::StopDownload(const QString& url)
{
    const QString key = DownloadKey(url);
    auto it = m_workers.find(key);
    // With no worker here the row is left alone, so a download running in another process is not
    // marked as paused.
    if (it == m_workers.end())
        return;
    it->second->Stop();
    Retire(key);
    m_owned.erase(key);
    SetState(url, StatePaused);
}

bool TDownloadQueue::DeleteDownload(const QString& url)
{
    // Stopping first takes the worker out of the map, so a late notice cannot reach the callbacks
    // for a deleted row.
    StopDownload(url);
    return m_db.Execute(QStringLiteral("DELETE FROM qb_download WHERE url = ?"), { url });
}

bool TDownloadQueue::SetState(const QString& url, quint8 state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_db.Execute(QStringLiteral("UPDATE qb_download SET finished = ? WHERE url = ?"), { static_cast<int>(state), url });
}

bool TDownloadQueue::SaveProgress(const TDownloadInfo& info)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An update that matches no row inserts nothing, so a late save cannot bring a deleted
    // download back. The file name is not written.
    return m_db.Execute(QStringLiteral("UPDATE qb_download SET position = ?, total_size = ?, finished = ? WHERE url = ?"),
        { info.Position, info.TotalSize, static_cast<int>(info.State), info.Url });
}

namespace {

// Reads the current row without moving the result: the caller tests Eof() before and steps on
// afterwards. Columns are looked up by name, so both queries that feed it must select these five.
TDownloadInfo RecordOf(const QueryResult& row)
{
    TDownloadInfo info;
    info.FileName = row.Text(QStringLiteral("file_name"));
    info.Url = row.Text(QStringLiteral("url"));
    info.Position = row.Int(QStringLiteral("position"));
    info.TotalSize = row.Int(QStringLiteral("total_size"));
    info.State = static_cast<quint8>(row.Int(QStringLiteral("finished")));
    return info;
}

} // namespace

TDownloadInfo TDownloadQueue::LoadDownload(const QString& url)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto result = m_db.Query(
        QStringLiteral("SELECT file_name, url, position, total_size, finished FROM qb_download WHERE url = ?"), { url });
    // A failed query and a missing row look alike to the caller; both give an empty Url.
    if (!result || result->Eof())
        return TDownloadInfo();
    return RecordOf(*result);
}

QList<TDownloadInfo> TDownloadQueue::LoadDownloads()
{
    std::lock_guard<std::mutex> guard(m_lock);
    QList<TDownloadInfo> list;
    auto result = m_db.Query(QStringLiteral("SELECT file_name, url, position, total_size, finished FROM qb_download ORDER BY id ASC"));
    if (!result)
        return list;
    for (; !result->Eof(); result->Next())
        list.append(RecordOf(*result));
    return list;
}

bool TDownloadQueue::ClearInactive()
{
    // The 2 is StateDownloading; such a row stays whichever process runs it.
    return m_db.Execute(QStringLiteral("DELETE FROM qb_download WHERE finished <> 2"));
}

bool TDownloadQueue::ResetActive()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const QString folder = LockFolder();
    // Without the lock folder no owner can be told from a stale row, so every row in state 2 is
    // paused.
    if (!TDownloadLock::PrepareFolder(folder))
        return m_db.Execute(QStringLiteral("UPDATE qb_download SET finished = 0 WHERE finished = 2"));
    const auto result = m_db.Query(QStringLiteral("SELECT url FROM qb_download WHERE finished = 2"));
    if (!result)
        return false;
    // The URLs are gathered first, so the updates below do not change the table while this result
    // is being stepped through.
    QStringList running;
    for (; !result->Eof(); result->Next())
        running.append(result->Text(QStringLiteral("url")));
    bool ok = true;
    for (const QString& url : running) {
        // Held while the row is written, so that no process starts it meanwhile.
        const std::unique_ptr<TDownloadLock> lock = TDownloadLock::TryTake(folder, url);
        // A row whose lock is taken keeps its state, and "AND finished = 2" spares one that
        // changed since the SELECT. "&& ok" stands last so that every update still runs: if the
        // first of three fails, the other two are tried and the result is false.
        if (lock)
            ok = m_db.Execute(QStringLiteral("UPDATE qb_download SET finished = 0 WHERE url = ? AND finished = 2"), { url }) && ok;
    }
    return ok;
}

QString TDownloadQueue::LockFolder() const
{
    const QString database = m_db.Path();
    // "/x/a.db" gives "/x/a.db.downloads". Without a database path there is no folder,
    // PrepareFolder refuses it and downloads run without locks.
    return database.isEmpty() ? QString() : database + QStringLiteral(".downloads");
}

bool TDownloadQueue::Own(const QString& url)
{
    const QString key = DownloadKey(url);
    // A second TryTake would fail even against this process's own lock, so one already held has to
    // be recognised here.
    if (m_owned.count(key))
        return true;
    const QString folder = LockFolder();
    // Without a folder for the locks downloads still run, unguarded as before.
    if (!TDownloadLock::PrepareFolder(folder))
        return true;
    std::unique_ptr<TDownloadLock> lock = TDownloadLock::TryTake(folder, url);
    if (!lock)
        return false;
    m_owned[key] = std::move(lock);
    return true;
}

bool TDownloadQueue::HasWorker(const QString& url) const
{
    return m_workers.count(DownloadKey(url)) > 0;
}

bool TDownloadQueue::IsCurrentWorker(const QString& url, qint64 workerId) const
{
    const auto it = m_workers.find(DownloadKey(url));
    // The URL alone is not enough: when worker 7 was replaced by worker 8 for the same URL, a late
    // notice of 7 finds the entry but not its own id.
    return it != m_workers.end() && it->second->Id() == workerId;
}

void TDownloadQueue::HandleProgress(const TDownloadInfo& info, qint64 workerId)
{
    // A notice a worker posted just before it was stopped or replaced must not bring its
    // row back to "downloading".
    if (!IsCurrentWorker(info.Url, workerId))
        return;
    if (OnProgress)
        OnProgress(info);
    SaveProgress(info);
}

void TDownloadQueue::HandleFinished(const TDownloadInfo& info, qint64 workerId)
{
    if (!IsCurrentWorker(info.Url, workerId))
        return;
    if (info.Failed) {
        // Every attempt failed: the row keeps the position of its last progress.
        Retire(DownloadKey(info.Url));
        // Worker and lock are let go before OnFinished runs, so the callback finds the row paused
        // and may start the URL again.
        m_owned.erase(DownloadKey(info.Url));
        SetState(info.Url, StatePaused);
        // Name, position and size come from the table, not from the failure notice. Url is set
        // again because a missing row loads as an empty record.
        TDownloadInfo row = LoadDownload(info.Url);
        row.Url = info.Url;
        row.State = StatePaused;
        row.Failed = true;
        if (OnFinished)
            OnFinished(row);
        ReapRetired();
        return;
    }
    // Here the callback runs before the worker is retired and the row saved: HasWorker still gives
    // true and the table holds older values, so it should rely on the record it is given.
    if (OnFinished)
        OnFinished(info);
    // The pointer turns null by itself when the owner is destroyed. An owner on this thread gets
    // the event only after this method has returned, with the save below already attempted.
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new MessageEvent(WM_DOWNLOAD_FINISHED, 0, 0));
    Retire(DownloadKey(info.Url));
    m_owned.erase(DownloadKey(info.Url));
    SaveProgress(info);
    ReapRetired();
}

void TDownloadQueue::Retire(const QString& key)
{
    auto it = m_workers.find(key);
    if (it == m_workers.end())
        return;
    // Moved out before the erase; erasing the entry with the worker still in it would destroy it
    // and wait for its thread.
    m_retired.push_back(std::move(it->second));
    m_workers.erase(it);
}

bool TDownloadQueue::HasStoppingWorkers() const
{
    // Ended workers may sit in the list until the next reap, so a list that is not empty proves
    // nothing by itself.
    for (const auto& worker : m_retired) {
        if (!worker->isFinished())
            return true;
    }
    return false;
}

void TDownloadQueue::ReapRetired()
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        // A worker retired a moment ago may still be leaving its thread; it then stays for a later
        // call from StartDownload or HandleFinished.
        if ((*it)->isFinished())
            it = m_retired.erase(it);
        else
            ++it;
    }
}
