/*
 * Fetches a small manifest on a worker thread, decides whether it offers another version and can
 * launch the updater. Start creates the client and the thread; Run collects the body within a size
 * limit and has ReadUpdateManifest judge it. Deliver then runs on the object's own thread, joins
 * the worker, and emits Offered if there is an offer and Finished in either case. Failures of the
 * check reach only the log.
 */
#include "service/UpdateCheck.h"

#include "common/HttpClient.h"
#include "common/Log.h"
#include "common/Product.h"
#include "service/JsonText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMetaObject>
#include <QProcess>

namespace {

// A JSON value as text, the way the manifest's members are read.
QString AsText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    // Uses the shortest digits that read back to the same number, so a version given as the number
    // 1.50 becomes "1.5".
    case QJsonValue::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and absent members become an empty text, which the reader of the manifest treats as
    // missing.
    default: return QString();
    }
}

} // namespace

QString UpdaterParameters(const QString& exeName)
{
    const QString json = CompactSortedJsonObject(
        { { QStringLiteral("ExeName"), exeName }, { QStringLiteral("FileName"), QStringLiteral("update.rar") } });
    // Base64 is pure ASCII, so Latin-1 loses nothing, and the result is one argument without
    // spaces or quotes.
    return QString::fromLatin1(json.toUtf8().toBase64());
}

std::optional<TUpdateOffer> ReadUpdateManifest(const QByteArray& body, const QString& exeName, QString* why)
{
    auto refuse = [why](const QString& reason) -> std::optional<TUpdateOffer> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QByteArray text = body;
    // A leading UTF-8 byte order mark is three bytes long and not part of the JSON text.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("the update manifest is not a JSON object"));
    const QJsonObject manifest = document.object();

    const QString version = AsText(manifest.value(QStringLiteral("Version"))).trimmed();
    if (version.isEmpty())
        return refuse(QStringLiteral("the update manifest names no version"));
    // Being up to date is no failure: the empty reason tells Run to log nothing. Only equality is
    // tested, so any differing version text leads to an offer.
    if (version == QString::fromUtf8(ProductVersion))
        return refuse(QString());

    TUpdateOffer offer;
    offer.Message = AsText(manifest.value(QStringLiteral("Info"))).trimmed();
    if (offer.Message.isEmpty())
        offer.Message = QString::fromUtf8(kDefaultUpdateMessage);
    offer.Parameters = UpdaterParameters(exeName);
    return offer;
}

QString OwnExecutableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

TUpdateCheck::TUpdateCheck(QObject* parent)
    : QObject(parent)
{
}

TUpdateCheck::~TUpdateCheck()
{
    if (m_worker.joinable()) {
        // Start creates the client before the thread, so a joinable worker implies a client. The
        // abort keeps the join from waiting for the time-out.
        m_client->Abort();
        m_worker.join();
    }
}

void TUpdateCheck::SetTimeouts(int connectMs, int totalMs)
{
    m_connectTimeoutMs = connectMs;
    m_totalTimeoutMs = totalMs;
}

void TUpdateCheck::Start(const QString& updateRoot, const QString& exeName)
{
    // The worker stays joinable until Deliver has joined it, so m_client is not replaced while Run
    // may still use it.
    if (m_worker.joinable())
        return;
    m_client = std::make_unique<THttpClient>();
    m_client->SetFollowRedirects(false);
    m_client->SetConnectTimeout(m_connectTimeoutMs);
    m_client->SetReadTimeout(m_totalTimeoutMs);
    m_client->SetTotalTimeout(m_totalTimeoutMs);
    // The name is appended directly, so updateRoot must end with a slash.
    const QString url = updateRoot + QStringLiteral("ver.html");
    m_worker = std::thread([this, url, exeName] { Run(url, exeName); });
}

void TUpdateCheck::Run(const QString& url, const QString& exeName)
{
    QByteArray body;
    bool tooLarge = false;
    // A declared length above the limit is refused before the body is read. The sink below counts
    // the bytes that really arrive, which covers a length that is absent or wrong.
    m_client->SetResponseHandler([&tooLarge](const THttpResult& head) {
        tooLarge = head.ContentLength() > kMaxManifestBytes;
        return !tooLarge;
    });
    m_client->SetBodySink([&](const char* data, size_t size) {
        // Tested before appending, so body never exceeds the limit; a manifest of exactly that
        // size is still accepted.
        if (body.size() + static_cast<qint64>(size) > kMaxManifestBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, static_cast<int>(size));
        return true;
    });
    const THttpResult result = m_client->Get(url);

    std::optional<TUpdateOffer> offer;
    // The order picks the message: an abort is silent, and the size is tested before Ok so that a
    // refusal is logged with its own reason.
    if (result.Aborted) {
        // The window went away; nobody waits for an answer.
    } else if (tooLarge) {
        WriteLog(QStringLiteral("Update check: the manifest is larger than %1 bytes, refused").arg(kMaxManifestBytes));
    } else if (!result.Ok) {
        WriteLog(QStringLiteral("Update check failed: %1").arg(result.Error));
    } else {
        QString why;
        offer = ReadUpdateManifest(body, exeName, &why);
        if (!why.isEmpty())
            WriteLog(QStringLiteral("Update check: %1").arg(why));
    }
    // Posted after failures as well, so the thread gets joined and Finished is emitted.
    QMetaObject::invokeMethod(this, [this, offer] { Deliver(offer); }, Qt::QueuedConnection);
}

void TUpdateCheck::Deliver(const std::optional<TUpdateOffer>& offer)
{
    // With the worker joined before the signals, a receiver may call Start again.
    if (m_worker.joinable())
        m_worker.join();
    if (offer)
        Q_EMIT Offered(offer->Message, offer->Parameters);
    Q_EMIT Finished();
}

bool StartUpdater(const QString& programFolder, const QString& parameters)
{
    // programFolder must end with a separator: "/opt/app/" gives "/opt/app/Update".
    const QString program = programFolder + QStringLiteral("Update");
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()) {
        WriteLog(QStringLiteral("Updater not started: %1 is missing").arg(program));
        return false;
    }
    // Detached, the updater goes on running after this program ends. True means only that it was
    // started, not that it succeeded.
    if (!QProcess::startDetached(program, { parameters }, programFolder)) {
        WriteLog(QStringLiteral("Updater not started: %1 cannot be run").arg(program));
        return false;
    }
    return true;
}
