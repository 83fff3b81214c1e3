#include "browser/chromium/ChromiumDownloads.h"

#include "browser/chromium/ChromiumPage.h"
#include "browser/chromium/ChromiumTabView.h"
#include "download/DownloadContext.h"

#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

#include <memory>

namespace {

// How long to wait for the engine to learn the size before handing over without it.
constexpr int SizeProbeTimeoutMs = 3000;

// A copy of the profile's cookies, kept from the store's notices: the store answers only
// through those, and a hand-over needs the cookies of its address at once.
class CookieMirror : public QNetworkCookieJar {
public:
    CookieMirror(QWebEngineCookieStore* store, QObject* parent)
        : QNetworkCookieJar(parent)
    {
        setObjectName(QStringLiteral("qbCookieMirror"));
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
        store->loadAllCookies();
    }

    QByteArray HeaderFor(const QUrl& url) const
    {
        QList<QByteArray> pairs;
        for (const QNetworkCookie& cookie : cookiesForUrl(url))
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        return pairs.join("; ");
    }
};

// The referrer a browser would send: the page's address without fragment or user name,
// and none from an encrypted page to a plain address.
QByteArray ReferrerFor(const QUrl& page, const QUrl& target)
{
    if (!page.isValid() || (page.scheme() != QLatin1String("http") && page.scheme() != QLatin1String("https")))
        return QByteArray();
    if (page.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))
        return QByteArray();
    if (page.adjusted(QUrl::RemoveFragment) == target.adjusted(QUrl::RemoveFragment))
        return QByteArray();
    return page.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// page is the requesting page as it was when the download was requested, guarded: the item
// keeps a plain pointer to it, which dangles once the page has gone.
void RememberContext(QWebEngineDownloadItem* item, const QPointer<QWebEnginePage>& page)
{
    const QUrl url = item->url();
    TDownloadContext context;
    QWebEngineProfile* profile = page ? page->profile() : qobject_cast<QWebEngineProfile*>(item->parent());
    if (profile) {
        if (auto* mirror = profile->findChild<CookieMirror*>(QStringLiteral("qbCookieMirror"), Qt::FindDirectChildrenOnly))
            context.Cookies = mirror->HeaderFor(url);
        context.UserAgent = profile->httpUserAgent().toUtf8();
    }
    if (page)
        context.Referrer = ReferrerFor(page->url(), url);
    RememberDownloadContext(QString::fromLatin1(url.toEncoded()), context);
}

void HandOver(QWebEngineDownloadItem* item, const QPointer<QWebEnginePage>& page, const QPointer<ChromiumTabView>& view,
              const QString& name, qint64 total)
{
    // Encoded, so that "%20" and the like reach the worker as the page wrote them.
    const QString address = QString::fromLatin1(item->url().toEncoded());
    RememberContext(item, page);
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
    // Set up before any page loads, so that no cookie notice is missed.
    new CookieMirror(profile->cookieStore(), profile);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadItem* item) {
        const QPointer<QWebEnginePage> requester = item->page();
        auto* page = qobject_cast<ChromiumPage*>(item->page());
        const QPointer<ChromiumTabView> view = page ? page->Owner() : nullptr;
        const QString name = item->suggestedFileName();
        if (item->totalBytes() >= 0 || !view) {
            HandOver(item, requester, view, name, item->totalBytes());
            return;
        }
        // The engine announces the size only once the transfer has begun: let it begin into
        // a scratch file, take the size from the first progress and cancel.
        auto handed = std::make_shared<bool>(false);
        auto finish = [item, requester, view, name, handed] {
            if (*handed)
                return;
            *handed = true;
            HandOver(item, requester, view, name, item->totalBytes());
        };
        item->setDownloadDirectory(QDir::tempPath());
        item->setDownloadFileName(QStringLiteral("qb-probe-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QObject::connect(item, &QWebEngineDownloadItem::downloadProgress, item, finish);
        QObject::connect(item, &QWebEngineDownloadItem::finished, item, finish);
        QTimer::singleShot(SizeProbeTimeoutMs, item, finish);
        item->accept();
    });
}
