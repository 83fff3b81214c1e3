/*
 * Covers the way from manifest text to a started updater. ReadUpdateManifest turns a body into an
 * optional offer, UpdaterParameters packs the exe name into the one argument for the updater,
 * TUpdateCheck fetches ver.html below a root address and reports through Offered and Finished, and
 * StartUpdater launches the program Update in a given folder. The manifest tests need no network,
 * while the UpdateServerTest cases ask a local server with one route for each kind of good, bad or
 * slow answer. RunCheck gathers both signals and the timings of one check into a CheckRun.
 */
#include "service/UpdateCheck.h"

#include "support/CoreApp.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

// Expected message when Info is missing, empty or nothing but spaces.
const QString kDefault = QString::fromUtf8(kDefaultUpdateMessage);

TEST(UpdateManifest, OffersOnAnyOtherVersionText)
{
    struct Case {
        const char* body;
        std::optional<QString> message; // nullopt: no offer
    };
    // Key names are case-sensitive, a leading UTF-8 byte order mark is tolerated, and a number
    // counts as a version while null does not. Broken JSON, HTML, an empty body and an array at
    // the top level end quietly without an offer.
    const Case cases[] = {
        { R"({"Version":"1.0.0.0","Info":"x"})", std::nullopt },
        { R"({"Version":" 1.0.0.0 "})", std::nullopt },
        { R"({"Version":" 1.0.0.1 ","Info":""})", kDefault },
        { R"({"Version":"1.0.0.1","Info":"   "})", kDefault },
        { R"({"Version":"1.0.0.1"})", kDefault },
        { R"({"Version":"0.9","Info":"  修复若干问题 "})", QStringLiteral("修复若干问题") },
        { R"({"Version":0.9})", kDefault },
        { R"({"Version":"1.0.0.0.0"})", kDefault },
        { R"({"version":"2.0","info":"x"})", std::nullopt },
        { R"({"VERSION":"2.0"})", std::nullopt },
        { R"({"Version":"  "})", std::nullopt },
        { R"({"Version":null})", std::nullopt },
        { "\xEF\xBB\xBF{\"Version\":\"2.0\"}", kDefault },
        { "<html><body>404</body></html>", std::nullopt },
        { R"({"Version":"2.0",)", std::nullopt },
        { R"([{"Version":"2.0"}])", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto offer = ReadUpdateManifest(QByteArray(c.body), QStringLiteral("QuorvaneBrowser"));
        // Stops the test on a mismatch, so c.message is dereferenced below only when it holds a
        // value.
        ASSERT_EQ(offer.has_value(), c.message.has_value());
        if (offer) {
            EXPECT_EQ(offer->Message, *c.message);
            EXPECT_EQ(offer->Parameters, UpdaterParameters(QStringLiteral("QuorvaneBrowser")));
        }
    }
}

TEST(UpdateManifest, ParametersAreTheSortedCompactObjectInBase64)
{
    struct Case {
        QString exeName;
        QByteArray json;
    };
    // The third name sends a quote, a backslash, a slash and Chinese characters through the JSON
    // escaping before the Base64 step.
    const Case cases[] = {
        { QStringLiteral("QuorvaneBrowser.exe"), R"({"ExeName":"QuorvaneBrowser.exe","FileName":"update.rar"})" },
        { QStringLiteral("a.exe"), R"({"ExeName":"a.exe","FileName":"update.rar"})" },
        { QStringLiteral("浏览器 \"x\\y/z"), "{\"ExeName\":\"浏览器 \\\"x\\\\y\\/z\",\"FileName\":\"update.rar\"}" },
    };
    for (const Case& c : cases) {
        const QString parameters = UpdaterParameters(c.exeName);
        // The text travels as a single program argument, so it must not be wrapped into lines.
        EXPECT_FALSE(parameters.contains(QLatin1Char('\n')));
        EXPECT_EQ(QByteArray::fromBase64(parameters.toLatin1()), c.json);
    }
    // fromBase64 skips characters outside its alphabet by default, so the decoding above could let
    // stray ones pass. The literal pins the text itself.
    EXPECT_EQ(UpdaterParameters(QStringLiteral("QuorvaneBrowser.exe")),
              QStringLiteral("eyJFeGVOYW1lIjoiUXVvcnZhbmVCcm93c2VyLmV4ZSIsIkZpbGVOYW1lIjoidXBkYXRlLnJhciJ9"));
}

// Runs one check against the server and waits for its end.
struct CheckRun {
    bool finished = false;
    // Stays empty if the check ends without emitting Offered.
    std::optional<TUpdateOffer> offer;
    // Time spent inside Start alone, which shows whether the caller was held up.
    qint64 startMs = 0;
    qint64 totalMs = 0;
};

CheckRun RunCheck(const QString& root, const QString& exeName = QStringLiteral("QuorvaneBrowser"),
                  int connectMs = TUpdateCheck::kConnectTimeoutMs, int totalMs = TUpdateCheck::kTotalTimeoutMs)
{
    EnsureCoreApp();
    // Declared before check and therefore destroyed after it, because the connected lambdas write
    // into it by reference.
    CheckRun run;
    TUpdateCheck check;
    check.SetTimeouts(connectMs, totalMs);
    QObject::connect(&check, &TUpdateCheck::Offered,
                     [&](const QString& message, const QString& parameters) { run.offer = TUpdateOffer { message, parameters }; });
    QObject::connect(&check, &TUpdateCheck::Finished, [&] { run.finished = true; });
    QElapsedTimer timer;
    timer.start();
    check.Start(root, exeName);
    run.startMs = timer.elapsed();
    // If Finished does not come within 30 seconds, finished stays false and the caller can report
    // that instead of hanging.
    WaitFor([&] { return run.finished; }, 30000);
    run.totalMs = timer.elapsed();
    return run;
}

class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures body, status and location by value, since the parameters of serve
        // are gone by the time a request arrives.
        auto serve = [this](const char* path, std::string body, int status = 200, std::string location = {}) {
            m_server.Routes().Get(path, [body, status, location](const httplib::Request&, httplib::Response& response) {
                response.status = status;
                if (!location.empty())
                    response.set_header("Location", location);
                response.set_content(body, "text/html");
            });
        };
        serve("/new/ver.html", R"({"Version":" 1.0.0.1 ","Info":""})");
        serve("/same/ver.html", R"({"Version":"1.0.0.0"})");
        // The target is the route that leads to an offer, so a check that followed the redirect
        // would be noticed.
        serve("/moved/ver.html", "moved", 301, "/new/ver.html");
        // The body alone would be a valid offer, which leaves the status 500 as the reason to
        // refuse it.
        serve("/error/ver.html", R"({"Version":"2.0"})", 500);
        serve("/html/ver.html", "<html>维护中</html>");
        // A well-formed manifest with 71680 letters in Info, so its size is what rules it out.
        serve("/huge/ver.html", R"({"Version":"2.0","Info":")" + std::string(70 * 1024, 'x') + "\"}");
        // No length announced: the limit has to hold while the body arrives.
        m_server.Routes().Get("/hugechunked/ver.html", [](const httplib::Request&, httplib::Response& response) {
            // The offset is the number of bytes sent so far. At 0 the opening of the manifest goes
            // out, later calls add 8192 letters each, and past 204800 the stream is ended.
            response.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 200 * 1024) {
                    sink.done();
                    return true;
                }
                const std::string piece = offset == 0 ? R"({"Version":"2.0","Info":")" : std::string(8192, 'x');
                return sink.write(piece.data(), piece.size());
            });
        });
        m_server.Routes().Get("/silent/ver.html", [this](const httplib::Request&, httplib::Response& response) {
            // Counted before the pause, so a test can tell that the request has arrived while no
            // answer has been sent.
            ++m_silentAsked;
            m_server.Pause(60000);
            response.set_content(R"({"Version":"2.0"})", "text/html");
        });
        m_server.Routes().Get("/trickle/ver.html", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                // One space per second keeps data flowing, so a limit on silence alone would not
                // end this check. When Pause returns false nothing is written and the provider
                // gives up.
                return m_server.Pause(1000) && sink.write(" ", 1);
            });
        });
        m_server.Start();
    }

    QString Root(const char* folder) const { return m_server.Url(QString::fromLatin1(folder)); }

    TestServer m_server;
    // Atomic because the handler raises it while the test reads it from its own thread.
    std::atomic<int> m_silentAsked { 0 };
};

TEST_F(UpdateServerTest, OffersOnlyForAnotherVersionServedDirectly)
{
    const CheckRun offered = RunCheck(Root("/new/"), QStringLiteral("a.exe"));
    ASSERT_TRUE(offered.finished);
    ASSERT_TRUE(offered.offer.has_value());
    EXPECT_EQ(offered.offer->Message, kDefault);
    EXPECT_EQ(QByteArray::fromBase64(offered.offer->Parameters.toLatin1()),
              QByteArray(R"({"ExeName":"a.exe","FileName":"update.rar"})"));

    // /missing/ has no route, so the server answers it with 404.
    for (const char* root : { "/same/", "/moved/", "/error/", "/html/", "/huge/", "/hugechunked/", "/missing/" }) {
        SCOPED_TRACE(root);
        ::testing::internal::CaptureStderr();
        const CheckRun run = RunCheck(Root(root));
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.offer.has_value());
        // Every bad answer leaves one line; our own version is no fault.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::string(root) == "/same/" ? 0 : 1) << log;
    }
}

TEST_F(UpdateServerTest, ADeadServerNeitherBlocksTheCallerNorRunsUnbounded)
{
    for (const char* root : { "/silent/", "/trickle/" }) {
        SCOPED_TRACE(root);
        // The limits are lowered to 1000 and 2000 ms. The 6000 ms allowed below leave room for a
        // busy machine and are still far from the 60000 ms that the silent route holds back.
        const CheckRun run = RunCheck(Root(root), QStringLiteral("QuorvaneBrowser"), 1000, 2000);
        // A Start that waited for the answer would use up the time limit here, since neither route
        // completes one.
        EXPECT_LT(run.startMs, 200);
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.offer.has_value());
        EXPECT_LT(run.totalMs, 6000);
    }
}

// The same server and manifest are asked twice, and only the trusted CA differs. The offer in the
// second run shows that the certificate alone stopped the first.
TEST(UpdateCheckTls, AnUnverifiedCertificateMakesNoOffer)
{
    TestServer server(TestServer::Scheme::Https);
    server.Routes().Get("/ver.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"Version":"2.0"})", "text/html");
    });
    server.Start();
    const QString root = QStringLiteral("https://127.0.0.1:%1/").arg(server.Port());
    {
        ScopedEnv noCa("QUORVANE_EXTRA_CA", "");
        ::testing::internal::CaptureStderr();
        const CheckRun run = RunCheck(root);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.offer.has_value());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // Set after the block above has ended noCa, so the two guards on the same variable do not
    // overlap.
    ScopedEnv ca("QUORVANE_EXTRA_CA", TestCa::Instance().CaFile().toUtf8());
    EXPECT_TRUE(RunCheck(root).offer.has_value());
}

TEST_F(UpdateServerTest, DeletingARunningCheckReturnsAtOnce)
{
    EnsureCoreApp();
    bool finished = false;
    auto* check = new TUpdateCheck;
    QObject::connect(check, &TUpdateCheck::Finished, [&] { finished = true; });
    check->Start(Root("/silent/"), QStringLiteral("QuorvaneBrowser"));
    // Without this wait the object could be deleted before the request was under way, and the test
    // would not cover a running check.
    ASSERT_TRUE(WaitFor([&] { return m_silentAsked.load() > 0; }, 10000));
    QElapsedTimer timer;
    timer.start();
    delete check;
    // Far below the 60000 ms pause of the route, so the destructor cannot have waited for the
    // answer.
    EXPECT_LT(timer.elapsed(), 2000);
    // Gives a Finished that was still queued the chance to arrive, which makes the next
    // expectation meaningful.
    DeliverPending();
    EXPECT_FALSE(finished);
}

TEST(Updater, StartsTheProgramInItsFolderWithTheParametersOrReportsItMissing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString programFolder = folder.path() + "/";
    // The folder has no Update file yet, so the start must be reported as failed.
    EXPECT_FALSE(StartUpdater(programFolder, QStringLiteral("abc")));

    QFile script(programFolder + "Update");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Records the argument count, the first argument and the working folder. Writing to
    // started.tmp and renaming it means that started exists only once its content is complete.
    script.write("#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$(pwd)\" > started.tmp && mv started.tmp started\n");
    // QFile buffers what is written, so the script must be closed before it is run.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString parameters = UpdaterParameters(QStringLiteral("a b;$(x).exe"));
    ASSERT_TRUE(StartUpdater(programFolder, parameters));
    QFile started(programFolder + "started");
    ASSERT_TRUE(WaitFor([&] { return started.exists(); }, 10000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The leading 1 proves that the parameters arrived as one argument. canonicalPath resolves
    // links in the temporary path, to match the folder the script reports.
    EXPECT_EQ(QString::fromUtf8(started.readAll()),
              QStringLiteral("1|%1|%2").arg(parameters, QDir(folder.path()).canonicalPath()));
}

} // namespace
