/*
 * Runs the service client against local test servers and checks what it sends, how it judges
 * answers and how it ends when the service fails. Most tests call TUserApi directly and expect a
 * JSON value or a TApiError; the last two wrap it in TApiCall, which does the same work on another
 * thread and reports through a signal. The server's handlers run on threads of their own, so
 * whatever they share with a test is locked or atomic.
 */
#include "service/ApiCall.h"
#include "service/JsonText.h"
#include "service/UserApi.h"

#include "support/CoreApp.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// What the service saw of the last call.
struct Seen {
    std::mutex lock;
    int calls = 0;
    std::string path;
    std::string module;
    std::string contentType;
    QList<QPair<QString, QString>> fields;

    // Runs on a server thread and overwrites the last request, apart from the running count of
    // calls.
    void Take(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> guard(lock);
        ++calls;
        path = request.path;
        module = request.get_param_value("s");
        contentType = request.get_header_value("Content-Type");
        fields.clear();
        // The body is taken apart by hand to keep the order of the fields and to see the raw
        // encoding. For "json=a%26b%3Dc" the split at the first '=' gives "json" and "a&b=c".
        // Percent decoding leaves '+' alone, so a space sent as '+' would show up as a plus.
        for (const QByteArray& pair : QByteArray::fromStdString(request.body).split('&')) {
            const int eq = pair.indexOf('=');
            fields.append({ QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)) });
        }
    }
    // Takes the lock itself, so it must not be called while the caller holds it: std::mutex can't
    // be locked twice by one thread. The other fields are read directly, under a lock taken by the
    // test.
    int Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

std::shared_ptr<const TTokenHolder> Token(const QString& text = QStringLiteral("tok-1"))
{
    return std::make_shared<TTokenHolder>(TTokenHolder { text });
}

// A service whose AddDomain answers the body the test sets.
class ServiceApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The request is noted before the answer is chosen. Take has released its own lock by
        // then, so the two locks are never held together here.
        m_server.Routes().Post("/api/index.php", [this](const httplib::Request& request, httplib::Response& response) {
            m_seen.Take(request);
            std::lock_guard<std::mutex> guard(m_answerLock);
            response.status = m_status;
            response.set_content(m_answer, m_answerType);
        });
        m_server.Start();
    }

    // Sets all three parts each time, so leaving out status and type brings back 200 and JSON
    // after a case that changed them.
    void Answer(const std::string& body, int status = 200, const std::string& type = "application/json")
    {
        std::lock_guard<std::mutex> guard(m_answerLock);
        m_answer = body;
        m_status = status;
        m_answerType = type;
    }

    // Ends in a slash; the client adds "api/index.php" to it.
    QString Root() const { return m_server.Url("/"); }

    TestServer m_server;
    Seen m_seen;
    std::mutex m_answerLock;
    std::string m_answer = R"({"code":"00000","result":true})";
    std::string m_answerType = "application/json";
    int m_status = 200;
};

TEST_F(ServiceApiTest, TokenGoesFirstAndValuesArriveUnchanged)
{
    // Holds the characters that have a meaning in a form body, as well as quotes and Chinese text.
    // The "%20" must arrive as three characters, not as a space, so the percent sign itself has to
    // be encoded.
    const QString tricky = QStringLiteral("a&b=c d +%20 中文/\"引号\"");
    TUserApi api(Root(), Token(QStringLiteral("令牌 &=")));
    QList<TParam> params { { QStringLiteral("json"), tricky } };
    const QJsonValue result = api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params);

    EXPECT_TRUE(JsonTruth(result));
    // Call puts the token at the front of the caller's own list, which therefore grows from 1
    // entry to 2.
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params.at(0).Name, QStringLiteral("access_token"));
    EXPECT_EQ(params.at(0).Value, QStringLiteral("令牌 &="));
    std::lock_guard<std::mutex> guard(m_seen.lock);
    EXPECT_EQ(m_seen.path, "/api/index.php");
    EXPECT_EQ(m_seen.module, "/GeneralApi/AddDomain");
    EXPECT_EQ(m_seen.contentType, "application/x-www-form-urlencoded");
    const QList<QPair<QString, QString>> expected { { QStringLiteral("access_token"), QStringLiteral("令牌 &=") },
                                                    { QStringLiteral("json"), tricky } };
    EXPECT_EQ(m_seen.fields, expected);
}

TEST_F(ServiceApiTest, WithoutATokenHolderNothingIsSent)
{
    // With no holder set, the call has to fail before anything reaches the network.
    SetTokenHolder(nullptr);
    TUserApi api(Root(), CurrentTokenHolder());
    QList<TParam> params { { QStringLiteral("json"), QStringLiteral("{}") } };
    try {
        api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params);
        FAIL() << "the call succeeded";
    } catch (const TApiError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No authentication"));
    }
    EXPECT_EQ(m_seen.Calls(), 0);
    // The caller's list is left as it was: the token entry is added only when there is a token
    // holder.
    EXPECT_EQ(params.size(), 1);
}

TEST_F(ServiceApiTest, AnswersAreJudgedByTheTextCode)
{
    struct Case {
        const char* name;
        std::string body;
        int status;
        bool ok;
        bool truth; // when ok
        QString error; // when not ok; empty: the body itself
    };
    const std::string html = "<html><body>维护中</body></html>";
    // Success takes HTTP 200, a JSON object and the code as the text "00000"; the number 0 is not
    // enough. The result is then read for truth: missing, null and empty text are false, while 1
    // and even an empty object are true.
    const Case cases[] = {
        { "text code, true result", R"({"code":"00000","result":1})", 200, true, true, {} },
        { "no result reads false", R"({"code":"00000"})", 200, true, false, {} },
        { "null result reads false", R"({"code":"00000","result":null})", 200, true, false, {} },
        { "empty text reads false", R"({"code":"00000","result":""})", 200, true, false, {} },
        { "object result reads true", R"({"code":"00000","result":{}})", 200, true, true, {} },
        { "number code 0 fails", R"({"code":0,"result":true})", 200, false, false, {} },
        { "other code fails", R"({"code":"10001","result":true})", 200, false, false, {} },
        { "no code fails", R"({"result":true})", 200, false, false, {} },
        { "HTML", html, 200, false, false, {} },
        { "broken JSON", R"({"code":"00000","result":)", 200, false, false, {} },
        { "JSON array", R"([{"code":"00000"}])", 200, false, false, {} },
        { "HTTP 500", R"({"code":"00000","result":true})", 500, false, false, QStringLiteral("Data request failed\r\nHTTP 500") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.body, c.status);
        TUserApi api(Root(), Token());
        QList<TParam> params;
        try {
            const QJsonValue result = api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params);
            // Reached only when nothing was thrown, so it fails the cases that should have ended
            // in the handler below.
            EXPECT_TRUE(c.ok);
            EXPECT_EQ(JsonTruth(result), c.truth);
        } catch (const TApiError& e) {
            EXPECT_FALSE(c.ok);
            // After HTTP 200 the message is the whole body, so code "10001" reports its complete
            // JSON text. After another status it is a fixed text with the number, and the body is
            // ignored even if it claims success.
            EXPECT_EQ(e.Message(), c.error.isEmpty() ? QString::fromStdString(c.body) : c.error);
        }
    }
}

TEST(ServiceApiFaults, DeadOrTricklingServiceEndsWithinTheTimeOut)
{
    TestServer server;
    server.Routes().Post("/silent/api/index.php", [&](const httplib::Request&, httplib::Response& response) {
        // Holds the answer back for a minute, far beyond the client's limits.
        server.Pause(60000);
        response.set_content("{}", "application/json");
    });
    server.Routes().Post("/trickle/api/index.php", [&](const httplib::Request&, httplib::Response& response) {
        // Sends one byte a second and never finishes. A time limit that starts afresh with each
        // byte would not end this call, so it needs a limit on the whole.
        response.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
            if (!server.Pause(1000))
                return false;
            return sink.write("{", 1);
        });
    });
    server.Start();
    for (const char* path : { "/silent/", "/trickle/" }) {
        SCOPED_TRACE(path);
        TUserApi api(server.Url(QString::fromLatin1(path)), Token());
        // Short limits keep the test quick. The bound of 6000 ms below leaves room for a slow
        // machine but lies far under the minute the silent service would take.
        api.SetTimeouts(1000, 2500);
        QList<TParam> params;
        QElapsedTimer timer;
        timer.start();
        try {
            api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params);
            // Records the failure without leaving the test, so the second path is still tried.
            ADD_FAILURE() << "the call succeeded";
        } catch (const TApiError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Data request failed\r\n"))) << e.Message().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 6000);
    }
}

TEST(ServiceApiFaults, RedirectElsewhereAndUntrustedCertificateFail)
{
    TestServer elsewhere;
    elsewhere.Routes().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>elsewhere</html>", "text/html");
    });
    elsewhere.Start();
    TestServer moved;
    // Answers the POST with a redirect to a page that exists on another server. Whether or not the
    // client follows it, the call must end in an error and not pass off that page as a result.
    moved.Routes().Post("/api/index.php", [&](const httplib::Request&, httplib::Response& response) {
        response.status = 301;
        response.set_header("Location", elsewhere.Url("/page").toStdString());
    });
    moved.Start();
    {
        TUserApi api(moved.Url("/"), Token());
        QList<TParam> params;
        EXPECT_THROW(api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params), TApiError);
    }

    TestServer tls(TestServer::Scheme::Https);
    tls.Routes().Post("/api/index.php", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"code":"00000","result":true})", "application/json");
    });
    tls.Start();
    const QString root = QStringLiteral("https://127.0.0.1:%1/").arg(tls.Port());
    {
        // The setting lasts only for this block and is undone before the next one puts in the
        // test's own CA.
        ScopedEnv noCa("QUORVANE_EXTRA_CA", "");
        TUserApi api(root, Token());
        QList<TParam> params;
        try {
            api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params);
            ADD_FAILURE() << "an unverified certificate was accepted";
        } catch (const TApiError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Data request failed\r\n")));
        }
    }
    {
        // The same server with its CA trusted answers: the failure above was the certificate.
        ScopedEnv ca("QUORVANE_EXTRA_CA", TestCa::Instance().CaFile().toUtf8());
        // A new client is made under the new setting; server and address are the same as before,
        // so only the trust differs.
        TUserApi api(root, Token());
        QList<TParam> params;
        EXPECT_TRUE(JsonTruth(api.Call(QStringLiteral("GeneralApi"), QStringLiteral("AddDomain"), params)));
    }
}

TEST(ApiCall, RunsOffTheCallingThreadAndLogsOneLine)
{
    EnsureCoreApp();
    TestServer server;
    server.Routes().Post("/api/index.php", [&](const httplib::Request&, httplib::Response& response) {
        // The answer takes 800 ms, so a Start that waited for it could not return within the 300
        // ms allowed below.
        if (!server.Pause(800))
            return;
        response.set_content("<html>not json</html>", "text/html");
    });
    server.Start();

    ::testing::internal::CaptureStderr();
    bool finished = false;
    bool ok = true;
    QString error;
    auto* call = new TApiCall(std::make_unique<TUserApi>(server.Url("/"), Token()), QStringLiteral("GeneralApi"),
                              QStringLiteral("AddDomain"), {});
    QObject::connect(call, &TApiCall::Finished, [&](bool success, const QJsonValue&, const QString& message) {
        finished = true;
        ok = success;
        error = message;
    });
    QElapsedTimer timer;
    timer.start();
    call->Start();
    EXPECT_LT(timer.elapsed(), 300);
    // Start has returned and the report is still to come; it arrives later, while WaitFor is
    // running.
    EXPECT_FALSE(finished);
    ASSERT_TRUE(WaitFor([&] { return finished; }, 10000));
    // The call is created with new and not deleted by itself, so the test has to do it after the
    // report.
    delete call;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    // A body that is not JSON is handed on as the message, just as with a direct call.
    EXPECT_EQ(error, QStringLiteral("<html>not json</html>"));
    // One newline in all of the captured output means one log line for the call, and it must name
    // module and method.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("GeneralApi/AddDomain"), std::string::npos) << log;
}

TEST(ApiCall, DeletingARunningCallReturnsAtOnceAndReportsNothing)
{
    EnsureCoreApp();
    TestServer server;
    // Set on a server thread and read by the test, hence atomic.
    std::atomic<bool> arrived { false };
    server.Routes().Post("/api/index.php", [&](const httplib::Request&, httplib::Response& response) {
        arrived = true;
        server.Pause(60000);
        response.set_content("{}", "application/json");
    });
    server.Start();
    bool finished = false;
    auto* call = new TApiCall(std::make_unique<TUserApi>(server.Url("/"), Token()), QStringLiteral("GeneralApi"),
                              QStringLiteral("AddDomain"), {});
    QObject::connect(call, &TApiCall::Finished, [&] { finished = true; });
    call->Start();
    // Waits until the request has reached the server, so that the deletion meets a call that is
    // truly running and not one that has yet to begin.
    ASSERT_TRUE(WaitFor([&] { return arrived.load(); }, 10000));
    QElapsedTimer timer;
    timer.start();
    delete call;
    // The server would hold the request for 60 seconds, so a destructor that waited for the answer
    // would go far past this limit.
    EXPECT_LT(timer.elapsed(), 2000);
    // Lets events that are already queued run, so a late report would have its chance to show
    // before the check.
    DeliverPending();
    EXPECT_FALSE(finished);
}

} // namespace
