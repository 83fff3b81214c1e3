/*
 * Runs the ticked clearing steps one after another and checks the stop flag, which another thread
 * may set, between them. Database steps go through the history, page log and download objects,
 * engine data through the hooks. The result tells only whether the run was stopped, not whether
 * each deletion worked.
 */
#include "history/ClearTraces.h"

#include "common/Files.h"
#include "download/DownloadQueue.h"
#include "history/History.h"
#include "history/PageLog.h"

#include <QFile>
#include <QStringList>

TClearTraces::TClearTraces(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, QString iconFolder,
                           Hooks hooks)
    : m_history(history)
    , m_pageLog(pageLog)
    , m_downloads(downloads)
    , m_iconFolder(std::move(iconFolder))
    , m_hooks(std::move(hooks))
{
}

bool TClearTraces::Run(const TClearItems& items, const std::atomic<bool>& stop)
{
    if (stop)
        return false;
    if (items.history) {
        m_history.ClearAll();
        m_pageLog.Clear();
        if (m_hooks.clearVisitedLinks)
            m_hooks.clearVisitedLinks();
    }
    if (stop)
        return false;
    // One statement that leaves rows of running downloads (state 2) alone.
    if (items.downloads && m_downloads)
        m_downloads->ClearInactive();
    if (stop)
        return false;
    if (items.cache) {
        if (m_hooks.clearEngineCaches)
            m_hooks.clearEngineCaches();
        if (stop || !DeleteFilesBelow(m_iconFolder, stop))
            return false;
    }
    if (stop)
        return false;
    // This tick alone empties the history table but leaves the page log and visited links; with
    // history ticked too, it simply clears again.
    if (items.addressBar)
        m_history.ClearAll();
    if (stop)
        return false;
    if (items.cookies && m_hooks.clearEngineCookies)
        m_hooks.clearEngineCookies();
    // A stop set during the last step still counts as stopped.
    return !stop;
}

bool TClearTraces::DeleteFilesBelow(const QString& folder, const std::atomic<bool>& stop)
{
    if (folder.isEmpty())
        return !stop;
    QStringList files;
    ListFiles(folder, QStringLiteral("*.*"), &files);
    for (const QString& file : files) {
        if (stop)
            return false;
        QFile::remove(file);
    }
    return !stop;
}
