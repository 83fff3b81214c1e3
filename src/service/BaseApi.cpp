/*
 * Sends form requests to the service and unwraps its JSON answers. Call adds the token, lets
 * Request do the transfer and accepts only an answer marked as success. Request publishes its
 * local client in m_client, where Abort can reach it from another thread; m_aborted carries the
 * abort over to later requests. The process-wide token holder has a lock of its own.
 */
#include "service/BaseApi.h"

#include "common/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::mutex g_tokenLock;
std::shared_ptr<const TTokenHolder> g_token;

} // namespace

std::shared_ptr<const TTokenHolder> CurrentTokenHolder()
{
    // The returned copy shares ownership, so a holder replaced later stays alive for those still
    // using it.
    std::lock_guard<std::mutex> guard(g_tokenLock);
    return g_token;
}

void SetTokenHolder(std::shared_ptr<const TTokenHolder> holder)
{
    std::lock_guard<std::mutex> guard(g_tokenLock);
    g_token = std::move(holder);
}

TBaseApi::TBaseApi(QString baseAddress, std::shared_ptr<const TTokenHolder> token)
    : m_baseAddress(std::move(baseAddress))
    , m_token(std::move(token))
{
}

TBaseApi::~TBaseApi() = default;

void TBaseApi::SetTimeouts(int connectMs, int totalMs)
{
    m_connectTimeoutMs = connectMs;
    m_totalTimeoutMs = totalMs;
}

// m_client has room for one client, so an object must not run two requests at the same time.
QString TBaseApi::Request(const QString& module, const QString& action, const QList<TParam>& params)
{
    const QString address = m_baseAddress + QStringLiteral("api/index.php?s=/") + module + QLatin1Char('/') + action;
    QList<QPair<QString, QString>> fields;
    for (const TParam& param : params)
        fields.append({ param.Name, param.Value });

    // A fresh client per request: nothing is kept between calls.
    THttpClient client;
    client.SetConnectTimeout(m_connectTimeoutMs);
    client.SetReadTimeout(m_totalTimeoutMs);
    client.SetTotalTimeout(m_totalTimeoutMs);
    {
        // Checking the flag and publishing the client form one step under the lock. An abort
        // either came before and is seen here, or comes after and finds m_client; between two
        // separate steps it could be missed.
        std::lock_guard<std::mutex> guard(m_clientLock);
        if (m_aborted.load())
            client.Abort();
        m_client = &client;
    }
    const THttpResult result = client.PostForm(address, fields);
    {
        // The client dies with this function, so its pointer is withdrawn under the lock before
        // Abort could follow it.
        std::lock_guard<std::mutex> guard(m_clientLock);
        m_client = nullptr;
    }
    if (!result.Ok)
        throw TApiError(QStringLiteral("Data request failed\r\n") + result.Error);
    return QString::fromUtf8(result.Body);
}

QJsonValue TBaseApi::Call(const QString& module, const QString& action, QList<TParam>& params)
{
    if (!m_token)
        throw TApiError(QStringLiteral("No authentication"));
    params.insert(0, TParam { QStringLiteral("access_token"), m_token->AccessToken });
    const QString answer = Request(module, action, params);

    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw TApiError(answer);
    const QJsonObject object = document.object();
    // Only the text "00000" is success; the number 0 is not.
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!code.isString() || code.toString() != QStringLiteral("00000"))
        throw TApiError(answer);
    return object.value(QStringLiteral("result"));
}

void TBaseApi::Abort()
{
    std::lock_guard<std::mutex> guard(m_clientLock);
    m_aborted.store(true);
    if (m_client)
        m_client->Abort();
}
