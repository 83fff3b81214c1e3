/*
 * Follows a line of text through translation: the key is read from a settings file, the text is
 * encoded into a request address, and the first string is taken out of the JSON answer. The
 * fixture then runs the whole path against a local HTTP server, with TranslateLine for a single
 * line and with TTranslateJob for a list whose results arrive as signals. Server handler and test
 * body share the list of received keys under a mutex.
 */
#include "tools/Translate.h"

#include "common/HttpClient.h"
#include "support/CoreApp.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <mutex>

namespace {

TEST(TranslateApiKey, DeliveredAndChangeable)
{
    // The build lays the file down next to the executable.
    EXPECT_EQ(ReadTranslateApiKey(QStringLiteral(QB_TEST_APP_DIR)), "4827305519");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString appDir = dir.path() + "/";
    EXPECT_EQ(ReadTranslateApiKey(appDir), ""); // no file: no key
    // QFile creates a file but not its folder, so the folder has to exist before the file is
    // opened for writing.
    ASSERT_TRUE(QDir(appDir).mkpath("dat"));
    QFile file(InstallSettingsFile(appDir));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Translate]\nApiKey=1234567890\n");
    // Closing flushes the buffered text; without it the read below could find an empty file.
    file.close();
    EXPECT_EQ(ReadTranslateApiKey(appDir), "1234567890");
}

TEST(TranslateRequest, Encoding)
{
    // Form encoding turns a space into a plus, so a real plus has to become %2B. Other characters
    // outside the untouched set are written byte by byte from their UTF-8 form: 中 is three bytes
    // and gives %E4%B8%AD.
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        { "Hello World", "Hello+World" },
        { "AZaz09*@._-$!'()", "AZaz09*@._-$!'()" },
        { "a&b#c+d", "a%26b%23c%2Bd" },
        { "中文", "%E4%B8%AD%E6%96%87" },
        { "100% = ~/?:", "100%25+%3D+%7E%2F%3F%3A" },
        { "\"<tab>\t", "%22%3Ctab%3E%09" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeTranslateText(QString::fromUtf8(c.text)), QByteArray(c.encoded)) << c.text;
}

TEST(TranslateRequest, ExactAddress)
{
    // The root ends without a slash, so one must be added before openapi.do. The address is
    // compared as a whole, which also fixes the order of the parameters.
    ScopedEnv root("QUORVANE_TRANSLATE_ROOT", "http://127.0.0.1:9/api");
    EXPECT_EQ(TranslateRequestUrl("4827305519", QStringLiteral("你好 world")),
        "http://127.0.0.1:9/api/openapi.do?keyfrom=TaldricBrowser&key=4827305519"
        "&type=data&doctype=json&version=1.1&q=%E4%BD%A0%E5%A5%BD+world");
}

TEST(TranslateAnswer, OnlyTheFirstTranslation)
{
    // Text comes back only if the answer is an object whose translation is an array starting with
    // a string. A wrong type, an empty array, HTML or JSON that breaks off gives empty text
    // instead of an error.
    const struct {
        const char* body;
        const char* translation;
    } cases[] = {
        { R"({"translation":["你好"],"query":"hello"})", "你好" },
        { R"({"translation":["a","b"]})", "a" },
        { R"({"translation":[]})", "" },
        { R"({"translation":"x"})", "" },
        { R"({"translation":[5]})", "" },
        { R"({"errorCode":50})", "" },
        { R"(["translation"])", "" },
        { "<html>busy</html>", "" },
        { "", "" },
        { R"({"translation":["cut)", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslationFromAnswer(c.body), QString::fromUtf8(c.translation)) << c.body;
}

// A translation service that answers "[<q as received>]" and records the raw queries.
class TranslateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        server.Routes().Get("/openapi.do", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on a server thread, hence the lock. It is released before the
                // reply is chosen, so a test can look at the keys while a slow answer is still
                // pending.
                std::lock_guard<std::mutex> lock(mutex);
                keys.push_back(request.get_param_value("key"));
            }
            const std::string q = request.get_param_value("q");
            if (q == "not json")
                response.set_content("<html>oops</html>", "text/html");
            else if (q == "missing")
                response.set_content(R"({"errorCode":0})", "application/json");
            else if (q == "slow")
                server.Pause(10000);
            else if (q == "error")
                response.status = 500;
            else if (q == "moved")
                response.set_redirect(server.Url("/openapi.do?q=redirected").toStdString());
            else
                response.set_content(QJsonTranslation(q), "application/json; charset=utf-8");
        });
        server.Start();
        // The root ends in a slash here and has none in ExactAddress, so both forms are exercised.
        root = std::make_unique<ScopedEnv>("QUORVANE_TRANSLATE_ROOT", server.Root().toUtf8() + "/");
    }

    static std::string QJsonTranslation(const std::string& q)
    {
        std::string escaped;
        // Only quotes and backslashes are escaped, so q must hold no control characters such as a
        // line break. UTF-8 bytes pass through unchanged.
        for (char c : q) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        return R"({"translation":["[)" + escaped + R"(]"]})";
    }

    // The square brackets mark text that went through the server; handing back the input
    // untranslated would fail the comparison.
    static QString Expected(const QString& line) { return "[" + line + "]"; }

    TestServer server;
    std::unique_ptr<ScopedEnv> root;
    std::mutex mutex;
    // One entry for each request, added before its reply is made, so a list that is no longer
    // empty shows that a request is under way.
    std::vector<std::string> keys;
};

TEST_F(TranslateServerTest, TextArrivesUnchanged)
{
    THttpClient client;
    // Unencoded, the & or # would cut the query short and the + would arrive as a space.
    const QString line = QStringLiteral("Tom & Jerry #1 + 中文 \"quoted\" 100%");
    EXPECT_EQ(TranslateLine(client, "4827305519", line), Expected(line));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "4827305519");
}

TEST_F(TranslateServerTest, FailuresGiveEmptyText)
{
    THttpClient client;
    client.SetReadTimeout(300);
    // If the client followed the redirect, the case "moved" would end at the same route and return
    // "[redirected]" instead of failing.
    client.SetFollowRedirects(false);
    for (const char* q : { "not json", "missing", "error", "slow", "moved" })
        EXPECT_EQ(TranslateLine(client, "k", q), "") << q;
    // Replaces the fixture's root until the test ends. Nothing is expected to listen on port 1, so
    // here the connection itself fails.
    ScopedEnv nowhere("QUORVANE_TRANSLATE_ROOT", "http://127.0.0.1:1/");
    EXPECT_EQ(TranslateLine(client, "k", "hello"), "");
}

TEST_F(TranslateServerTest, JobTranslatesLinesInOrder)
{
    QStringList results;
    bool finished = false;
    QObject receiver;
    // The test relies on no signal being delivered before the connections below are made.
    TTranslateJob* job = TTranslateJob::Start({ "one", "  ", "not json", " two ", "slow", "三" }, "k", 300);
    QObject::connect(job, &TTranslateJob::LineTranslated, &receiver, [&](const QString& t) { results << t; });
    QObject::connect(job, &TTranslateJob::Finished, &receiver, [&] { finished = true; });
    ASSERT_TRUE(WaitFor([&] { return finished; }, 20000));
    // Six lines give five results: the blank one is skipped altogether, while a failed one still
    // yields an empty string and does not stop the lines after it. " two " is sent without its
    // outer spaces.
    EXPECT_EQ(results, QStringList({ "[one]", "", "[two]", "", QStringLiteral("[三]") }));
}

TEST_F(TranslateServerTest, CancelledJobSendsNothingMore)
{
    int received = 0;
    bool finished = false;
    // A QPointer turns null when its object is deleted, which is how the test notices the job's
    // end.
    QPointer<TTranslateJob> job;
    {
        // Destroyed at the end of this block, right after Cancel, so its connections are gone
        // while the job winds down. The counters live outside the block because they are read
        // afterwards.
        QObject receiver;
        job = TTranslateJob::Start({ "slow", "after" }, "k");
        QObject::connect(job, &TTranslateJob::LineTranslated, &receiver, [&] { ++received; });
        QObject::connect(job, &TTranslateJob::Finished, &receiver, [&] { finished = true; });
        // The slow request is under way.
        ASSERT_TRUE(WaitFor([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return !keys.empty();
        }, 10000));
        job->Cancel();
    }
    // The job removes itself once its worker has ended, well before the slow answer.
    ASSERT_TRUE(WaitFor([&] { return job.isNull(); }, 5000));
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(finished);
}

} // namespace
