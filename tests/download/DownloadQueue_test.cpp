/*
 * Drives the download queue against local HTTP and HTTPS servers and checks the outcome from
 * several sides: the requests the server logged, the bytes on disk, the database row and the
 * callbacks. A typical test sets up routes, starts the server, builds a queue on the fixture's
 * database, sets the worker timings before the first StartDownload and then waits for the owner
 * probe to count a finish. Route handlers run on the server's threads, so what they share with a
 * test is mostly atomic or locked. Later tests put several queues, or a second process, on one
 * database to check who owns a running download.
 */
#include "download/DownloadQueue.h"

#include "download/DownloadContext.h"

#include "DownloadFixture.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Upper limit of a wait in milliseconds. It has to stay well above the slowest transfer awaited to
// its end, the one paced to about 2.2 s.
constexpr int kWaitMs = 20000;

class DownloadQueueTest : public DownloadFixture {
};

// Records the callbacks of one queue.
struct Calls {
    // The callbacks capture this, so a Calls object must stay where it was built: the queue would
    // go on writing to the old place after a copy or move. Each notice is stored as a copy, which
    // lets a test look at earlier states later.
    explicit Calls(TDownloadQueue& queue)
    {
        queue.OnProgress = [this](const TDownloadInfo& info) { progress.push_back(info); };
        queue.OnFinished = [this](const TDownloadInfo& info) { finished.push_back(info); };
    }
    std::vector<TDownloadInfo> progress;
    std::vector<TDownloadInfo> finished;
};

// Runs its test once for plain HTTP and once for TLS; the parameter goes straight to the server's
// constructor.
class DownloadSchemeTest : public DownloadFixture, public ::testing::WithParamInterface<TestServer::Scheme> {
};

// The first five characters are "http:" or "https", so the same replacement puts the whole scheme
// in capitals in both runs, and the row must still be found under that spelling.
TEST_P(DownloadSchemeTest, FreshDownloadArrivesWhole)
{
    const std::string payload = Payload(300000);
    RequestLog log;
    TestServer server(GetParam());
    ServeFile(server, "/files/setup.exe", payload, log);
    server.Start();
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);

    // The scheme in capitals still selects TLS where it says https.
    const QString url = server.Url("/files/setup.exe").replace(0, 5, server.Root().left(5).toUpper());
    const QString target = Target("setup.exe");
    // No row exists for the address, so the download starts at zero and must replace this file.
    // Appending to it or keeping its text would break the comparison with the payload.
    ASSERT_TRUE(WriteFile(target, "an older file of that name, longer than nothing"));
    ASSERT_TRUE(queue.StartDownload(url, target, static_cast<qint64>(payload.size())));
    // Checked without a wait: by the time StartDownload returns, the row must already read as
    // downloading and the worker must be registered.
    EXPECT_EQ(StateDownloading, Row(url).State);
    EXPECT_TRUE(queue.HasWorker(url));

    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));
    EXPECT_EQ(payload, ReadFile(target));
    // Comparing the whole list also proves that one request was enough. A fresh download sends a
    // range too, starting at byte 0.
    EXPECT_EQ(std::vector<std::string> { "bytes=0-" }, log.Ranges());
    EXPECT_EQ(TDownload::kUserAgent, log.Agents().at(0));
    // Stops the test here if the count is wrong, since the next lines index the first element.
    ASSERT_EQ(1u, calls.finished.size());
    EXPECT_EQ(static_cast<qint64>(payload.size()), calls.finished[0].Position);
    EXPECT_EQ(StateFinished, calls.finished[0].State);
    const TDownloadInfo row = Row(url);
    EXPECT_EQ(StateFinished, row.State);
    EXPECT_EQ(static_cast<qint64>(payload.size()), row.Position);
    EXPECT_EQ(target, row.FileName);
    EXPECT_FALSE(queue.HasWorker(url));
    ASSERT_FALSE(calls.progress.empty());
    // The text reads speed, then position, then total. 300000 / 1024 = 292.97, so the total is
    // fixed, while speed and position depend on timing and are matched only as non-blank text.
    EXPECT_TRUE(calls.progress[0].SpeedText.contains(QRegularExpression("^\\S+/S \\S+/292\\.97K$")))
        << calls.progress[0].SpeedText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, DownloadSchemeTest, ::testing::Values(TestServer::Scheme::Http, TestServer::Scheme::Https),
    [](const ::testing::TestParamInfo<TestServer::Scheme>& info) {
        // The returned text becomes part of the test's name, where googletest accepts only
        // letters, digits and underscores.
        return std::string(info.param == TestServer::Scheme::Http ? "Http" : "Https");
    });

// One situation in which a row with 1000 of 200000 bytes stored is started again.
struct ResumeCase {
    const char* name;
    bool chunkedWholeFile; // the server ignores Range and sends everything
    bool keepFile; // the partial file is still there
    // "bytes=999-" when the partial file can be continued, "bytes=0-" when it is gone and the
    // stored position no longer means anything.
    const char* expectedRange;
    qint64 finalPositionOverSize; // what the finished row reads beyond the file size
};

// googletest finds this overload by argument type and prints the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const ResumeCase& c, std::ostream* out)
{
    *out << c.name;
}

class DownloadResumeTest : public DownloadFixture, public ::testing::WithParamInterface<ResumeCase> {
};

// Sets up the state an interrupted download leaves behind, a row and perhaps a partial file, and
// checks that one request completes the file whatever the server answers to the range.
TEST_P(DownloadResumeTest, ResumesFromTheStoredPosition)
{
    const ResumeCase& c = GetParam();
    const std::string payload = Payload(200000);
    RequestLog log;
    TestServer server;
    if (c.chunkedWholeFile)
        ServeChunked(server, "/big.bin", payload, log);
    else
        ServeFile(server, "/big.bin", payload, log);
    server.Start();

    const QString url = server.Url("/big.bin");
    const QString target = Target("big.bin");
    // 1000 bytes stored; the last of them is wrong and must be fetched again.
    if (c.keepFile) {
        std::string partial = payload.substr(0, 1000);
        // Adding one changes the byte whatever its value was, so a resume from 1000 instead of 999
        // would leave a wrong byte at index 999.
        partial[999] = static_cast<char>(partial[999] + 1);
        // The file is now longer than the stored position. The 199001 bytes from index 999 onward
        // must overwrite both the damaged byte and this tail.
        ASSERT_TRUE(WriteFile(target, partial + "tail of garbage"));
    }
    ASSERT_TRUE(InsertRow(url, target, 1000, static_cast<qint64>(payload.size()), StatePaused));

    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);
    // The size is passed as 0, as if unknown; the row already holds 200000.
    ASSERT_TRUE(queue.StartDownload(url, target, 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));

    EXPECT_EQ(std::vector<std::string> { c.expectedRange }, log.Ranges());
    // The sizes are compared first because a mismatch then prints two numbers; the content check
    // below avoids dumping 200000 bytes into the log.
    EXPECT_EQ(payload.size(), ReadFile(target).size());
    EXPECT_TRUE(payload == ReadFile(target));
    ASSERT_FALSE(calls.progress.empty());
    // A real resume counts on from 999, so its first report must lie above that. When the transfer
    // begins again from the first byte, a position above 0 is all that can be asked.
    EXPECT_GT(calls.progress[0].Position, c.keepFile && !c.chunkedWholeFile ? 999 : 0);
    const TDownloadInfo row = Row(url);
    EXPECT_EQ(StateFinished, row.State);
    EXPECT_EQ(static_cast<qint64>(payload.size()) + c.finalPositionOverSize, row.Position);
    // Resuming must update the existing row, not add a second one for the same address.
    EXPECT_EQ(1, RowCount());
}

// A resume asks from one byte before the stored position and counts from there, so a
// finished row's position is the file's size.
INSTANTIATE_TEST_SUITE_P(Resume, DownloadResumeTest,
    ::testing::Values(ResumeCase { "PartialFileKept", false, true, "bytes=999-", 0 },
        ResumeCase { "PartialFileDeleted", false, false, "bytes=0-", 0 },
        ResumeCase { "ServerSendsWholeFile", true, true, "bytes=999-", 0 }),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// The first connection breaks after 100000 of 400000 bytes. The worker must go on by itself from
// the progress already reported, without a second StartDownload.
TEST_F(DownloadQueueTest, DroppedTransferIsResumedByTheNextAttempt)
{
    const std::string payload = Payload(400000);
    RequestLog log;
    std::atomic<int> requests { 0 };
    TestServer server;
    server.Routes().Get("/drop.bin", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        // fetch_add returns the value before the addition, so only the first request sees 0 and
        // gets the broken transfer.
        const bool first = requests.fetch_add(1) == 0;
        response.set_content_provider(payload.size(), "application/octet-stream",
            [&, first](size_t offset, size_t length, httplib::DataSink& sink) {
                // Reached once the first 100000 bytes are out. The pause leaves the client time to
                // take them in and report them before returning false makes httplib close the
                // connection.
                if (first && offset >= 100000) {
                    server.Pause(300);
                    return false; // the connection drops mid-body
                }
                // In the first transfer the write is cut so that the offset lands exactly on
                // 100000: at offset 0 it sends up to 100000 bytes. Later requests send at most
                // 65536 at a time. For a range, httplib counts offsets from the start of the whole
                // body, so the same pointer arithmetic serves both.
                const size_t n = std::min<size_t>(length, first ? 100000 - offset : 65536);
                return sink.write(payload.data() + offset, n);
            });
    });
    server.Start();

    const QString url = server.Url("/drop.bin");
    const QString target = Target("drop.bin");
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    TDownloadTimings timings = Fast();
    // A longer pause than the one before the drop, so that the progress notice can be handled
    // before the second attempt chooses its range.
    timings.RetryPauseMs = 500;
    queue.SetWorkerTimings(timings);
    ASSERT_TRUE(queue.StartDownload(url, target, static_cast<qint64>(payload.size())));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));

    EXPECT_TRUE(payload == ReadFile(target));
    const std::vector<std::string> ranges = log.Ranges();
    // Must stop the test on a mismatch, because ranges[1] is read below. The exact start of the
    // second range is not checked, since it depends on how much had been reported.
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ("bytes=0-", ranges[0]);
    EXPECT_NE("bytes=0-", ranges[1]); // the reported progress is kept
    EXPECT_EQ(StateFinished, Row(url).State);
}

// Stopping must take effect in the row at once, cut the connection soon after, and let no late
// notice from the old worker change anything.
TEST_F(DownloadQueueTest, StopBreaksOffAndNothingFollows)
{
    const std::string payload = Payload(4000000);
    RequestLog log;
    // Set by a server thread and polled by the test, hence atomic.
    std::atomic<bool> disconnected { false };
    TestServer server;
    server.Routes().Get("/slow.bin", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        response.set_content_provider(payload.size(), "application/octet-stream",
            [&](size_t offset, size_t length, httplib::DataSink& sink) {
                // Paces the body: 4000000 bytes in pieces of 8192 make 489 pieces, at 20 ms each
                // almost ten seconds, so the transfer is still running when the test stops it. A
                // false result from Pause ends the body early.
                if (!server.Pause(20))
                    return false;
                // A failed write is how the server notices that the client has gone.
                if (!sink.write(payload.data() + offset, std::min<size_t>(length, 8192))) {
                    disconnected = true;
                    return false;
                }
                return true;
            });
    });
    server.Start();

    const QString url = server.Url("/slow.bin");
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);
    ASSERT_TRUE(queue.StartDownload(url, Target("slow.bin"), static_cast<qint64>(payload.size())));
    // Waits for a stored position above 0, so that the later check of an unchanged position
    // compares a real value.
    ASSERT_TRUE(WaitFor([&] { return Row(url).Position > 0; }, kWaitMs));

    queue.StopDownload(url);
    const auto stoppedAt = std::chrono::steady_clock::now();
    EXPECT_EQ(StatePaused, Row(url).State);
    EXPECT_FALSE(queue.HasWorker(url));
    // Both values are taken directly after the stop; they are the baseline that late notices must
    // not move.
    const size_t progressAtStop = calls.progress.size();
    const qint64 positionAtStop = Row(url).Position;

    ASSERT_TRUE(WaitFor([&] { return disconnected.load(); }, 5000));
    // Reading the body to its end would take almost ten seconds, so a disconnect within two shows
    // that the transfer was broken off.
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(2));
    // Whatever the stopped worker still posts has arrived once it has ended.
    ASSERT_TRUE(WaitFor([&] { return !queue.HasStoppingWorkers(); }, 5000));
    // Notices already posted are handed out before the counts are compared; otherwise a late one
    // could slip in unseen after the checks.
    DeliverPending();
    EXPECT_EQ(progressAtStop, calls.progress.size());
    EXPECT_TRUE(calls.finished.empty());
    EXPECT_EQ(0, owner.Finished);
    EXPECT_EQ(StatePaused, Row(url).State);
    EXPECT_EQ(positionAtStop, Row(url).Position);
    // A stop must not be taken for a failure: a second request here would mean the worker had
    // tried again.
    EXPECT_EQ(1u, log.Count());
}

// A chunked answer names no length and the caller passes 0, so the end of the body is the only
// sign of completion.
TEST_F(DownloadQueueTest, BodyOfUnannouncedSizeIsReportedFinished)
{
    const std::string payload = Payload(150000);
    RequestLog log;
    TestServer server;
    ServeChunked(server, "/stream", payload, log);
    server.Start();

    const QString url = server.Url("/stream");
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);
    ASSERT_TRUE(queue.StartDownload(url, Target("stream.dat"), 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));

    EXPECT_TRUE(payload == ReadFile(Target("stream.dat")));
    ASSERT_EQ(1u, calls.finished.size());
    // The size was unknown at the start, so the number of bytes received becomes the total, both
    // in the notice and in the row.
    EXPECT_EQ(static_cast<qint64>(payload.size()), calls.finished[0].TotalSize);
    const TDownloadInfo row = Row(url);
    EXPECT_EQ(StateFinished, row.State);
    EXPECT_EQ(static_cast<qint64>(payload.size()), row.Position);
    EXPECT_EQ(static_cast<qint64>(payload.size()), row.TotalSize);
}

// Addresses come in with or without percent-encoding, and both forms must reach the server encoded
// exactly once: a space becomes "%20", while an existing "%20" must not turn into "%2520".
TEST_F(DownloadQueueTest, EscapedAndUnescapedAddressesArriveByteForByte)
{
    const std::string payload = Payload(5000);
    RequestLog log;
    TestServer server;
    // Matches any path, so a wrongly encoded address still gets its file and shows up as a
    // difference in the logged target instead of as a time-out.
    ServeFile(server, R"(/.*)", payload, log);
    server.Start();

    const struct {
        QString path; // as handed over: engines now hand addresses encoded
        std::string target; // what the server must see
    } cases[] = {
        { "/files/my%20file%20(1).bin", "/files/my%20file%20(1).bin" },
        { "/files/my file (1).bin", "/files/my%20file%20(1).bin" },
        { "/my%20folder/a.bin", "/my%20folder/a.bin" },
        { "/my folder/b.bin", "/my%20folder/b.bin" },
        { "/get?name=a%20b&kind=x%20y", "/get?name=a%20b&kind=x%20y" },
        { "/get?name=c d&kind=x y", "/get?name=c%20d&kind=x%20y" },
        { QStringLiteral("/files/中文 报告(1).zip"), "/files/%E4%B8%AD%E6%96%87%20%E6%8A%A5%E5%91%8A(1).zip" },
        { "/files/%E4%B8%AD%E6%96%87%20b.zip", "/files/%E4%B8%AD%E6%96%87%20b.zip" },
    };
    // One probe and one queue serve all cases, so Finished adds up and is compared with the number
    // of downloads started so far.
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    int n = 0;
    for (const auto& c : cases) {
        // Joined as plain text, so the path reaches the queue exactly as the table spells it.
        const QString url = server.Root() + c.path;
        // A separate file for each case, so that none can pass on bytes an earlier one left
        // behind.
        const QString target = Target(QString::number(n) + ".bin");
        ASSERT_TRUE(queue.StartDownload(url, target, 5000));
        // Raised before the wait: after the first start n is 1, which is the count that finish
        // must bring.
        ++n;
        ASSERT_TRUE(WaitFor([&] { return owner.Finished == n; }, kWaitMs)) << c.path.toStdString();
        EXPECT_EQ(c.target, log.Targets().back());
        EXPECT_TRUE(payload == ReadFile(target)) << c.path.toStdString();
        // The row keeps the address as given: it is the download's identity.
        EXPECT_EQ(StateFinished, Row(url).State);
    }
}

// A file behind a log-in: served only with the session cookie the log-in page set and
// with that page as referrer; anything else gets the log-in page, as real sites answer.
TEST_F(DownloadQueueTest, LoggedInDownloadSendsThePagesCookiesReferrerAndAgent)
{
    const std::string payload = Payload(200000);
    TestServer server;
    // Guards the three vectors, which a server thread fills and the test thread reads.
    std::mutex lock;
    std::vector<std::string> cookies;
    std::vector<std::string> referrers;
    std::vector<std::string> agents;
    std::atomic<int> requests { 0 };
    const std::string page = "/mail/inbox?id=7";
    server.Routes().Get("/mail/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=s3cr3t-77; Path=/; HttpOnly");
        response.set_content("<a href='/mail/attach/report 1.pdf'>report</a>", "text/html");
    });
    server.Routes().Get(R"(/mail/attach/.*)", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> guard(lock);
            cookies.push_back(request.get_header_value("Cookie"));
            referrers.push_back(request.get_header_value("Referer"));
            agents.push_back(request.get_header_value("User-Agent"));
        }
        // The first attempt fails, so that the retry must carry them too.
        if (requests.fetch_add(1) == 0) {
            // Ends the first request after its headers were recorded, so the vectors hold an entry
            // for the failed attempt as well.
            response.status = 503;
            return;
        }
        // Searched for inside the header, since the Cookie line also carries the "lang" entry.
        const bool session = request.get_header_value("Cookie").find("session=s3cr3t-77") != std::string::npos;
        const bool referred = request.get_header_value("Referer") == server.Url(QString::fromStdString(page)).toStdString();
        if (session && referred)
            response.set_content(payload, "application/pdf");
        else
            response.set_content("<form>log in</form>", "text/html");
    });
    server.Start();

    const QString url = server.Url("/mail/attach/report%201.pdf");
    const QString target = Target("report 1.pdf");
    TDownloadContext context;
    context.Cookies = "lang=zh; session=s3cr3t-77";
    context.Referrer = server.Url(QString::fromStdString(page)).toUtf8();
    context.UserAgent = "Mozilla/5.0 (X11; Linux x86_64) EngineAgent/1.0";
    // Stored under the exact address and before StartDownload, so that the worker's first request
    // can already carry it.
    RememberDownloadContext(url, context);
    EXPECT_EQ(context, DownloadContextOf(url));

    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    ASSERT_TRUE(queue.StartDownload(url, target, 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));
    EXPECT_TRUE(payload == ReadFile(target));
    {
        // The lock is held only in this block. Kept any longer, it would block the handler of the
        // next download, and the wait for the second finish would run out.
        std::lock_guard<std::mutex> guard(lock);
        // One failed attempt and one retry; the loop below checks that both sent the same three
        // values.
        ASSERT_EQ(2u, cookies.size());
        for (size_t i = 0; i < cookies.size(); ++i) {
            EXPECT_EQ("lang=zh; session=s3cr3t-77", cookies[i]);
            EXPECT_EQ(context.Referrer.toStdString(), referrers[i]);
            EXPECT_EQ(context.UserAgent.toStdString(), agents[i]);
        }
    }

    // Without the context the same address fetches the log-in page.
    const QString other = server.Url("/mail/attach/report%202.pdf");
    // A different address, for which no context was stored. The log-in page comes with a success
    // status, so the queue counts it as a finished download.
    ASSERT_TRUE(queue.StartDownload(other, Target("report 2.pdf"), 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 2; }, kWaitMs));
    EXPECT_EQ("<form>log in</form>", ReadFile(Target("report 2.pdf")));
    std::lock_guard<std::mutex> guard(lock);
    // The last entries belong to the second download: the agent falls back to the built-in one and
    // there is no cookie, so nothing leaks over from the first address.
    EXPECT_EQ(TDownload::kUserAgent, agents.back());
    EXPECT_EQ("", cookies.back());
}

// The first server redirects to the second. The file must arrive through the redirect, but the
// cookies stored for the first address must stay behind.
TEST_F(DownloadQueueTest, TheSessionIsNotSentOnToAnotherHost)
{
    const std::string payload = Payload(3000);
    // Declared before the server that redirects to it, because that one's handler refers to this
    // object and must be gone first.
    TestServer elsewhere;
    // A starting value that differs from an empty header: the final comparison with "" holds only
    // if the handler ran and saw no cookie.
    std::string cookieSeen = "<none>";
    elsewhere.Routes().Get("/file.bin", [&](const httplib::Request& request, httplib::Response& response) {
        cookieSeen = request.get_header_value("Cookie");
        response.set_content(payload, "application/octet-stream");
    });
    elsewhere.Start();
    TestServer site;
    site.Routes().Get("/go", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(elsewhere.Url("/file.bin").toStdString());
    });
    site.Start();

    const QString url = site.Url("/go");
    TDownloadContext context;
    context.Cookies = "session=s3cr3t-88";
    RememberDownloadContext(url, context);
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    ASSERT_TRUE(queue.StartDownload(url, Target("go.bin"), 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));
    EXPECT_TRUE(payload == ReadFile(Target("go.bin")));
    EXPECT_EQ("", cookieSeen);
}

// Written out unchanged, these values would end their own header line and begin another. One uses
// CR LF and the other a bare LF, so both forms are covered.
TEST_F(DownloadQueueTest, AContextValueWithALineBreakAddsNoHeader)
{
    RequestLog log;
    // Not empty at first, so the check for "" also shows that the request arrived.
    std::string injected = "<none>";
    TestServer server;
    const std::string payload = Payload(1000);
    server.Routes().Get("/f.bin", [&](const httplib::Request& request, httplib::Response& response) {
        log.Add(request);
        injected = request.get_header_value("X-Injected");
        response.set_content(payload, "application/octet-stream");
    });
    server.Start();
    const QString url = server.Url("/f.bin");
    TDownloadContext context;
    context.UserAgent = "Agent\r\nX-Injected: 1";
    context.Referrer = "http://127.0.0.1/\nX-Injected: 2";
    RememberDownloadContext(url, context);
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    ASSERT_TRUE(queue.StartDownload(url, Target("f.bin"), 0));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));
    EXPECT_EQ("", injected);
    // The agent is dropped as a whole, not cut at the break: the server sees the built-in one and
    // not "Agent".
    EXPECT_EQ(TDownload::kUserAgent, log.Agents().at(0));
}

// Covers a second start for an address whose worker is still busy: one row, one finish notice, and
// the file at the newer path.
TEST_F(DownloadQueueTest, StartingAQueuedUrlKeepsItsRowAndReplacesItsWorker)
{
    const std::string payload = Payload(600000);
    RequestLog log;
    TestServer server;
    // 600000 bytes in pieces of 8192 with 10 ms between them take about 0.7 s, so the first
    // transfer is still under way when the second start comes.
    ServeChunked(server, "/file.bin", payload, log, 8192, 10);
    server.Start();

    const QString url = server.Url("/file.bin");
    // The row exists beforehand under another file name; the apostrophe in it would break a
    // statement built by pasting text together.
    ASSERT_TRUE(InsertRow(url, "/somewhere/it's old.bin", 0, 0, StatePaused));
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);

    ASSERT_TRUE(queue.StartDownload(url, Target("first.bin"), 0));
    // Waits until the first worker's request has reached the server. Without this it might be
    // replaced before asking, and the final count of two requests would not hold.
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1 && Row(url).State == StateDownloading; }, kWaitMs));
    // Started again while its worker runs: the old worker stops, the new one writes the
    // file path passed now.
    ASSERT_TRUE(queue.StartDownload(url, Target("second.bin"), 0));
    // The finish alone is not enough: the replaced worker must have ended too, so that the checks
    // below see whatever it still posted.
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1 && !queue.HasStoppingWorkers(); }, kWaitMs));
    DeliverPending();

    EXPECT_EQ(1, RowCount());
    // Starting again leaves the stored name alone, although the bytes go to the path passed in.
    EXPECT_EQ("/somewhere/it's old.bin", Row(url).FileName);
    EXPECT_EQ(StateFinished, Row(url).State);
    EXPECT_TRUE(payload == ReadFile(Target("second.bin")));
    // The replaced worker must not report a finish of its own.
    EXPECT_EQ(1u, calls.finished.size());
    EXPECT_EQ(1, owner.Finished);
    EXPECT_EQ(2u, log.Count());
}

// Paused rows go as well as finished ones: the row at 5 of 20 bytes is deleted, and only the one
// marked as downloading stays. No worker is started, so the addresses are not contacted.
TEST_F(DownloadQueueTest, ClearInactiveKeepsOnlyRunningRows)
{
    ASSERT_TRUE(InsertRow("http://127.0.0.1:1/a", "/t/a", 10, 20, StateDownloading));
    ASSERT_TRUE(InsertRow("http://127.0.0.1:1/b", "/t/b", 20, 20, StateFinished));
    ASSERT_TRUE(InsertRow("http://127.0.0.1:1/c", "/t/c", 20, 20, StateFinished));
    ASSERT_TRUE(InsertRow("http://127.0.0.1:1/d", "/t/d", 5, 20, StatePaused));
    TDownloadQueue queue(m_db, nullptr);
    EXPECT_TRUE(queue.ClearInactive());
    const QList<TDownloadInfo> rows = queue.LoadDownloads();
    ASSERT_EQ(1, rows.size());
    EXPECT_EQ("http://127.0.0.1:1/a", rows[0].Url);
}

// Addresses are compared as exact text, and names, sizes and quotes must come back from the
// database unchanged.
TEST_F(DownloadQueueTest, RowsAreStoredAndReadExactly)
{
    TDownloadQueue queue(m_db, nullptr);
    TDownloadInfo info;
    info.FileName = QStringLiteral("/下载/it's \"quoted\".zip");
    info.Url = "http://Example.test/A";
    // Above 4294967296, so a 32-bit column or conversion would show up: it would leave 705032704.
    info.Position = 5000000000LL;
    info.TotalSize = 6000000000LL;
    info.State = StatePaused;
    ASSERT_TRUE(queue.AddRecord(info));
    EXPECT_EQ(info, queue.LoadDownload(info.Url));
    EXPECT_TRUE(queue.DownloadExists(info.Url));
    // Neither a different case in the host nor a trailing slash may match; the address is a plain
    // key here and is not normalised.
    EXPECT_FALSE(queue.DownloadExists("http://example.test/A"));
    EXPECT_FALSE(queue.DownloadExists("http://Example.test/A/"));
    // A lookup that finds nothing returns a default-constructed record.
    EXPECT_EQ(TDownloadInfo(), queue.LoadDownload("http://example.test/A"));

    const auto stamp = m_db.Query("SELECT create_time FROM qb_download WHERE url = ?", { info.Url });
    ASSERT_TRUE(stamp && !stamp->Eof());
    // The creation time is kept in seconds since the epoch; five seconds of tolerance cover a slow
    // run.
    EXPECT_NEAR(QDateTime::currentSecsSinceEpoch(), stamp->Int("create_time"), 5);

    // An address of 1019 characters and a path of 261 are both refused, and the row count below
    // shows that a refused start leaves no row behind.
    EXPECT_FALSE(queue.StartDownload("http://127.0.0.1:1/" + QString(1000, 'u'), Target("x"), 0));
    EXPECT_FALSE(queue.StartDownload("http://127.0.0.1:1/x", "/" + QString(260, 'p'), 0));
    EXPECT_EQ(1, RowCount());

    EXPECT_TRUE(queue.DeleteDownload(info.Url));
    EXPECT_EQ(0, RowCount());
}

// Ending the queue must leave the rows ready to be resumed. Each body would take almost ten
// seconds, so neither download can finish first.
TEST_F(DownloadQueueTest, DestructionPausesRunningRowsAndKeepsPositions)
{
    const std::string payload = Payload(4000000);
    RequestLog log;
    TestServer server;
    ServeChunked(server, "/a.bin", payload, log, 8192, 20);
    ServeChunked(server, "/b.bin", payload, log, 8192, 20);
    server.Start();
    const QString a = server.Url("/a.bin");
    const QString b = server.Url("/b.bin");
    {
        // The inner scope destroys the queue while the server is still sending; the rows are read
        // only after that.
        TDownloadQueue queue(m_db, nullptr);
        queue.SetWorkerTimings(Fast());
        ASSERT_TRUE(queue.StartDownload(a, Target("a.bin"), 0));
        ASSERT_TRUE(queue.StartDownload(b, Target("b.bin"), 0));
        // Both rows need a stored position first, or the checks after the block could not tell a
        // kept position from one that was not there yet.
        ASSERT_TRUE(WaitFor([&] { return Row(a).Position > 0 && Row(b).Position > 0; }, kWaitMs));
    }
    EXPECT_EQ(StatePaused, Row(a).State);
    EXPECT_EQ(StatePaused, Row(b).State);
    EXPECT_GT(Row(a).Position, 0);
    EXPECT_GT(Row(b).Position, 0);
}

// Started by ResetActiveSparesRowsAnotherProcessRuns in a process of its own: runs one
// download until the parent releases or kills it.
TEST_F(DownloadQueueTest, ChildProcessHoldsARunningDownload)
{
    // Set only by the parent test. In an ordinary run it is empty and the test skips itself.
    const QString database = QString::fromUtf8(qgetenv("QB_TEST_CHILD_DB"));
    if (database.isEmpty())
        GTEST_SKIP() << "only as the child of ResetActiveSparesRowsAnotherProcessRuns";
    const QString folder = QString::fromUtf8(qgetenv("QB_TEST_CHILD_FOLDER"));
    // A connection of its own to the parent's database file, so the two processes share nothing
    // but files.
    TDb shared;
    ASSERT_TRUE(shared.Open(database));
    TDownloadQueue queue(shared, nullptr);
    ASSERT_TRUE(queue.StartDownload(QString::fromUtf8(qgetenv("QB_TEST_CHILD_URL")), folder + "/slow.bin", 0));
    // Written after StartDownload has succeeded, so a parent that sees this file can rely on the
    // row being there and marked as downloading.
    ASSERT_TRUE(WriteFile(folder + "/ready", "ready"));
    // The time limit keeps a child from hanging on if its parent dies without releasing it.
    WaitFor([&] { return QFileInfo::exists(folder + "/release"); }, 60000);
}

// Two rows claim to be downloading, but only one has a live worker, in a child process. The reset
// must tell them apart, and must pause that one too after the child is killed.
TEST_F(DownloadQueueTest, ResetActiveSparesRowsAnotherProcessRuns)
{
    TestServer server;
    // Holds the request open without an answer, so the child's download stays running and receives
    // no data.
    server.Routes().Get("/slow.bin", [&server](const httplib::Request&, httplib::Response&) { server.Pause(60000); });
    server.Start();
    const QString running = server.Url("/slow.bin");
    const QString stale = "http://127.0.0.1:1/stale.bin";
    // Marked as downloading with no worker anywhere, as a crashed process would leave it.
    ASSERT_TRUE(InsertRow(stale, Target("stale.bin"), 10, 20, StateDownloading));

    QProcess child;
    // Starts from the parent's own environment, so the child keeps the settings it needs to run,
    // and adds the three variables it reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QB_TEST_CHILD_DB", m_file.Path());
    environment.insert("QB_TEST_CHILD_URL", running);
    environment.insert("QB_TEST_CHILD_FOLDER", m_dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs this same test program again, with a filter that selects only the child's part.
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=DownloadQueueTest.ChildProcessHoldsARunningDownload" });
    ASSERT_TRUE(child.waitForStarted(kWaitMs));
    // Without this wait the reset could run before the child owns its download.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Target("ready")); }, kWaitMs));
    ASSERT_EQ(StateDownloading, Row(running).State);

    // A second browser process starting up: only the row nobody runs is paused.
    TDownloadQueue queue(m_db, nullptr);
    EXPECT_TRUE(queue.ResetActive());
    EXPECT_EQ(StateDownloading, Row(running).State);
    EXPECT_EQ(StatePaused, Row(stale).State);
    // The reset changes the state only; the position stays, so the download can be resumed.
    EXPECT_EQ(10, Row(stale).Position);
    // Nor does it write the file the other process is writing.
    EXPECT_FALSE(queue.StartDownload(running, Target("slow.bin"), 0));

    // The mark dies with its process, however that ends.
    child.kill();
    // kill() gives the child no chance to run destructors, so its row still says downloading.
    // Waiting for the process to be gone ensures that its mark has gone with it before the second
    // reset.
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    EXPECT_TRUE(queue.ResetActive());
    EXPECT_EQ(StatePaused, Row(running).State);
}

// The same ownership rule between two queues of one process: the second may neither reset nor
// start what the first is running.
TEST_F(DownloadQueueTest, ResetActiveKeepsThisProcesssRunningRowsUntilTheQueueEnds)
{
    TestServer server;
    server.Routes().Get("/slow.bin", [&server](const httplib::Request&, httplib::Response&) { server.Pause(60000); });
    server.Start();
    const QString url = server.Url("/slow.bin");
    {
        TDownloadQueue queue(m_db, nullptr);
        ASSERT_TRUE(queue.StartDownload(url, Target("slow.bin"), 0));
        // Declared after the first queue, so it is destroyed first and the row is paused only when
        // the owning queue ends.
        TDownloadQueue other(m_db, nullptr);
        EXPECT_TRUE(other.ResetActive());
        EXPECT_EQ(StateDownloading, Row(url).State);
        // Started again, the new worker owns the download as the old one did.
        ASSERT_TRUE(queue.StartDownload(url, Target("slow.bin"), 0));
        // Refused even though the target file differs: it is the address that is owned, and
        // replacing the worker must not leave a gap in that ownership.
        EXPECT_FALSE(other.StartDownload(url, Target("other.bin"), 0));
    }
    EXPECT_EQ(StatePaused, Row(url).State);
}

// Pacing the body over more than two seconds gives room for several reports, whose number is then
// held against the time that passed.
TEST_F(DownloadQueueTest, ProgressComesAtMostOnceASecond)
{
    const std::string payload = Payload(300000);
    RequestLog log;
    TestServer server;
    // 300000 bytes in pieces of 4096 make 74 pieces, each followed by 30 ms.
    ServeChunked(server, "/paced.bin", payload, log, 4096, 30); // about 2.2 s
    server.Start();

    const QString url = server.Url("/paced.bin");
    OwnerProbe owner;
    TDownloadQueue queue(m_db, &owner);
    queue.SetWorkerTimings(Fast());
    Calls calls(queue);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(queue.StartDownload(url, Target("paced.bin"), static_cast<qint64>(payload.size())));
    ASSERT_TRUE(WaitFor([&] { return owner.Finished == 1; }, kWaitMs));
    // Measured from before the start to after the finish, so it can only overstate the transfer
    // time and does not make the limit below too strict.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_GE(calls.progress.size(), 2u);
    // The added second allows for a report right at the start: a run of 2.2 s may bring three, but
    // not four.
    EXPECT_LE(static_cast<double>(calls.progress.size()), seconds + 1.0);
    // Positions must rise strictly, so a repeated report without new data would fail here.
    for (size_t i = 1; i < calls.progress.size(); ++i)
        EXPECT_GT(calls.progress[i].Position, calls.progress[i - 1].Position);
    EXPECT_TRUE(calls.progress.back().SpeedText.endsWith("/292.97K"));
}

} // namespace
