/*
 * Drives THttpClient against a local TestServer whose routes produce one situation each: ranges,
 * redirects, stalls, slow bodies, TLS, forms and error statuses. A test registers its routes,
 * starts the server, sets up a client and examines the THttpResult that Get or PostForm returns.
 * Route handlers run on server threads, so what they record is written under a mutex and read
 * after the request has returned. Several tests count calls of the body sink, because a sink must
 * not receive bytes of a response that the client reports as failed before its body.
 */
#include "common/HttpClient.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot distort the measured limits.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::string kDigits = "0123456789";

TEST(HttpClientTest, RangeRequestSendsExactHeaderAndGetsTheTail)
{
    TestServer server;
    std::mutex lock;
    std::string seenRange;
    server.Routes().Get("/file", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> guard(lock);
        seenRange = request.get_header_value("Range");
        // The handler supplies the full body; httplib cuts out the requested range and answers
        // 206.
        response.set_content(kDigits, "application/octet-stream");
    });
    server.Start();

    struct Case {
        qint64 offset;
        std::string range;
        QByteArray body;
    };
    // Offset 4 of the ten digits leaves bytes 4 to 9, hence "456789" and "bytes 4-9/10". Offset 0
    // covers the whole file but must still send the header, which is why 206 is expected there
    // too.
    for (const Case& c : { Case { 4, "bytes=4-", "456789" }, Case { 0, "bytes=0-", "0123456789" } }) {
        THttpClient client;
        client.SetRangeFrom(c.offset);
        const THttpResult result = client.Get(server.Url("/file"));
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(206, result.Status);
        EXPECT_EQ(c.body, result.Body);
        EXPECT_EQ(c.range, seenRange);
        EXPECT_EQ("bytes " + QByteArray::number(c.offset) + "-9/10", result.ContentRange());
    }
}

TEST(HttpClientTest, RedirectsAreFollowedOrReported)
{
    TestServer server;
    server.Routes().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/final");
        response.set_content("redirect body", "text/plain");
    });
    server.Routes().Get("/final", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("final body", "text/plain");
    });
    server.Routes().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    server.Start();

    THttpClient follow;
    const THttpResult followed = follow.Get(server.Url("/moved"));
    ASSERT_TRUE(followed.Ok) << followed.Error.toStdString();
    EXPECT_EQ(200, followed.Status);
    EXPECT_EQ("final body", followed.Body);
    EXPECT_EQ(server.Url("/final"), followed.EffectiveUrl);

    // With following switched off, the redirect itself is the result: status 302 and its Location
    // header, but Ok is false and its body does not reach the sink.
    THttpClient stay;
    stay.SetFollowRedirects(false);
    int sinkCalls = 0;
    // Counts the call and returns true in one expression, so the sink itself does not stop the
    // transfer.
    stay.SetBodySink([&](const char*, size_t) { return ++sinkCalls > 0; });
    const THttpResult reported = stay.Get(server.Url("/moved"));
    EXPECT_FALSE(reported.Ok);
    EXPECT_EQ(302, reported.Status);
    EXPECT_EQ("/final", reported.Header("location"));
    EXPECT_EQ(0, sinkCalls);

    THttpClient looping;
    // The route redirects to itself, so the limit of 5 is what ends the request.
    looping.SetFollowRedirects(true, 5);
    const THttpResult loop = looping.Get(server.Url("/loop"));
    EXPECT_FALSE(loop.Ok);
    EXPECT_FALSE(loop.Error.isEmpty());
}

TEST(HttpClientTest, StalledServerTimesOut)
{
    TestServer server;
    // This route stalls before it sends a response; the next one stalls in the middle of a body.
    server.Routes().Get("/silent", [&](const httplib::Request&, httplib::Response& response) {
        server.Pause(10000);
        response.set_content("late", "text/plain");
    });
    server.Routes().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
        // Announces 2000 bytes, sends 1000 on the first call and then stalls, so the client is
        // left waiting for the second half.
        response.set_content_provider(2000, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write(std::string(1000, 'x').data(), 1000);
            server.Pause(10000);
            return false;
        });
    });
    server.Start();

    for (const char* path : { "/silent", "/stalls" }) {
        THttpClient client;
        client.SetReadTimeout(400);
        const auto start = Clock::now();
        const THttpResult result = client.Get(server.Url(path));
        EXPECT_FALSE(result.Ok) << path;
        EXPECT_TRUE(result.TimedOut) << path << ": " << result.Error.toStdString();
        // The limit lies well above the 400 ms timeout and well below the server's 10 second
        // pause, so passing means that the client gave up by itself.
        EXPECT_LT(SecondsSince(start), 3.0) << path;
    }
}

TEST(HttpClientTest, AbortFromAnotherThreadBreaksOffAtOnce)
{
    TestServer server;
    server.Routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        // At 100 bytes per 50 ms the full body would take over eight minutes, so a quick return
        // can only come from the abort.
        response.set_content_provider(1000000, "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
            if (!server.Pause(50))
                return false;
            return sink.write(std::string(100, 'y').data(), 100);
        });
    });
    server.Start();

    THttpClient client;
    // Set by the sink on the first body bytes and polled by the other thread, so that the abort
    // hits a transfer in progress.
    std::atomic<bool> receiving { false };
    client.SetBodySink([&](const char*, size_t) {
        receiving = true;
        return true;
    });
    std::atomic<double> abortedAt { 0 };
    const auto start = Clock::now();
    std::thread stopper([&] {
        while (!receiving)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Taken before Abort, so the half second allowed below includes the time the call itself
        // needs.
        abortedAt = SecondsSince(start);
        client.Abort();
    });
    const THttpResult result = client.Get(server.Url("/slow"));
    const double returnedAt = SecondsSince(start);
    // Joined before the checks, since a failed ASSERT or a return with a joinable std::thread
    // would end the program.
    stopper.join();
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Aborted);
    EXPECT_GT(result.BodyBytes, 0);
    EXPECT_LT(returnedAt - abortedAt, 0.5);

    // An aborted client stays aborted.
    EXPECT_TRUE(client.Get(server.Url("/slow")).Aborted);
}

// One combination of trusted CA and server certificate, with the expected outcome. The name
// doubles as the test name, so it has to be alphanumeric.
struct TlsCase {
    const char* name;
    bool useCa;
    bool caFromEnvironment;
    bool otherHostCert;
    bool accepted;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const TlsCase& c, std::ostream* out)
{
    *out << c.name;
}

class HttpClientTlsTest : public ::testing::TestWithParam<TlsCase> {
};

TEST_P(HttpClientTlsTest, CertificateAndHostAreVerified)
{
    const TlsCase& c = GetParam();
    // The certificate for other.test comes from the same test CA, so in that case the host name is
    // the sole reason to refuse it.
    const TestCert cert = c.otherHostCert ? TestCa::Instance().Issue("other.test", "DNS:other.test")
                                          : TestCa::Instance().ServerCert();
    TestServer server(cert);
    server.Routes().Get("/secret", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("over tls", "text/plain");
    });
    server.Start();

    if (c.caFromEnvironment)
        qputenv("QUORVANE_EXTRA_CA", TestCa::Instance().CaFile().toUtf8());
    THttpClient client;
    // Removed before the request is made: the client has to pick up the variable in its
    // constructor, and later tests must not inherit it.
    qunsetenv("QUORVANE_EXTRA_CA");
    if (c.useCa && !c.caFromEnvironment)
        client.SetExtraCaFile(TestCa::Instance().CaFile());
    int sinkCalls = 0;
    client.SetBodySink([&](const char*, size_t) { return ++sinkCalls > 0; });
    const THttpResult result = client.Get(server.Url("/secret"));
    EXPECT_EQ(c.accepted, result.Ok) << result.Error.toStdString();
    EXPECT_EQ(c.accepted, sinkCalls > 0);
    if (!c.accepted) {
        // Status 0 means that no HTTP response was received, as the connection failed during the
        // TLS handshake.
        EXPECT_EQ(0, result.Status);
    }
}

// The two refused cases fail for different reasons: NoTestCa has the right host but an unknown
// issuer, WrongHostName a known issuer but the wrong host.
INSTANTIATE_TEST_SUITE_P(Tls, HttpClientTlsTest,
    ::testing::Values(TlsCase { "TestCaSet", true, false, false, true },
        TlsCase { "TestCaFromEnvironment", true, true, false, true },
        TlsCase { "NoTestCa", false, false, false, false },
        TlsCase { "WrongHostName", true, false, true, false }),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

TEST(HttpClientTest, FormPostEncodesChineseText)
{
    TestServer server;
    std::mutex lock;
    std::string body, contentType, word, name;
    server.Routes().Post("/api", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> guard(lock);
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        word = request.get_param_value("q");
        name = request.get_param_value("名字");
        response.set_content("{\"code\":0}", "application/json");
    });
    server.Start();

    THttpClient client;
    // Contains the characters that would break a form body if sent as they are: a space, "&", "=",
    // "+" and "%".
    const QString text = QStringLiteral("你好 世界&a=b+c%");
    const THttpResult result = client.PostForm(server.Url("/api"), { { "q", text }, { QStringLiteral("名字"), "x" } });
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ("{\"code\":0}", result.Body);
    EXPECT_EQ("application/x-www-form-urlencoded", contentType);
    // Names and values are percent-encoded as UTF-8. A space becomes %20 and a plus sign %2B, so
    // the server cannot confuse the two when it decodes.
    EXPECT_EQ("q=%E4%BD%A0%E5%A5%BD%20%E4%B8%96%E7%95%8C%26a%3Db%2Bc%25&%E5%90%8D%E5%AD%97=x", body);
    EXPECT_EQ(text.toStdString(), word);
    EXPECT_EQ("x", name);
}

TEST(HttpClientTest, ErrorStatusIsAFailureWithItsStatus)
{
    TestServer server;
    server.Routes().Get("/boom", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("server error page", "text/html");
    });
    server.Start();

    // No route exists for "/missing", so httplib answers 404 by itself, while "/boom" sends a 500
    // with a page. Either way the page is kept from the sink and the error text is built from the
    // status, such as "HTTP 404".
    for (const auto& c : { std::make_pair("/missing", 404), std::make_pair("/boom", 500) }) {
        THttpClient client;
        int sinkCalls = 0;
        client.SetBodySink([&](const char*, size_t) { return ++sinkCalls > 0; });
        const THttpResult result = client.Get(server.Url(c.first));
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(c.second, result.Status);
        EXPECT_EQ(QStringLiteral("HTTP %1").arg(c.second), result.Error);
        EXPECT_EQ(0, sinkCalls);
    }
}

TEST(HttpClientTest, SinkGetsTheBodyAfterTheHeadWithProgress)
{
    TestServer server;
    const std::string payload(300000, 'z');
    server.Routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Disposition", "attachment; filename=\"a.bin\"");
        response.set_content(payload, "application/octet-stream");
    });
    server.Start();

    THttpClient client;
    std::string received;
    // Starts at a value that cannot be a length, so a handler that is not called would be noticed.
    qint64 announced = -2;
    qint64 lastProgress = 0;
    bool headFirst = false;
    client.SetResponseHandler([&](const THttpResult& head) {
        // True only if the sink has not yet received anything, which proves the order of head and
        // body.
        headFirst = received.empty();
        announced = head.ContentLength();
        EXPECT_EQ("attachment; filename=\"a.bin\"", head.ContentDisposition());
        return true;
    });
    client.SetBodySink([&](const char* data, size_t size) {
        received.append(data, size);
        return true;
    });
    client.SetProgressHandler([&](qint64 done, qint64 total) {
        // The total has to be known at each call, including the first.
        EXPECT_EQ(static_cast<qint64>(payload.size()), total);
        lastProgress = done;
    });
    const THttpResult result = client.Get(server.Url("/big"));
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_TRUE(headFirst);
    EXPECT_EQ(static_cast<qint64>(payload.size()), announced);
    EXPECT_EQ(payload, received);
    // Once a sink takes the bytes, they are not collected in the result as well.
    EXPECT_TRUE(result.Body.isEmpty());
    EXPECT_EQ(static_cast<qint64>(payload.size()), lastProgress);
}

TEST(HttpClientTest, ResponseHandlerCanRefuseTheBody)
{
    TestServer server;
    server.Routes().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kDigits, "text/plain");
    });
    server.Start();

    THttpClient client;
    // Returning false refuses the body. The status stays 200 while Ok is false, so a caller cannot
    // judge success by the status alone.
    client.SetResponseHandler([](const THttpResult&) { return false; });
    int sinkCalls = 0;
    client.SetBodySink([&](const char*, size_t) { return ++sinkCalls > 0; });
    const THttpResult result = client.Get(server.Url("/file"));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(200, result.Status);
    EXPECT_EQ(0, sinkCalls);
}

// HttpGetText reports no reason for a failure: an error status, an unsupported scheme and a
// refused connection all give an empty string. Redirects are followed.
TEST(HttpGetTextTest, GivesUtf8TextOrEmpty)
{
    TestServer server;
    std::mutex lock;
    std::string agent;
    server.Routes().Get("/page", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> guard(lock);
        agent = request.get_header_value("User-Agent");
        response.set_content("<title>中文页面</title>", "text/html; charset=utf-8");
    });
    server.Routes().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/page");
    });
    server.Start();

    EXPECT_EQ(QStringLiteral("<title>中文页面</title>"), HttpGetText(server.Url("/page")));
    EXPECT_EQ("KemGetIP", agent);
    EXPECT_EQ(QStringLiteral("<title>中文页面</title>"), HttpGetText(server.Url("/moved")));
    EXPECT_TRUE(HttpGetText(server.Url("/missing")).isEmpty());
    EXPECT_TRUE(HttpGetText("ftp://127.0.0.1/x").isEmpty());
    // The address is built while the server is still up; after Stop nothing answers there, which
    // gives the refused connection.
    const QString closed = server.Url("/page");
    server.Stop();
    EXPECT_TRUE(HttpGetText(closed).isEmpty());
}

} // namespace
