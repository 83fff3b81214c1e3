#pragma once

#include "download/DownloadContext.h"
#include "download/DownloadInfo.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class QObject;
class TDownloadQueue;
class THttpClient;

// How long a worker waits and how often it tries; tests shorten them.
struct TDownloadTimings {
    int Attempts = 5;
    int RetryPauseMs = 5000;
    int ReadTimeoutMs = 60000;
    int ConnectTimeoutMs = 60000;
};

// The worker thread of one running download. It fetches the URL into the file path,
// resuming from the position recorded in the queue's table, retries failed attempts, and
// posts WM_DOWNLOAD_PROGRESS (at most once a second) and WM_DOWNLOAD_FINISHED to its
// notify target, each a PayloadEvent<TDownloadInfo> whose LParam is the worker's Id().
// A worker whose attempts have all failed posts WM_DOWNLOAD_FINISHED with State
// StatePaused and Failed set, so that its row does not read as running.
class TDownload : public QThread {
public:
    static constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 "
                                              "(KHTML, like Gecko) Chrome/39.0.2171.95 Safari/537.36 Download";

    // Created not yet started; the queue sets the notify target, then calls start().
    TDownload(TDownloadQueue* queue, const QString& filePath, const QString& url,
        const TDownloadTimings& timings = TDownloadTimings());
    // Stops the worker and waits for its thread to end.
    ~TDownload() override;

    void SetNotifyTarget(QObject* target);
    // Before start(): the page's cookies, referrer and agent, sent with every attempt.
    void SetContext(const TDownloadContext& context) { m_context = context; }
    // Interface thread. Breaks a running transfer off at once; nothing is posted after it
    // returns, and the thread ends without waiting out its pause.
    void Stop();

    bool IsRunning() const { return m_running.load(); }
    qint64 Id() const { return m_id; }
    const QString& Url() const { return m_url; }
    const QString& FilePath() const { return m_filePath; }

    // The address actually requested: a valid URL for any input. Spaces, non-ASCII text
    // and stray "%" in the path and the query are escaped (UTF-8, a space as "%20"),
    // escapes already there are kept, and the fragment is dropped.
    static QString RequestAddress(const QString& url);
    // "150.25K/S 1.50M/20.00M": speed, position and total size.
    static QString ProgressText(qint64 speed, qint64 position, qint64 total);
    // Rounded to the nearest whole number, halves to even.
    static qint64 RoundHalfEven(double value);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    void LoadState();
    bool Attempt();
    void ReportProgress(qint64 received);
    void Post(int messageId, const TDownloadInfo& info);
    void PauseAfterFailure();

    TDownloadQueue* m_queue;
    const QString m_filePath;
    const QString m_url;
    const TDownloadTimings m_timings;
    TDownloadContext m_context;
    const qint64 m_id;

    std::atomic<bool> m_running { true };
    std::atomic<bool> m_error { false };
    qint64 m_startPosition = 0;
    qint64 m_currentPosition = 0;
    qint64 m_totalSize = 0;
    Clock::time_point m_workBegin;
    Clock::time_point m_lastReport;
    bool m_reported = false;

    // Guards the client of the running attempt, the notify target and the running flag
    // between Stop and the worker, so that Stop never meets a freed client and nothing is
    // posted once Stop has returned.
    std::mutex m_lock;
    std::condition_variable m_wake;
    THttpClient* m_client = nullptr;
    QObject* m_notify = nullptr;
};
