/*
 * Opens the data file and builds every store on that one database, then takes them down in the
 * reverse order. A file that cannot be opened does not stop start-up: the stores are built all the
 * same, and a text for the user is kept in m_dataProblem. The database belongs to the caller; it
 * is closed here but not destroyed.
 */
#include "app/BrowserStores.h"

#include "browser/DomainKernel.h"
#include "common/Files.h"
#include "common/Log.h"
#include "download/DownloadFolder.h"
#include "download/DownloadQueue.h"
#include "favorites/Favorites.h"
#include "history/History.h"
#include "history/HistoryRecorder.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"

#include <QDir>
#include <QStringList>

namespace {

// An unopened file or a missing table is reported before the read-only case, since then nothing
// can be read either. An empty result means no problem was found.
QString DataFileProblem(const TDb& db, const QString& path)
{
    static const QStringList tables { QStringLiteral("qb_config"), QStringLiteral("qb_fav"), QStringLiteral("qb_history"),
                                      QStringLiteral("qb_page_log"), QStringLiteral("qb_download"),
                                      QStringLiteral("qb_domain_kernel") };
    if (!db.IsOpen() || !db.HasTables(tables))
        return QStringLiteral("无法读取浏览器的数据文件：\n%1\n\n收藏、历史记录、下载任务和设置都不会被读取或保存。").arg(path);
    if (db.IsReadOnly())
        return QStringLiteral("浏览器的数据文件不能写入：\n%1\n\n本次的收藏、历史记录、下载任务和设置的更改都不会被保存。").arg(path);
    return QString();
}

} // namespace

TBrowserStores::TBrowserStores(TDb& db, TAppPaths paths)
    : m_db(db)
    , m_paths(std::move(paths))
{
    if (!m_paths.userDataDir.isEmpty())
        MakePrivateFolder(m_paths.userDataDir);
    QDir().mkpath(m_paths.appDir + QStringLiteral("dat"));
    const QString dataFile = m_paths.DataFile();
    if (!m_db.Open(dataFile))
        WriteLog(QStringLiteral("The database could not be opened: ") + dataFile);
    m_dataProblem = DataFileProblem(m_db, dataFile);
    m_config = std::make_unique<TConfig>(m_db);
    m_pageLog = std::make_unique<TPageLog>(m_db);
    ComputeDownloadDir();
    m_config->Load();
    m_domainKernel = std::make_unique<TDomainKernel>(m_db);
    m_history = std::make_unique<THistory>(m_db);
    // The recorder is built on *m_history, so the history must exist first and, in Close, go last.
    m_historyRecorder = std::make_unique<THistoryRecorder>(*m_history);
    m_favorites = std::make_unique<TFavorites>(m_db);
    m_downloads = std::make_unique<TDownloadQueue>(m_db, nullptr);
    // A browser that was killed never set its running rows back to paused; no row may claim
    // to be running before this run starts it.
    m_downloads->ResetActive();
}

TBrowserStores::~TBrowserStores()
{
    // After an explicit Close the pointers are already empty, and resetting them again does
    // nothing.
    Close();
}

void TBrowserStores::SetDownloadNoticeTarget(QObject* target)
{
    // After Close there is no queue, and the call is ignored.
    if (m_downloads)
        m_downloads->SetOwner(target);
}

void TBrowserStores::Close()
{
    // The queue stops its workers and sets their rows back to paused while the file is open.
    m_downloads.reset();
    m_favorites.reset();
    m_historyRecorder.reset();
    m_history.reset();
    m_domainKernel.reset();
    m_pageLog.reset();
    m_config.reset();
    // Comes last, because the stores were built on this database and the queue still writes to it
    // while stopping.
    m_db.Close();
}
