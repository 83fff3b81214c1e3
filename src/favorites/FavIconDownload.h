#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <QThread>
#include <vector>

class THttpClient;

// Site icons of tabs and favorites, cached as files (UserDataDir + FaviconFileName of the
// page address). A request whose file exists is answered at once; a missing one is queued
// for a small fixed pool of workers, which find the icon address (the page's shortcut-icon
// link, the site root, the page's folder, the "www." form of the main domain), download it
// with the program's HTTP client and put it in place only when it is a picture: a failed
// candidate never leaves a file. One fetch per icon file at a time; an address that
// produced no icon is not tried again for an hour.
//
// Every public call runs on the interface thread. Workers touch no widget and no store:
// they write the file, then post WM_FAVICON_READY (WParam = kind, LParam 0) to the notify
// object and emit IconReady (queued to the interface thread).
class TFavIconDownload : public QObject {
    Q_OBJECT
public:
    enum Kind { KindFavorite = 0, KindTab = 1 };

    // Milliseconds on a steady clock; tests replace it.
    using Clock = std::function<qint64()>;
    // Decides whether downloaded bytes are a picture; the default checks the header.
    using Validator = std::function<bool(const QByteArray&)>;

    static constexpr int kWorkers = 2;
    static constexpr qint64 kMaxIconBytes = 1024 * 1024;
    static constexpr qint64 kMaxPageBytes = 512 * 1024;
    static constexpr qint64 kRetryAfterMs = 60 * 60 * 1000;
    static constexpr int kMaxQueued = 256;

    explicit TFavIconDownload(QObject* notify = nullptr, QObject* parent = nullptr);
    // Breaks off running fetches and waits for the workers (a moment: transfers abort at once).
    ~TFavIconDownload() override;

    // pageUrl "about:blank" (any case) does nothing; an existing icon file is announced at
    // once; otherwise a fetch is queued unless one runs for the file or the address failed
    // within the hour. iconFile empty: UserDataDir + FaviconFileName(pageUrl).
    void RequestIcon(const QString& pageUrl, const QString& iconFile, int kind);

    void SetClock(Clock clock);
    void SetValidator(Validator validator);
    // Time-outs of every transfer: connection, silence, and the whole of one download.
    void SetTimeouts(int connectMs, int readMs, int totalMs);

    // For tests: fetches queued or running.
    int Pending() const;
    bool RecentlyFailed(const QString& pageUrl) const;

Q_SIGNALS:
    void IconReady(const QString& pageUrl, const QString& iconFile, int kind);

private:
    struct Job {
        QString pageUrl;
        QString iconFile;
        unsigned kinds = 0; // bit per requester kind
    };

    void WorkerLoop();
    bool Fetch(const Job& job, THttpClient& client);
    bool TryCandidate(const QString& url, const QString& iconFile, THttpClient& client);
    QByteArray Download(const QString& url, qint64 limit, bool refuseOverLimit, THttpClient& client, bool* ok);
    void Announce(const QString& pageUrl, const QString& iconFile, unsigned kinds);

    QPointer<QObject> m_notify;
    Clock m_clock;
    Validator m_validator;
    int m_connectMs = 10000;
    int m_readMs = 15000;
    int m_totalMs = 30000;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<Job> m_queue;
    QHash<QString, unsigned> m_active; // icon file -> requester kinds, queued or running
    QHash<QString, qint64> m_failedAt; // page address -> clock of the failure
    std::vector<THttpClient*> m_running;
    std::vector<QThread*> m_threads;
};
