#pragma once

#include "service/DomainAuth.h"

#include <QString>

#include <memory>

class QObject;
class TConfig;
class TDb;
class TDomainKernel;
class TDownloadQueue;
class TFavorites;
class THistory;
class THistoryRecorder;
class TPageLog;

// The folders of one run, fixed at start-up and handed to those who need them.
struct TAppPaths {
    // The program's folder (dat/ and res/ beside the executable), ending with "/".
    QString appDir;
    // Where the site icons are kept, ending with "/".
    QString userDataDir;

    QString DataFile() const { return appDir + QStringLiteral("dat/data.dat"); }
};

// Everything the browser keeps in its data file, opened by the program's entry before the
// window exists and handed to it. The window closes them when it goes (Close), so that the
// file is released before the program ends; every accessor is null from then on.
class TBrowserStores {
public:
    TBrowserStores(TDb& db, TAppPaths paths);
    ~TBrowserStores();
    TBrowserStores(const TBrowserStores&) = delete;
    TBrowserStores& operator=(const TBrowserStores&) = delete;

    const TAppPaths& Paths() const { return m_paths; }
    // What the user must know when the data cannot be read or kept; empty when all is well.
    QString DataProblem() const { return m_dataProblem; }

    TConfig* Config() const { return m_config.get(); }
    TPageLog* PageLog() const { return m_pageLog.get(); }
    TDomainKernel* EngineRules() const { return m_domainKernel.get(); }
    THistory* History() const { return m_history.get(); }
    THistoryRecorder* HistoryRecorder() const { return m_historyRecorder.get(); }
    TFavorites* Favorites() const { return m_favorites.get(); }
    TDownloadQueue* Downloads() const { return m_downloads.get(); }
    // The certified-site lookup: kept in memory for the run, never in the file.
    TDomainAuth& DomainAuth() { return m_domainAuth; }

    // Where the download queue posts its notices (common/Messages.h); null for none.
    void SetDownloadNoticeTarget(QObject* target);
    // Stops the downloads, then closes every store and the data file.
    void Close();

private:
    TDb& m_db;
    TAppPaths m_paths;
    QString m_dataProblem;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<TPageLog> m_pageLog;
    std::unique_ptr<TDomainKernel> m_domainKernel;
    std::unique_ptr<THistory> m_history;
    std::unique_ptr<THistoryRecorder> m_historyRecorder;
    std::unique_ptr<TFavorites> m_favorites;
    std::unique_ptr<TDownloadQueue> m_downloads;
    TDomainAuth m_domainAuth;
};
