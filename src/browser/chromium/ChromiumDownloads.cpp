#include "browser/chromium/ChromiumDownloads.h"

#include "browser/chromium/ChromiumPage.h"
#include "browser/chromium/ChromiumTabView.h"

#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

void RouteChromiumDownloads(QWebEngineProfile* profile)
{
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadItem* item) {
        const QString address = item->url().toString();
        const QString name = item->suggestedFileName();
        const qint64 total = item->totalBytes();
        item->cancel();
        auto* page = qobject_cast<ChromiumPage*>(item->page());
        if (page && page->Owner())
            Q_EMIT page->Owner()->DownloadRequested(address, name, total);
    });
}
