#include "app/ui/DownloadRequests.h"

#include "app/BrowserStores.h"
#include "app/ui/FinishSound.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/ui/MessageBox.h"
#include "download/DownloadQueue.h"
#include "download/SafeFileName.h"
#include "download/ui/ManageDownload.h"
#include "download/ui/NewDownloadFlow.h"
#include "storage/Config.h"
#include "storage/Db.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QToolButton>
#include <algorithm>

namespace {

const char* const kAlreadyQueued = "文件已经在下载任务中！";
constexpr size_t kMaxWaitingDownloads = 20;

// A modal dialog still open over the window runs its own event loop further down the stack,
// where its caller holds it, often as a local object. Left among the window's children it
// would be freed under that loop when the window goes; set apart and rejected, it ends as
// cancelled and its caller frees it.
void EndModalDialogs(QWidget* window)
{
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        if (!dialog->isVisible() || dialog->windowModality() == Qt::NonModal)
            continue;
        dialog->setParent(nullptr);
        dialog->reject();
    }
}

} // namespace

TDownloadRequests::TDownloadRequests(QWidget* window, TBrowserStores& stores)
    : QObject(window)
    , m_window(window)
    , m_stores(stores)
    , m_finishSound(new TFinishSound(this))
{
}

TDownloadRequests::~TDownloadRequests() = default;

TFormDownload* TDownloadRequests::Manager() const
{
    return m_downloadManager;
}

void TDownloadRequests::ShowManager()
{
    if (m_closing || !m_stores.Downloads())
        return;
    ShowDownloadManager(m_downloadManager, *m_stores.Downloads(), *m_stores.Config(),
                        [&auth = m_stores.DomainAuth()](const QString& url) { return static_cast<int>(auth.Lookup(url)); },
                        m_window);
}

void TDownloadRequests::Offered(const QString& address, const QString& suggestedName, qint64 totalBytes,
                                int sourceId, bool userAction)
{
    if (m_closing || !m_stores.Downloads())
        return;
    if (m_stores.Downloads()->DownloadExists(address)) {
        ShowMessageBox(QString::fromUtf8(kAlreadyQueued), 0, m_window);
        return;
    }
    // A page may not bury the user under dialogs (forty hidden frames, forty dialogs): on its
    // own, without the user acting on it, it gets one; and the queue has an end.
    if ((!userAction && m_downloadSourcesAsked.count(sourceId) > 0) || m_downloadSources.size() >= kMaxWaitingDownloads) {
        WriteLog(QStringLiteral("Download offer refused while others wait: ") + address);
        return;
    }
    m_downloadSources[address] = sourceId;
    if (!userAction)
        m_downloadSourcesAsked.insert(sourceId);
    auto request = std::make_unique<TDownloadInfo>();
    request->FileName = SafeFileName(suggestedName);
    request->Url = address;
    request->Position = 0;
    // The engines say -1 for a size they were not told.
    request->TotalSize = qMax<qint64>(0, totalBytes);
    request->State = StatePaused;
    // Through the window's messages, as every new download arrives.
    QCoreApplication::postEvent(m_window, new PayloadEvent<TDownloadInfo>(WM_NEW_DOWNLOAD, std::move(request)));
}

void TDownloadRequests::NewDownload(const TDownloadInfo& request)
{
    // Its page closed before the request came here: the offer went with it.
    if (m_droppedDownloads.erase(request.Url) > 0)
        return;
    // The dialog's own event loop delivers further requests while it is open: they wait for
    // it instead of opening a dialog over it.
    m_waitingDownloads.push_back(request);
    if (m_newDownloadOpen)
        return;
    m_newDownloadOpen = true;
    const QPointer<TDownloadRequests> alive(this);
    while (!m_waitingDownloads.empty() && !m_closing && m_stores.Downloads()) {
        const TDownloadInfo next = m_waitingDownloads.front();
        m_waitingDownloads.erase(m_waitingDownloads.begin());
        m_openDownload = next.Url;
        // A request that waited may have been accepted meanwhile; starting it again would
        // move its transfer to another file.
        if (m_stores.Downloads()->DownloadExists(next.Url))
            ShowMessageBox(QString::fromUtf8(kAlreadyQueued), 0, m_window);
        else
            RunNewDownloadFlow(m_window, *m_stores.Downloads(), *m_stores.Config(), next, m_downloadManager);
        // The window may have gone while the dialog was open.
        if (!alive)
            return;
        m_downloadSources.erase(next.Url);
    }
    m_waitingDownloads.clear();
    m_downloadSources.clear();
    m_newDownloadOpen = false;
}

void TDownloadRequests::ForgetSource(int sourceId)
{
    m_downloadSourcesAsked.erase(sourceId);
    for (auto it = m_downloadSources.begin(); it != m_downloadSources.end();) {
        if (it->second == sourceId) {
            const QString url = it->first;
            const size_t before = m_waitingDownloads.size();
            m_waitingDownloads.erase(std::remove_if(m_waitingDownloads.begin(), m_waitingDownloads.end(),
                                                    [&](const TDownloadInfo& waiting) { return waiting.Url == url; }),
                                     m_waitingDownloads.end());
            // Not waiting yet: its message is still on the way.
            if (before == m_waitingDownloads.size() && !(m_newDownloadOpen && m_openDownload == url))
                m_droppedDownloads.insert(url);
            it = m_downloadSources.erase(it);
        } else {
            ++it;
        }
    }
}

void TDownloadRequests::Finished()
{
    if (m_stores.Config() && m_stores.Config()->PlaySoundOnFinish && m_finishSound)
        m_finishSound->Play(m_stores.Paths().appDir + QStringLiteral("res/finished.wav"));
}

void TDownloadRequests::Release()
{
    m_closing = true;
    EndModalDialogs(m_window);
    // The manager empties the queue's callbacks when it goes, so it goes first. The queue
    // stops its workers and sets their rows back to paused.
    delete m_downloadManager.data();
    m_stores.SetDownloadNoticeTarget(nullptr);
}
