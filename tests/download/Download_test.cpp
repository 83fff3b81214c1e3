#include "download/Download.h"

#include "download/DownloadQueue.h"
#include "download/FileClaim.h"

#include "DownloadFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(DownloadRulesTest, RequestAddressEscapesOnlyANonAsciiLastSegment)
{
    const struct {
        QString url;
        QString request;
    } cases[] = {
        { "http://host.test/dir/file name.zip", "http://host.test/dir/file name.zip" },
        { "HTTPS://host.test/a/b.zip?x=1#top", "HTTPS://host.test/a/b.zip?x=1#top" },
        { QStringLiteral("http://host.test/dir/中文 文件.zip"), "http://host.test/dir/%E4%B8%AD%E6%96%87+%E6%96%87%E4%BB%B6.zip" },
        { QStringLiteral("http://host.test/dir/a*@._-$!'()~b中.zip"), "http://host.test/dir/a*@._-$!'()%7Eb%E4%B8%AD.zip" },
        { QStringLiteral("http://host.test/中文/x.zip"), QStringLiteral("http://host.test/中文/x.zip") },
        { QStringLiteral("http://host.test/get.php?name=中文.zip&a=1#frag"), "http://host.test/get.php?name=%E4%B8%AD%E6%96%87.zip&a=1" },
        { QStringLiteral("http://host.test/报表.xls?v=2"), "http://host.test/%E6%8A%A5%E8%A1%A8.xls?v=2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.request, TDownload::RequestAddress(c.url)) << c.url.toStdString();
}

TEST(DownloadRulesTest, ProgressTextAndRounding)
{
    EXPECT_EQ("150.25K/S 1.50M/20.00M", TDownload::ProgressText(153856, 1572864, 20971520));
    EXPECT_EQ("0B/S 1023B/0B", TDownload::ProgressText(0, 1023, 0));
    const struct {
        double value;
        qint64 rounded;
    } cases[] = { { 0.4, 0 }, { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 2.51, 3 }, { 3.5, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.rounded, TDownload::RoundHalfEven(c.value)) << c.value;
}

TEST(FileClaimTest, SecondClaimWaitsForTheFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("claimed.bin");
    auto first = std::make_unique<TFileClaim>(path, [] { return true; });
    ASSERT_TRUE(first->Held());

    TFileClaim refused(dir.path() + "/../" + QDir(dir.path()).dirName() + "/claimed.bin", [] { return false; });
    EXPECT_FALSE(refused.Held()); // the same file under another spelling

    std::atomic<bool> secondHeld { false };
    std::atomic<int> asked { 0 };
    std::thread second([&] {
        TFileClaim claim(path, [&] {
            ++asked;
            return true;
        });
        secondHeld = claim.Held();
    });
    // Asked twice whether to go on waiting: it is waiting.
    ASSERT_TRUE(WaitFor([&] { return asked.load() >= 2; }, 10000));
    EXPECT_FALSE(secondHeld.load());
    first.reset();
    second.join();
    EXPECT_TRUE(secondHeld.load());
}

// The worker alone, against failures: every attempt fails, the row and the partial file
// stay as they were and nothing is reported.
struct FailureCase {
    const char* name;
    const char* path;
    int expectedRequests;
    enum Target { PartialFile, MissingFolder, FullDisk } target = PartialFile;
    enum Tls { Plain, UntrustedCert, WrongHostCert } tls = Plain;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class DownloadFailureTest : public DownloadFixture, public ::testing::WithParamInterface<FailureCase> {
};

TEST_P(DownloadFailureTest, FailedAttemptsLoseNothing)
{
    const FailureCase& c = GetParam();
    const std::string payload = Payload(5000);
    RequestLog log;
    std::unique_ptr<TestServer> server;
    if (c.tls == FailureCase::WrongHostCert)
        server = std::make_unique<TestServer>(TestCa::Instance().Issue("other.test", "DNS:other.test"));
    else
        server = std::make_unique<TestServer>(c.tls == FailureCase::Plain ? TestServer::Scheme::Http : TestServer::Scheme::Https);
    if (c.tls == FailureCase::UntrustedCert)
        qunsetenv("QUORVANE_EXTRA_CA");
    ServeFile(*server, "/file.bin", payload, log);
    server->Routes().Get("/status/(\\d+)", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        response.status = std::stoi(request.matches[1].str());
        response.set_content("an error page", "text/html");
    });
    server->Routes().Get("/loop", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        response.set_redirect("/loop");
    });
    server->Routes().Get("/stall", [&](const httplib::Request& request, httplib::Response&) {
        log.Add(request);
        server->Pause(20000);
    });
    server->Start();

    const std::string partial = payload.substr(0, 1000);
    QString target = Target("file.bin");
    if (c.target == FailureCase::MissingFolder)
        target = Target("removed/file.bin");
    else if (c.target == FailureCase::FullDisk)
        target = "/dev/full";
    else
        ASSERT_TRUE(WriteFile(target, partial));
    const QString url = server->Url(c.path);
    ASSERT_TRUE(InsertRow(url, target, 1000, 5000, StateDownloading));

    TDownloadQueue queue(m_db, nullptr);
    int callbacks = 0;
    queue.OnProgress = [&](const TDownloadInfo&) { ++callbacks; };
    queue.OnFinished = [&](const TDownloadInfo&) { ++callbacks; };
    TDownloadTimings timings;
    timings.Attempts = 2;
    timings.RetryPauseMs = 50;
    timings.ReadTimeoutMs = 300;
    timings.ConnectTimeoutMs = 2000;
    TDownload worker(&queue, target, url, timings);
    worker.SetNotifyTarget(queue.Receiver());
    worker.start();
    ASSERT_TRUE(WaitFor([&] { return worker.isFinished(); }, 20000));
    DeliverPending();

    EXPECT_EQ(c.expectedRequests, static_cast<int>(log.Count()));
    EXPECT_EQ(0, callbacks);
    const TDownloadInfo row = Row(url);
    EXPECT_EQ(1000, row.Position);
    EXPECT_EQ(5000, row.TotalSize);
    EXPECT_EQ(StateDownloading, row.State);
    if (c.target == FailureCase::PartialFile) {
        EXPECT_TRUE(partial == ReadFile(target));
    }
    if (c.target == FailureCase::MissingFolder) {
        EXPECT_FALSE(QFileInfo::exists(Target("removed")));
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest,
    ::testing::Values(FailureCase { "NotFound", "/status/404", 2 }, FailureCase { "RangeNotSatisfiable", "/status/416", 2 },
        FailureCase { "ServerError", "/status/500", 2 }, FailureCase { "RedirectLoop", "/loop", 2 * 11 },
        FailureCase { "Stall", "/stall", 2 },
        FailureCase { "UntrustedCertificate", "/file.bin", 0, FailureCase::PartialFile, FailureCase::UntrustedCert },
        FailureCase { "WrongHostCertificate", "/file.bin", 0, FailureCase::PartialFile, FailureCase::WrongHostCert },
        FailureCase { "FolderRemoved", "/file.bin", 2, FailureCase::MissingFolder },
        FailureCase { "DiskFull", "/file.bin", 2, FailureCase::FullDisk }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadFixture, StopEndsAWorkerDuringItsPause)
{
    TestServer server;
    std::atomic<int> asked { 0 };
    server.Routes().Get("/missing", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.status = 404;
    });
    server.Start();
    const QString url = server.Url("/missing");
    TDownloadQueue queue(m_db, nullptr);
    TDownloadTimings timings;
    timings.RetryPauseMs = 60000;
    TDownload worker(&queue, Target("x.bin"), url, timings);
    worker.SetNotifyTarget(queue.Receiver());
    worker.start();
    // The first attempt has failed: the worker sits in its pause before the next.
    ASSERT_TRUE(WaitFor([&] { return asked.load() == 1; }, 10000));
    EXPECT_FALSE(worker.isFinished());
    const auto stoppedAt = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_TRUE(worker.wait(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(1));
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace
