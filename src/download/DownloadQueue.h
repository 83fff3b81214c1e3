#pragma once

#include "download/Download.h"
#include "download/DownloadInfo.h"
#include "download/DownloadLock.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class TDb;

// The download records (table qb_download) and the running workers. Every operation runs
// on the interface thread except LoadDownload, which the workers call. Workers report to
// a private receiver on the interface thread; the queue turns their notices into table
// writes and calls of OnProgress and OnFinished, and tells the owner of each finished
// download with a WM_DOWNLOAD_FINISHED MessageEvent (WParam 0, LParam 0). A worker that
// gives up after its last attempt pauses its row and reaches OnFinished as a paused
// record with Failed set; the owner hears nothing of it.
//
// Each running download is owned by its browser process through a TDownloadLock in a
// private folder next to the database, so that a second process never takes over or
// pauses a download the first one is still writing.
class TDownloadQueue {
public:
    using Callback = std::function<void(const TDownloadInfo&)>;

    // Must be created on the interface thread. The owner may be null.
    TDownloadQueue(TDb& db, QObject* owner);
    // Stops every worker, drops notices still queued, sets running rows back to paused.
    ~TDownloadQueue();
    TDownloadQueue(const TDownloadQueue&) = delete;
    TDownloadQueue& operator=(const TDownloadQueue&) = delete;

    bool AddRecord(const TDownloadInfo& info);
    bool DownloadExists(const QString& url);
    // Adds a row for a new URL (an existing row is kept as it is), stops a worker already
    // running for the URL and starts a new one writing to filePath. False, with nothing
    // done, for a URL longer than 1000 or a path longer than 260 characters, or for a
    // download another browser process is running. The worker gets the context an engine
    // recorded for the URL (RememberDownloadContext).
    bool StartDownload(const QString& url, const QString& filePath, qint64 totalSize);
    void StopDownload(const QString& url);
    bool DeleteDownload(const QString& url);
    bool SetState(const QString& url, quint8 state);
    bool SaveProgress(const TDownloadInfo& info);
    // Any thread. An all-empty record when the URL has no row.
    TDownloadInfo LoadDownload(const QString& url);
    QList<TDownloadInfo> LoadDownloads();
    // Deletes every row that is not running (finished and paused ones).
    bool ClearInactive();
    // Pauses the "downloading" rows that no running browser process owns (this one's own
    // running downloads included).
    bool ResetActive();

    // True while a stopped or replaced worker has not ended yet.
    bool HasStoppingWorkers() const;
    // True while the URL has an entry among the workers: until it is stopped, finishes or gives up.
    bool HasWorker(const QString& url) const;
    // Where the queue posts WM_DOWNLOAD_FINISHED; may be null.
    void SetOwner(QObject* owner) { m_owner = owner; }
    // Where workers post; tests and the bench may post to it as a worker would.
    QObject* Receiver() const;
    // For tests and benchmarks: the pauses and time-outs of workers started from now on.
    void SetWorkerTimings(const TDownloadTimings& timings) { m_timings = timings; }

    Callback OnProgress;
    Callback OnFinished;

private:
    class TReceiver;
    friend class TReceiver;

    void HandleProgress(const TDownloadInfo& info, qint64 workerId);
    void HandleFinished(const TDownloadInfo& info, qint64 workerId);
    bool IsCurrentWorker(const QString& url, qint64 workerId) const;
    void Retire(const QString& key);
    void ReapRetired();
    QString LockFolder() const;
    // Takes or keeps this process's lock of the URL; false when another process holds it.
    bool Own(const QString& url);

    TDb& m_db;
    QPointer<QObject> m_owner;
    std::unique_ptr<TReceiver> m_receiver;
    std::mutex m_lock;
    // DownloadKey of the URL -> its worker.
    std::map<QString, std::unique_ptr<TDownload>> m_workers;
    // Workers taken out of the map whose threads may still be ending.
    std::vector<std::unique_ptr<TDownload>> m_retired;
    TDownloadTimings m_timings;
    // DownloadKey of the URL -> the lock that marks it as running in this process.
    std::map<QString, std::unique_ptr<TDownloadLock>> m_owned;
};
