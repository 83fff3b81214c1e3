#include "browser/ie/IeNetwork.h"

#include "browser/ie/IePage.h"
#include "browser/ie/IeTabView.h"
#include "common/Files.h"
#include "common/Paths.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QSslError>
#include <QWebFrame>

namespace {

// Persistent cookies survive the run in one file; session cookies do not.
class PersistentCookieJar : public QNetworkCookieJar {
public:
    PersistentCookieJar(const QString& path, QObject* parent)
        : QNetworkCookieJar(parent)
        , m_path(path)
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QList<QNetworkCookie> cookies;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                cookies += QNetworkCookie::parseCookies(line);
        }
        setAllCookies(cookies);
    }

    ~PersistentCookieJar() override
    {
        QByteArray lines;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QNetworkCookie& cookie : allCookies()) {
            if (!cookie.isSessionCookie() && cookie.expirationDate() > now)
                lines += cookie.toRawForm(QNetworkCookie::Full) + '\n';
        }
        WritePrivateFile(m_path, lines);
    }

private:
    QString m_path;
};

class IeNetworkAccess : public QNetworkAccessManager {
public:
    explicit IeNetworkAccess(QObject* parent)
        : QNetworkAccessManager(parent)
    {
        UseProgramFolder(AppDir);
        connect(this, &QNetworkAccessManager::authenticationRequired, this, &IeNetworkAccess::OnAuthentication);
        connect(this, &QNetworkAccessManager::sslErrors, this, &IeNetworkAccess::OnCertificateErrors);
    }

    // The cache and the cookies live under the program folder. It is fixed for a run of the
    // browser; a process that opens several program folders one after another (the tests)
    // moves them along, instead of writing into a folder that may be gone.
    void UseProgramFolder(const QString& appDir)
    {
        if (appDir == m_appDir)
            return;
        m_appDir = appDir;
        const QString folder = appDir + "cache/webkit/";
        MakePrivateFolder(appDir + "cache");
        MakePrivateFolder(folder);
        auto* cache = new QNetworkDiskCache(this);
        cache->setCacheDirectory(folder + "http");
        setCache(cache); // frees the previous one
        setCookieJar(new PersistentCookieJar(folder + "cookies.txt", this));
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkRequest changed(request);
        changed.setRawHeader("Accept-Language", "zh-CN");
        return QNetworkAccessManager::createRequest(op, changed, data);
    }

private:
    QString m_appDir;

    // The errors are not ignored, so the request fails; the page loses its secure badge.
    void OnCertificateErrors(QNetworkReply* reply, const QList<QSslError>&)
    {
        auto* frame = qobject_cast<QWebFrame*>(reply->request().originatingObject());
        auto* page = frame ? qobject_cast<IePage*>(frame->page()) : nullptr;
        if (page && page->Owner() && frame == page->mainFrame())
            page->Owner()->NoteCertificateError();
    }

    void OnAuthentication(QNetworkReply* reply, QAuthenticator* authenticator)
    {
        auto* frame = qobject_cast<QWebFrame*>(reply->request().originatingObject());
        auto* page = frame ? qobject_cast<IePage*>(frame->page()) : nullptr;
        if (page && page->Owner())
            Q_EMIT page->Owner()->AuthenticationRequired(reply->url(), authenticator->realm(), authenticator);
    }
};

} // namespace

QNetworkAccessManager* IeNetworkAccessManager()
{
    static QPointer<IeNetworkAccess> manager;
    if (!manager)
        manager = new IeNetworkAccess(QCoreApplication::instance());
    else
        manager->UseProgramFolder(AppDir);
    return manager;
}
