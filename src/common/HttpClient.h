#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// Header lines of one response, in arrival order, names as sent.
using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What one request came to. Ok only for a 2xx answer received to its end.
struct THttpResult {
    bool Ok = false;
    long Status = 0; // status of the last response, 0 when none arrived
    bool Aborted = false;
    bool TimedOut = false;
    QString Error; // empty when Ok
    QString EffectiveUrl; // the address answered last, after redirects
    THttpHeaders Headers; // of the last response only
    QByteArray Body; // filled only when no body sink was set
    qint64 BodyBytes = 0; // bytes of the last response's body received

    // First header of that name, compared case-insensitively; empty when absent.
    QByteArray Header(const QByteArray& name) const;
    // Content-Length of the response, -1 when none was announced.
    qint64 ContentLength() const;
    QByteArray ContentDisposition() const { return Header("Content-Disposition"); }
    QByteArray ContentRange() const { return Header("Content-Range"); }
};

// The one HTTP/HTTPS client of the program, on libcurl. A client serves one request at a
// time on the calling thread; Abort may be called from any thread and breaks the request
// off at once. Certificates and host names are always verified; only an extra trusted CA
// can be added (SetExtraCaFile, or the environment variable QUORVANE_EXTRA_CA).
// Only http and https addresses are fetched.
class THttpClient {
public:
    // Receives the body in pieces as it arrives; false breaks the transfer off.
    using BodySink = std::function<bool(const char* data, size_t size)>;
    // Called once with status, headers and effective address of a 2xx answer, before its
    // first body byte (or at its end when it has no body); false breaks the transfer off.
    using ResponseHandler = std::function<bool(const THttpResult& head)>;
    // Body bytes received so far and the announced length (-1 when unknown), after every piece.
    using ProgressHandler = std::function<void(qint64 received, qint64 total)>;

    static constexpr int kDefaultConnectTimeoutMs = 30000;
    static constexpr int kDefaultReadTimeoutMs = 60000;
    static constexpr int kDefaultMaxRedirects = 10;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetFollowRedirects(bool follow, int maxRedirects = kDefaultMaxRedirects);
    void SetConnectTimeout(int ms);
    // Longest silence allowed once the request is sent; 0 waits for ever.
    void SetReadTimeout(int ms);
    // Longest time the whole request may take, a trickling answer included; 0: no limit.
    void SetTotalTimeout(int ms);
    void SetUserAgent(const QByteArray& agent);
    // Adds a request header; an existing header of that name is replaced.
    void SetHeader(const QByteArray& name, const QByteArray& value);
    // Asks for the body from this byte on: "Range: bytes=<offset>-". A negative offset
    // removes the header.
    void SetRangeFrom(qint64 offset);
    // A PEM file of certificates trusted in addition to the system's; empty: none.
    void SetExtraCaFile(const QString& path);
    void SetBodySink(BodySink sink);
    void SetResponseHandler(ResponseHandler handler);
    void SetProgressHandler(ProgressHandler handler);

    THttpResult Get(const QString& url);
    // application/x-www-form-urlencoded: every name and value UTF-8 percent-encoded.
    THttpResult PostForm(const QString& url, const QList<QPair<QString, QString>>& fields);
    THttpResult Post(const QString& url, const QByteArray& body, const QByteArray& contentType);

    // Thread-safe. Breaks off the running request and every later one of this client.
    void Abort();
    bool IsAborted() const { return m_aborted.load(); }

    static QByteArray EncodeForm(const QList<QPair<QString, QString>>& fields);

private:
    struct Transfer;
    THttpResult Perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType);
    void RunTransfer(Transfer& transfer, void* easy);

    bool m_followRedirects = true;
    int m_maxRedirects = kDefaultMaxRedirects;
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int m_readTimeoutMs = kDefaultReadTimeoutMs;
    int m_totalTimeoutMs = 0;
    QByteArray m_userAgent;
    THttpHeaders m_headers;
    QString m_extraCaFile;
    BodySink m_sink;
    ResponseHandler m_responseHandler;
    ProgressHandler m_progress;

    std::atomic<bool> m_aborted { false };
    std::mutex m_multiLock; // guards m_multi against Abort while a transfer ends
    void* m_multi = nullptr;
};

// The body of a plain GET (agent "KemGetIP", redirects followed) as UTF-8 text; empty on
// any failure, an HTTP error status included. Never throws.
QString HttpGetText(const QString& url);
