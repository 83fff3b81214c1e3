/*
 * Tests what lies beneath the queue: the rules for request addresses and progress text, the claim
 * that keeps two writers off one file, and the worker's behaviour when attempts fail or it is
 * stopped. The first group calls static functions and needs no server. The failure cases go
 * through a real queue with a row and, in most of them, a partial file set up beforehand, then
 * compare both afterwards. The last test builds a worker by hand, to catch it in the pause between
 * two attempts.
 */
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

// The address is encoded without being encoded twice: "%20" stays, a space becomes "%20", and the
// bare "%" in "100%.zip" becomes "%25" because no two hex digits follow it. The fragment is
// dropped, as it is not part of a request, and the scheme comes out in lower case.
TEST(DownloadRulesTest, RequestAddressIsAValidUrlForAnyInput)
{
    const struct {
        QString url;
        QString request;
    } cases[] = {
        { "http://host.test/dir/file name.zip", "http://host.test/dir/file%20name.zip" },
        { "http://host.test/my file (1).bin", "http://host.test/my%20file%20(1).bin" },
        { "http://host.test/my%20file%20(1).bin", "http://host.test/my%20file%20(1).bin" },
        { "http://host.test/a folder/b.bin", "http://host.test/a%20folder/b.bin" },
        { "http://host.test/get?name=a b&kind=x y", "http://host.test/get?name=a%20b&kind=x%20y" },
        { "http://host.test/100%.zip", "http://host.test/100%25.zip" },
        { "HTTPS://host.test/a/b.zip?x=1#top", "https://host.test/a/b.zip?x=1" },
        // A "+" in a path is a plus sign: a space is "%20" there, as in every browser.
        { QStringLiteral("http://host.test/dir/中文 文件.zip"), "http://host.test/dir/%E4%B8%AD%E6%96%87%20%E6%96%87%E4%BB%B6.zip" },
        { QStringLiteral("http://host.test/dir/a*@._-$!'()~b中.zip"), "http://host.test/dir/a*@._-$!'()~b%E4%B8%AD.zip" },
        { QStringLiteral("http://host.test/中文/x.zip"), "http://host.test/%E4%B8%AD%E6%96%87/x.zip" },
        { "http://host.test/%E4%B8%AD%E6%96%87/x.zip", "http://host.test/%E4%B8%AD%E6%96%87/x.zip" },
        { QStringLiteral("http://host.test/get.php?name=中文.zip&a=1#frag"), "http://host.test/get.php?name=%E4%B8%AD%E6%96%87.zip&a=1" },
        { "http://host.test/a+b.zip?q=c+d", "http://host.test/a+b.zip?q=c+d" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.request, TDownload::RequestAddress(c.url)) << c.url.toStdString();
}

TEST(DownloadRulesTest, ProgressTextAndRounding)
{
    // 153856 / 1024 = 150.25, 1572864 / 1048576 = 1.50 and 20971520 / 1048576 = 20.00.
    EXPECT_EQ("150.25K/S 1.50M/20.00M", TDownload::ProgressText(153856, 1572864, 20971520));
    // Below 1024 the value stays in bytes without decimals, and an unknown total prints as "0B".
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
    // The callback is asked whether to go on waiting. Nobody else holds the file yet, so this
    // claim succeeds.
    auto first = std::make_unique<TFileClaim>(path, [] { return true; });
    ASSERT_TRUE(first->Held());

    // Answering false gives up instead of waiting, which would otherwise hang the test's own
    // thread.
    TFileClaim refused(dir.path() + "/../" + QDir(dir.path()).dirName() + "/claimed.bin", [] { return false; });
    EXPECT_FALSE(refused.Held()); // the same file under another spelling

    // Written by the second thread and read here while it still runs, hence atomic.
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
    // Must come before join: the second thread's callback keeps answering true, so it would wait
    // without end while the first claim exists.
    first.reset();
    second.join();
    EXPECT_TRUE(secondHeld.load());
}

// A worker against failures: every attempt fails, the partial file stays as it was, and
// the row goes from "downloading" to paused at its position with one failure notice.
struct FailureCase {
    const char* name;
    const char* path;
    // Requests that reach the server over both attempts. It is 0 where the TLS handshake fails,
    // since no request is sent then.
    int expectedRequests;
    // The defaults of this and the next field let the simpler cases list only three values.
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
    // The certificate is issued by the test CA but names only "other.test", so the issuer is in
    // order and just the host name fails to match.
    if (c.tls == FailureCase::WrongHostCert)
        server = std::make_unique<TestServer>(TestCa::Instance().Issue("other.test", "DNS:other.test"));
    else
        server = std::make_unique<TestServer>(c.tls == FailureCase::Plain ? TestServer::Scheme::Http : TestServer::Scheme::Https);
    // Removed before the worker starts, so that it meets a certificate whose issuer it has not
    // been told about.
    if (c.tls == FailureCase::UntrustedCert)
        qunsetenv("QUORVANE_EXTRA_CA");
    ServeFile(*server, "/file.bin", payload, log);
    server->Routes().Get("/status/(\\d+)", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        // The status comes from the path, so "/status/416" answers 416. The body sent with it must
        // not end up in the partial file.
        response.status = std::stoi(request.matches[1].str());
        response.set_content("an error page", "text/html");
    });
    server->Routes().Get("/loop", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        // Redirects to itself; each hop is logged, which makes the worker's redirect limit
        // countable.
        response.set_redirect("/loop");
    });
    server->Routes().Get("/stall", [&](const httplib::Request& request, httplib::Response&) {
        log.Add(request);
        // Far longer than the read timeout of 300 ms set below, so each attempt ends by timing
        // out.
        server->Pause(20000);
    });
    server->Start();

    const std::string partial = payload.substr(0, 1000);
    QString target = Target("file.bin");
    // The parent folder is not created, so opening the file fails although the server answers
    // properly.
    if (c.target == FailureCase::MissingFolder)
        target = Target("removed/file.bin");
    else if (c.target == FailureCase::FullDisk)
        target = "/dev/full";
    else
        ASSERT_TRUE(WriteFile(target, partial));
    const QString url = server->Url(c.path);
    // Stored as already downloading, at 1000 of 5000 bytes; the failure must bring it to paused
    // and leave both numbers alone.
    ASSERT_TRUE(InsertRow(url, target, 1000, 5000, StateDownloading));

    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    int progress = 0;
    std::vector<TDownloadInfo> ended;
    queue.OnProgress = [&](const TDownloadInfo&) { ++progress; };
    queue.OnFinished = [&](const TDownloadInfo& info) { ended.push_back(info); };
    TDownloadTimings timings;
    // Two attempts, so the expected request counts are twice those of a single one.
    timings.Attempts = 2;
    timings.RetryPauseMs = 50;
    timings.ReadTimeoutMs = 300;
    timings.ConnectTimeoutMs = 2000;
    queue.SetWorkerTimings(timings);
    ASSERT_TRUE(queue.StartDownload(url, target, 5000));
    // Waits for the worker to disappear, because a failed download does not raise the owner's
    // count of finishes.
    ASSERT_TRUE(WaitFor([&] { return !queue.HasWorker(url) && !queue.HasStoppingWorkers(); }, 20000));
    DeliverPending();

    EXPECT_EQ(c.expectedRequests, static_cast<int>(log.Count()));
    EXPECT_EQ(0, progress);
    EXPECT_EQ(0, owner.Finished);
    // Two failed attempts produce a single notice, sent when the worker gives up.
    ASSERT_EQ(1u, ended.size());
    EXPECT_TRUE(ended[0].Failed);
    EXPECT_EQ(StatePaused, ended[0].State);
    EXPECT_EQ(1000, ended[0].Position);
    EXPECT_EQ(url, ended[0].Url);
    const TDownloadInfo row = Row(url);
    EXPECT_EQ(1000, row.Position);
    EXPECT_EQ(5000, row.TotalSize);
    EXPECT_EQ(StatePaused, row.State);
    if (c.target == FailureCase::PartialFile) {
        EXPECT_TRUE(partial == ReadFile(target));
    }
    if (c.target == FailureCase::MissingFolder) {
        // The worker must not create the missing folder by itself.
        EXPECT_FALSE(QFileInfo::exists(Target("removed")));
    }
}

// In the redirect loop each attempt makes one request and follows ten redirects, 11 in all, hence
// 2 * 11.
INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest,
    ::testing::Values(FailureCase { "NotFound", "/status/404", 2 }, FailureCase { "RangeNotSatisfiable", "/status/416", 2 },
        FailureCase { "ServerError", "/status/500", 2 }, FailureCase { "RedirectLoop", "/loop", 2 * 11 },
        FailureCase { "Stall", "/stall", 2 },
        FailureCase { "UntrustedCertificate", "/file.bin", 0, FailureCase::PartialFile, FailureCase::UntrustedCert },
        FailureCase { "WrongHostCertificate", "/file.bin", 0, FailureCase::PartialFile, FailureCase::WrongHostCert },
        FailureCase { "FolderRemoved", "/file.bin", 2, FailureCase::MissingFolder },
        FailureCase { "DiskFull", "/file.bin", 2, FailureCase::FullDisk }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Stop must wake a worker that is waiting between attempts, not just one that is transferring.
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
    // With a pause of a minute, an end within one second can only come from Stop.
    timings.RetryPauseMs = 60000;
    // Built directly, not through StartDownload, so the test can watch the thread itself; the
    // queue serves only as the receiver of its notices.
    TDownload worker(&queue, Target("x.bin"), url, timings);
    // Set before start(), so the running thread finds its target in place.
    worker.SetNotifyTarget(queue.Receiver());
    worker.start();
    // The first attempt has failed: the worker sits in its pause before the next.
    ASSERT_TRUE(WaitFor([&] { return asked.load() == 1; }, 10000));
    // A 404 alone must not end the worker, as further attempts remain.
    EXPECT_FALSE(worker.isFinished());
    const auto stoppedAt = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_TRUE(worker.wait(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(1));
    EXPECT_FALSE(worker.IsRunning());
}

} // namespace
