#pragma once

#include <QString>

#include <atomic>
#include <functional>

class THistory;
class TPageLog;
class TDownloadQueue;

// The ticks of the clear-traces window.
struct TClearItems {
    bool history = true; // "浏览全部历史（包含历史、网页回收站）": history and page log
    bool downloads = true; // "下载全部记录": records not in progress
    bool cache = true; // "浏览器缓存的图片和文件": engine caches and the icon files
    bool addressBar = true; // "地址栏下拉全部列表": history
    bool cookies = false; // "Cookies和其他网站数据（建议不清理）"

    bool Any() const { return history || downloads || cache || addressBar || cookies; }
};

// Clears what the items name, in a fixed order, on the calling (worker) thread. Before
// each step, and between files, a set stop flag ends the run at once; steps already done
// stay done. The engines' stores are reached through the hooks, which the caller supplies
// (they run on the interface thread and return when the engine has the request).
class TClearTraces {
public:
    struct Hooks {
        std::function<void()> clearEngineCaches;
        std::function<void()> clearEngineCookies;
        std::function<void()> clearVisitedLinks;
    };

    TClearTraces(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, QString iconFolder, Hooks hooks);

    // False when stopped before the end.
    bool Run(const TClearItems& items, const std::atomic<bool>& stop);

    // Every file below the folder (the folders stay); files that cannot be removed are
    // passed over. False when stopped.
    static bool DeleteFilesBelow(const QString& folder, const std::atomic<bool>& stop);

private:
    THistory& m_history;
    TPageLog& m_pageLog;
    TDownloadQueue* m_downloads;
    QString m_iconFolder;
    Hooks m_hooks;
};
