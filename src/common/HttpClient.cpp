/*
 * Performs HTTP requests with libcurl, blocking the calling thread until the answer is complete or
 * the request has failed. The public request methods meet in Perform, which turns the client's
 * settings into an easy handle, and RunTransfer then drives that handle in a polling loop. During
 * the loop the callbacks of a per-request Transfer collect status, headers and body and note why
 * they stopped; at its end these notes become one outcome. Settings and handlers are read without
 * a lock, so set them before the request. A client has room for one running transfer, and Abort is
 * the call meant to reach it from another thread.
 */
#include "common/HttpClient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

// Sleep limit of the transfer loop; Abort wakes it earlier.
constexpr int kPollSliceMs = 250;
constexpr long kReceiveBufferBytes = 256 * 1024;

// Global initialisation must not run twice at the same time; call_once makes clients created on
// several threads wait for a single run.
void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's CA option replaces the system's roots; to add one CA, the system bundle and
// the extra file are handed over together. Read once per extra file.
QByteArray CaBundleWith(const QString& extraFile)
{
    static std::mutex lock;
    static std::map<QString, QByteArray> cache;
    // The lock is held during the file reads too, so two threads asking for the same file cause
    // one read. A later change to the file on disk goes unnoticed while the program runs.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(extraFile);
    if (it != cache.end())
        return it->second;
    QByteArray bundle;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo) {
        QFile system(QString::fromLocal8Bit(info->cainfo));
        // The added line break keeps the last line of the system bundle apart from the first line
        // of the extra file.
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
    }
    QFile extra(extraFile);
    if (extra.open(QIODevice::ReadOnly))
        bundle += extra.readAll();
    cache[extraFile] = bundle;
    return bundle;
}

// -1 stands for an unknown length: "1234" gives 1234, while text, a negative number or one too
// large for qint64 gives -1.
qint64 ParseLength(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

} // namespace

QByteArray THttpResult::Header(const QByteArray& name) const
{
    const QByteArray wanted = name.toLower();
    // With repeated headers the first one counts.
    for (const auto& header : Headers) {
        if (header.first.toLower() == wanted)
            return header.second;
    }
    return QByteArray();
}

qint64 THttpResult::ContentLength() const
{
    const QByteArray value = Header("Content-Length");
    return value.isEmpty() ? -1 : ParseLength(value);
}

// Per-request state shared with the libcurl callbacks.
struct THttpClient::Transfer {
    THttpClient* client = nullptr;
    CURL* easy = nullptr;
    THttpResult result;
    // Belongs to the response being read at the moment, so it changes from hop to hop; 0 until a
    // status line has arrived.
    long status = 0;
    bool headDone = false;
    // This flag and the next two record why a callback stopped the transfer. libcurl reports the
    // same write error for all three, so RunTransfer needs them to name the cause.
    bool headRefused = false;
    bool httpError = false;
    bool sinkFailed = false;
    bool timedOut = false;
    // Switches the read time-out on. It is false while a connection is being made, when only the
    // connect and total limits apply.
    bool requestSent = false;
    // The last upload count seen, kept to tell real progress from a mere tick of the progress
    // callback.
    curl_off_t uploaded = 0;
    // libcurl fills this on errors; an empty text makes RunTransfer use the general message for
    // the code.
    char errorText[CURL_ERROR_SIZE] = {};
    Clock::time_point lastActivity = Clock::now();

    void Touch() { lastActivity = Clock::now(); }
    bool IsRedirectStatus() const { return status >= 300 && status < 400; }
    bool IsSuccessStatus() const { return status >= 200 && status < 300; }

    // Called before the first body byte of a successful response, or by RunTransfer at the end
    // when there was no body. headDone is set before the handler runs, so the handler is asked
    // only once per request. False means that the handler refused the response.
    bool DeliverHead()
    {
        headDone = true;
        // The address belongs to the easy handle and has to be copied before the handle is cleaned
        // up.
        char* effective = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            result.EffectiveUrl = QString::fromUtf8(effective);
        result.Status = status;
        if (client->m_responseHandler && !client->m_responseHandler(result)) {
            headRefused = true;
            return false;
        }
        return true;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        // Any return value other than the length of the line makes libcurl stop the transfer.
        if (self->client->m_aborted.load())
            return 0;
        self->Touch();
        const QByteArray line = QByteArray(data, static_cast<int>(length)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new response begins (a redirect or an interim answer came before it).
            const QList<QByteArray> parts = line.split(' ');
            // "HTTP/1.1 200 OK" gives 200. Clearing the headers leaves only those of the last
            // response in the result.
            self->status = parts.size() > 1 ? parts.at(1).toLong() : 0;
            self->result.Headers.clear();
        } else if (line.isEmpty()) {
            // The empty line closes a header block. OnRequestReady sets the flag again once the
            // next hop is connected.
            if (self->IsRedirectStatus() && self->client->m_followRedirects)
                self->requestSent = false; // the next hop connects under the connect time-out
        } else {
            const int colon = line.indexOf(':');
            if (colon > 0)
                self->result.Headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        return length;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        THttpClient* client = self->client;
        if (client->m_aborted.load())
            return CURL_WRITEFUNC_ERROR;
        self->Touch();
        // Claiming the bytes as consumed lets libcurl go on to the next hop. With redirects
        // switched off, the transfer ends normally and RunTransfer reports the status as an error.
        if (self->IsRedirectStatus())
            return length; // the body of a redirect is not the answer
        if (!self->IsSuccessStatus()) {
            // The body of an error answer is not read; the flag makes RunTransfer report the
            // status instead of a write error.
            self->httpError = true;
            return CURL_WRITEFUNC_ERROR;
        }
        // The handler sees the head before the sink gets its first byte, so it can still refuse,
        // or prepare the place where the body goes.
        if (!self->headDone && !self->DeliverHead())
            return CURL_WRITEFUNC_ERROR;
        // With a sink, Body stays empty; BodyBytes counts in both cases, and only pieces that were
        // accepted.
        if (client->m_sink) {
            if (!client->m_sink(data, length)) {
                self->sinkFailed = true;
                return CURL_WRITEFUNC_ERROR;
            }
        } else {
            self->result.Body.append(data, static_cast<int>(length));
        }
        self->result.BodyBytes += static_cast<qint64>(length);
        // The total passed on is -1 when the server sent no usable length.
        if (client->m_progress)
            client->m_progress(self->result.BodyBytes, self->result.ContentLength());
        return length;
    }

    // libcurl calls this at intervals even when nothing moves. Touching the clock only for a
    // changed upload count is therefore essential: otherwise the read time-out would never expire.
    // Received data touches it in OnHeader and OnWrite.
    static int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<Transfer*>(user);
        if (self->client->m_aborted.load())
            return 1;
        if (uploaded != self->uploaded) {
            self->uploaded = uploaded;
            self->Touch();
        }
        return 0;
    }

    // libcurl calls this when the connection stands and the request is about to be sent. From here
    // on silence counts against the read time-out, starting at zero.
    static int OnRequestReady(void* user, char*, char*, int, int)
    {
        auto* self = static_cast<Transfer*>(user);
        self->requestSent = true;
        self->Touch();
        return CURL_PREREQFUNC_OK;
    }
};

// Without the variable the path is empty, and Perform then leaves libcurl's own roots in force.
THttpClient::THttpClient()
    : m_extraCaFile(qEnvironmentVariable("QUORVANE_EXTRA_CA"))
{
    EnsureCurlInitialised();
}

THttpClient::~THttpClient() = default;

void THttpClient::SetFollowRedirects(bool follow, int maxRedirects)
{
    m_followRedirects = follow;
    m_maxRedirects = maxRedirects;
}

void THttpClient::SetConnectTimeout(int ms)
{
    m_connectTimeoutMs = ms;
}

// Limits the silence between two signs of activity, not the whole request, so a slow but steady
// download may take longer. Zero or less switches it off.
void THttpClient::SetReadTimeout(int ms)
{
    m_readTimeoutMs = ms;
}

// Zero or less means no limit, since Perform raises negative values to 0.
void THttpClient::SetTotalTimeout(int ms)
{
    m_totalTimeoutMs = ms;
}

void THttpClient::SetUserAgent(const QByteArray& agent)
{
    m_userAgent = agent;
}

void THttpClient::SetHeader(const QByteArray& name, const QByteArray& value)
{
    // Replacing an existing entry, whatever its case, keeps a name from being sent twice. Headers
    // stay set for later requests of the same client.
    const QByteArray wanted = name.toLower();
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (it->first.toLower() == wanted) {
            it->second = value;
            return;
        }
    }
    m_headers.append({ name, value });
}

void THttpClient::SetRangeFrom(qint64 offset)
{
    // An offset of 1000 sends "bytes=1000-", and 0 still sends "bytes=0-"; a negative offset takes
    // the header away again.
    if (offset >= 0) {
        SetHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
        return;
    }
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = m_headers.size() - 1; i >= 0; --i) {
        if (m_headers.at(i).first.toLower() == "range")
            m_headers.removeAt(i);
    }
}

void THttpClient::SetExtraCaFile(const QString& path)
{
    m_extraCaFile = path;
}

void THttpClient::SetBodySink(BodySink sink)
{
    m_sink = std::move(sink);
}

void THttpClient::SetResponseHandler(ResponseHandler handler)
{
    m_responseHandler = std::move(handler);
}

void THttpClient::SetProgressHandler(ProgressHandler handler)
{
    m_progress = std::move(handler);
}

QByteArray THttpClient::EncodeForm(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& field : fields) {
        if (!body.isEmpty())
            body += '&';
        // Encoding each part keeps "&" and "=" inside a text apart from the separators: the fields
        // a = "1 2" and b = "x&y" give a=1%202&b=x%26y.
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

THttpResult THttpClient::Get(const QString& url)
{
    // The null pointer is what makes this a GET; a pointer to an empty body would still be a POST.
    return Perform(url, nullptr, QByteArray());
}

THttpResult THttpClient::PostForm(const QString& url, const QList<QPair<QString, QString>>& fields)
{
    const QByteArray body = EncodeForm(fields);
    return Perform(url, &body, "application/x-www-form-urlencoded");
}

THttpResult THttpClient::Post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    return Perform(url, &body, contentType);
}

void THttpClient::Abort()
{
    // The flag is set before the wake-up, so the loop finds it when the poll returns. The lock
    // keeps the handle alive during the call, because RunTransfer clears m_multi under the same
    // lock before destroying it.
    m_aborted.store(true);
    std::lock_guard<std::mutex> guard(m_multiLock);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

THttpResult THttpClient::Perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType)
{
    Transfer transfer;
    transfer.client = this;
    // An abort that came before the request ends it here without touching the network. The flag is
    // not cleared, so it holds for following calls as well.
    if (m_aborted.load()) {
        transfer.result.Aborted = true;
        transfer.result.Error = QStringLiteral("aborted");
        return transfer.result;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        transfer.result.Error = QStringLiteral("cannot create a transfer");
        return transfer.result;
    }
    transfer.easy = easy;

    const QByteArray address = url.toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two protocols, so a server cannot send the client on to a
    // file: address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which does not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Fewer, larger pieces: a download writes each piece to its file with one call.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(m_maxRedirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(m_totalTimeoutMs, 0)));
    // Verification is never switched off; these state it against any changed default.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    QByteArray caBundle;
    if (!m_extraCaFile.isEmpty()) {
        caBundle = CaBundleWith(m_extraCaFile);
        // With the copy flag libcurl keeps its own bytes and does not depend on caBundle.
        curl_blob blob { caBundle.data(), static_cast<size_t>(caBundle.size()), CURL_BLOB_COPY };
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, m_userAgent.constData());

    // libcurl does not copy this list, so it may be freed only after RunTransfer has returned.
    curl_slist* headers = nullptr;
    for (const auto& header : m_headers)
        headers = curl_slist_append(headers, (header.first + ": " + header.second).constData());
    if (postBody) {
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
        // A header name without a value removes the header. libcurl would otherwise announce
        // larger bodies with "Expect: 100-continue" and wait for the server's consent.
        headers = curl_slist_append(headers, "Expect:");
        // The size has to be set before the body: libcurl copies that many bytes, and without it
        // would stop at the first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody->constData());
    }
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    // libcurl keeps pointers into the local transfer object from here on. They stay valid because
    // the easy handle is cleaned up before this method returns.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Progress reports are off by default, and OnTransferInfo would not be called without this.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnTransferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnRequestReady);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);

    RunTransfer(transfer, easy);

    THttpResult& result = transfer.result;
    // Set again here because DeliverHead, which also fills it, does not run for redirects and
    // error answers.
    result.Status = transfer.status;
    if (result.EffectiveUrl.isEmpty()) {
        char* effective = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            result.EffectiveUrl = QString::fromUtf8(effective);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return result;
}

void THttpClient::RunTransfer(Transfer& transfer, void* handle)
{
    CURL* easy = static_cast<CURL*>(handle);
    CURLM* multi = curl_multi_init();
    THttpResult& result = transfer.result;
    if (!multi) {
        result.Error = QStringLiteral("cannot create a transfer");
        return;
    }
    curl_multi_add_handle(multi, easy);
    {
        // From here Abort can wake the loop; one that came earlier is caught by the loop
        // condition.
        std::lock_guard<std::mutex> guard(m_multiLock);
        m_multi = multi;
    }

    CURLcode code = CURLE_OK;
    bool done = false;
    while (!m_aborted.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            done = true;
            break;
        }
        int pending = 0;
        // The queue is emptied, but only one easy handle was added, so a finished message can only
        // be about this request.
        while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        int waitMs = kPollSliceMs;
        // The sleep is cut to what is left of the time-out: with a limit of 30000 ms and 29900 ms
        // of silence it is 100 ms instead of 250.
        if (transfer.requestSent && m_readTimeoutMs > 0) {
            const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastActivity).count();
            if (silent >= m_readTimeoutMs) {
                transfer.timedOut = true;
                break;
            }
            waitMs = std::min<int>(waitMs, static_cast<int>(m_readTimeoutMs - silent));
        }
        curl_multi_poll(multi, nullptr, 0, std::max(waitMs, 1), nullptr);
    }

    {
        // Must come before the cleanup below, so that Abort cannot wake a handle that no longer
        // exists.
        std::lock_guard<std::mutex> guard(m_multiLock);
        m_multi = nullptr;
    }
    // The easy handle has to leave the multi handle before either is destroyed; Perform cleans up
    // the easy one.
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);

    // The order of the tests decides the message. Abort comes first because the callbacks answer
    // it with an error code of their own, and the recorded reasons come before libcurl's general
    // text. An abort that arrives just after completion still counts as one.
    if (m_aborted.load()) {
        result.Aborted = true;
        result.Error = QStringLiteral("aborted");
    } else if (transfer.timedOut || code == CURLE_OPERATION_TIMEDOUT) {
        result.TimedOut = true;
        result.Error = QStringLiteral("timed out");
    } else if (transfer.httpError) {
        result.Error = QStringLiteral("HTTP %1").arg(transfer.status);
    } else if (transfer.headRefused) {
        result.Error = QStringLiteral("response refused");
    } else if (transfer.sinkFailed) {
        result.Error = QStringLiteral("body not stored");
    } else if (!done || code != CURLE_OK) {
        result.Error = QString::fromUtf8(transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code));
    } else if (!transfer.IsSuccessStatus()) {
        // Reached by answers that ended without a callback stopping them, such as a 404 without a
        // body or a redirect that is not followed.
        result.Error = QStringLiteral("HTTP %1").arg(transfer.status);
    } else if (!transfer.headDone && !transfer.DeliverHead()) {
        // A success without a body, such as a 204, has not been shown to the handler yet; the test
        // above does that now, and it may still refuse.
        result.Error = QStringLiteral("response refused");
    } else {
        result.Ok = true;
    }
}

QString HttpGetText(const QString& url)
{
    // Failures and exceptions both end as an empty text, which the caller cannot tell from an
    // empty answer.
    try {
        THttpClient client;
        client.SetUserAgent("KemGetIP");
        const THttpResult result = client.Get(url);
        return result.Ok ? QString::fromUtf8(result.Body) : QString();
    } catch (...) {
        return QString();
    }
}
