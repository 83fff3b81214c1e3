#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

class THttpClient;

// One request parameter of a service API call.
struct TParam {
    QString Name;
    QString Value;
};

// Carries the access token of the service. The program has no log-in, so normally none
// exists and every call fails before anything is sent.
struct TTokenHolder {
    QString AccessToken;
};

// The process-wide token holder, or none. Safe from any thread.
std::shared_ptr<const TTokenHolder> CurrentTokenHolder();
// Replaces (or with nullptr removes) the process-wide token holder.
void SetTokenHolder(std::shared_ptr<const TTokenHolder> holder);

// A failed call; the message is one of the fixed texts or the service's answer.
class TApiError : public std::runtime_error {
public:
    explicit TApiError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Client of the service site's JSON API: a form POST to
// base address + "api/index.php?s=/" + module + "/" + action, answered by a JSON object
// whose "code" "00000" means success. Calls block the calling thread, so windows run them
// through TApiCall; every call is bounded by a connect and a total time-out.
class TBaseApi {
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kTotalTimeoutMs = 30000;

    // baseAddress is the service root ending with "/"; token is the holder to use (none:
    // every Call fails with "No authentication").
    TBaseApi(QString baseAddress, std::shared_ptr<const TTokenHolder> token);
    virtual ~TBaseApi();
    TBaseApi(const TBaseApi&) = delete;
    TBaseApi& operator=(const TBaseApi&) = delete;

    const QString& BaseAddress() const { return m_baseAddress; }
    void SetTimeouts(int connectMs, int totalMs);

    // The answer body as text. Throws TApiError "Data request failed\r\n" + the transfer's
    // error when the exchange fails (no connection, HTTP error status, time-out).
    QString Request(const QString& module, const QString& action, const QList<TParam>& params);

    // Inserts "access_token" at the front of params, sends them and returns the answer's
    // "result" (undefined when absent). Throws TApiError: "No authentication" without a
    // token holder, the Request failure, or the whole answer text when the answer is not a
    // JSON object whose "code" is the text "00000".
    QJsonValue Call(const QString& module, const QString& action, QList<TParam>& params);

    // Breaks off the running request and every later one; safe from any thread.
    void Abort();
    bool IsAborted() const { return m_aborted.load(); }

private:
    QString m_baseAddress;
    std::shared_ptr<const TTokenHolder> m_token;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_totalTimeoutMs = kTotalTimeoutMs;

    std::mutex m_clientLock;
    THttpClient* m_client = nullptr; // the request running now
    std::atomic<bool> m_aborted { false };
};
