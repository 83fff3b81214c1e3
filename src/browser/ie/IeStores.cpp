#include "browser/ie/IeStores.h"

#include "browser/ie/IeNetwork.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QWebSettings>

namespace {

// QNetworkCookieJar keeps its whole list protected; a pointer to the member taken through
// a subclass reaches it on any jar without changing the jar's class.
class TJarAccess : public QNetworkCookieJar {
public:
    static void RemoveAll(QNetworkCookieJar* jar)
    {
        const auto set = &TJarAccess::setAllCookies;
        (jar->*set)(QList<QNetworkCookie>());
    }
};

class TIeStores : public TEngineStores {
public:
    QString Name() const override { return QStringLiteral("IE"); }

    void ClearCache() override
    {
        if (QAbstractNetworkCache* cache = IeNetworkAccessManager()->cache())
            cache->clear();
        QWebSettings::clearMemoryCaches();
    }

    void ClearCookies() override
    {
        // The jar writes what it holds to its file when the program ends: an empty list then.
        if (QNetworkCookieJar* jar = IeNetworkAccessManager()->cookieJar())
            TJarAccess::RemoveAll(jar);
    }

    // WebKit keeps visited links per page history; nothing process-wide to clear.
    void ClearVisitedLinks() override { }
};

} // namespace

std::unique_ptr<TEngineStores> CreateIeStores()
{
    return std::make_unique<TIeStores>();
}
