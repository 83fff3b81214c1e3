#pragma once

#include "download/DownloadInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <set>
#include <vector>

class QWidget;
class TBrowserStores;
class TFinishSound;
class TFormDownload;

// The files pages offer, on their way to the user: one new-download dialog at a time (the
// rest wait for it), a page that offers on its own gets one dialog, offers of a closed page
// are dropped. Also the download manager window and the sound of a finished download.
class TDownloadRequests : public QObject {
    Q_OBJECT
public:
    // window: the parent of the dialogs, where WM_NEW_DOWNLOAD is posted.
    TDownloadRequests(QWidget* window, TBrowserStores& stores);
    ~TDownloadRequests() override;

    // A page of either engine offered a file; sourceId is its view's identifier.
    void Offered(const QString& address, const QString& suggestedName, qint64 totalBytes, int sourceId,
                 bool userAction);
    // WM_NEW_DOWNLOAD.
    void NewDownload(const TDownloadInfo& request);
    // The page of that view went away.
    void ForgetSource(int sourceId);
    // WM_DOWNLOAD_FINISHED.
    void Finished();
    void ShowManager();
    TFormDownload* Manager() const;
    TFinishSound* FinishSound() const { return m_finishSound; }
    // The window is going: open dialogs end, the manager goes before the queue.
    void Release();

private:
    QWidget* m_window;
    TBrowserStores& m_stores;
    TFinishSound* m_finishSound;
    bool m_closing = false;
    QPointer<TFormDownload> m_downloadManager;
    // Requests that arrived while the new-download dialog was open wait here for it.
    std::vector<TDownloadInfo> m_waitingDownloads;
    // The page each waiting (or open) request came from, by address; 0 when unknown.
    std::map<QString, int> m_downloadSources;
    // Requests whose page closed before their message arrived; the one whose dialog is open.
    std::set<QString> m_droppedDownloads;
    // Pages that offered a file on their own already.
    std::set<int> m_downloadSourcesAsked;
    QString m_openDownload;
    bool m_newDownloadOpen = false;
};
