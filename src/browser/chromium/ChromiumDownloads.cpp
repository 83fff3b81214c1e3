#include "browser/chromium/ChromiumDownloads.h"

#include "browser/chromium/ChromiumPage.h"
#include "browser/chromium/ChromiumTabView.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

#include <memory>

namespace {

// How long to wait for the engine to learn the size before handing over without it.
constexpr int SizeProbeTimeoutMs = 3000;

void HandOver(QWebEngineDownloadItem* item, const QPointer<ChromiumTabView>& view, const QString& name, qint64 total)
{
    const QString address = item->url().toString();
    const QString probe = item->downloadDirectory() + "/" + item->downloadFileName();
    const bool accepted = item->state() != QWebEngineDownloadItem::DownloadRequested;
    item->cancel();
    if (accepted && item->isFinished())
        QFile::remove(probe);
    if (view)
        Q_EMIT view->DownloadRequested(address, name, total);
}

} // namespace

void RouteChromiumDownloads(QWebEngineProfile* profile)
{
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadItem* item) {
        auto* page = qobject_cast<ChromiumPage*>(item->page());
        const QPointer<ChromiumTabView> view = page ? page->Owner() : nullptr;
        const QString name = item->suggestedFileName();
        if (item->totalBytes() >= 0 || !view) {
            HandOver(item, view, name, item->totalBytes());
            return;
        }
        // The engine announces the size only once the transfer has begun: let it begin into
        // a scratch file, take the size from the first progress and cancel.
        auto handed = std::make_shared<bool>(false);
        auto finish = [item, view, name, handed] {
            if (*handed)
                return;
            *handed = true;
            HandOver(item, view, name, item->totalBytes());
        };
        item->setDownloadDirectory(QDir::tempPath());
        item->setDownloadFileName(QStringLiteral("qb-probe-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QObject::connect(item, &QWebEngineDownloadItem::downloadProgress, item, finish);
        QObject::connect(item, &QWebEngineDownloadItem::finished, item, finish);
        QTimer::singleShot(SizeProbeTimeoutMs, item, finish);
        item->accept();
    });
}
