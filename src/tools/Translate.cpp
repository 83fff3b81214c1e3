/*
 * Translates lines of text through an HTTP service, one request per line. TranslateLine builds the
 * request address, fetches it and takes the translation out of the JSON answer. TTranslateJob runs
 * this on a worker thread; job and worker share one client and one cancel flag, through which
 * Cancel reaches a request in progress.
 */
#include "tools/Translate.h"

#include "common/CommonThread.h"
#include "common/Endpoints.h"
#include "common/HttpClient.h"
#include "common/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <atomic>
#include <cstring>

QString InstallSettingsFile(const QString& appDir)
{
    return appDir + QStringLiteral("dat/install.ini");
}

QString ReadTranslateApiKey(const QString& appDir)
{
    const QSettings settings(InstallSettingsFile(appDir), QSettings::IniFormat);
    const QString key = settings.value(QStringLiteral("Translate/ApiKey")).toString().trimmed();
    if (key.isEmpty())
        WriteLog(QStringLiteral("The translation API key is missing from dat/install.ini"));
    return key;
}

QByteArray EncodeTranslateText(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Worst case: each byte becomes three characters.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Plain char may be signed; a byte above 127 would then give a negative index into hex.
        const auto c = static_cast<unsigned char>(ch);
        // strchr also finds the terminating zero, so without the c != 0 test a NUL byte would pass
        // unencoded.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c != 0 && std::strchr("*@._-$!'()", c))) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // "é" is the bytes C3 A9 in UTF-8 and becomes "%C3%A9".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QString TranslateRequestUrl(const QString& apiKey, const QString& line)
{
    return TranslateRoot() + QStringLiteral("openapi.do?keyfrom=TaldricBrowser&key=") + apiKey
        + QStringLiteral("&type=data&doctype=json&version=1.1&q=") + QString::fromLatin1(EncodeTranslateText(line));
}

QString TranslationFromAnswer(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue translation = document.object().value(QStringLiteral("translation"));
    // A missing key yields an undefined value, which fails isArray() like a wrong type does.
    if (!translation.isArray() || translation.toArray().isEmpty())
        return {};
    const QJsonValue first = translation.toArray().at(0);
    return first.isString() ? first.toString() : QString();
}

QString TranslateLine(THttpClient& client, const QString& apiKey, const QString& line)
{
    const THttpResult result = client.Get(TranslateRequestUrl(apiKey, line));
    if (!result.Ok)
        return {};
    return TranslationFromAnswer(result.Body);
}

// Owned jointly by the job and the worker's task, so the client outlasts whichever of them goes
// first.
struct TTranslateJob::Shared {
    THttpClient client;
    std::atomic<bool> cancelled { false };
};

TTranslateJob* TTranslateJob::Start(const QStringList& lines, const QString& apiKey, int readTimeoutMs)
{
    auto* job = new TTranslateJob;
    job->m_shared = std::make_shared<Shared>();
    std::shared_ptr<Shared> shared = job->m_shared;
    shared->client.SetFollowRedirects(false);
    shared->client.SetConnectTimeout(kConnectTimeoutMs);
    shared->client.SetReadTimeout(readTimeoutMs);

    auto* thread = new TCommonThread;
    thread->RepeatCount = 1;
    thread->Synchronized = false;
    thread->Interval = 0;
    // The worker only emits the job's signals; the job lives until the worker is gone, and
    // the queued connections drop what arrives for a receiver that no longer exists.
    thread->Task = [job, shared, lines, apiKey] {
        for (const QString& raw : lines) {
            if (shared->cancelled.load())
                return;
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const QString translation = TranslateLine(shared->client, apiKey, line);
            // Tested again because Cancel may come during the request; the empty result of the
            // aborted request would otherwise be reported as a failed line.
            if (shared->cancelled.load())
                return;
            Q_EMIT job->LineTranslated(translation);
        }
        if (!shared->cancelled.load())
            Q_EMIT job->Finished();
    };
    // Connected before the thread starts; if the thread ended and was destroyed first, the job
    // would never be deleted.
    connect(thread, &QObject::destroyed, job, &QObject::deleteLater);
    thread->Start();
    return job;
}

void TTranslateJob::Cancel()
{
    // The flag is set before the abort, so a worker woken by the abort already sees it and doesn't
    // begin the next line.
    m_shared->cancelled = true;
    m_shared->client.Abort();
}
