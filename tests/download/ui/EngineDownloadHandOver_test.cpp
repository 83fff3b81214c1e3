// The download hand-over of both engines as the browser runs it: the engine offers a file,
// the queue's worker fetches it. The address must reach the server as the page wrote it,
// and a file behind a log-in must come with the page's session and referrer.
#include "browser/ui/EngineRuntime.h"
#include "browser/ui/TabView.h"
#include "download/Download.h"
#include "download/DownloadQueue.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>

// GoogleTest finds PrintTo through the argument's namespace, so it stands outside the unnamed one
// below. Failures then name the engine instead of showing its raw value.
void PrintTo(EngineKind engine, std::ostream* os)
{
    *os << (engine == EngineKind::Chromium ? "Chromium" : "IE");
}

namespace {

std::string Payload(size_t size)
{
    // Adding i / 241 keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256
    // is (3328 + 1) & 0xFF = 1. A block saved at the wrong offset therefore shows up in the
    // comparison.
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 13 + i / 241) & 0xFF);
    return data;
}

class EngineDownloadHandOver : public ::testing::TestWithParam<EngineKind> {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the profile folder outlasts this function and stays for the whole run of the
        // suite; a plain local would be removed on return.
        static QTemporaryDir appDir;
        ConfigureEngineProfile(appDir.path() + "/");
    }

    void SetUp() override
    {
        m_payload = Payload(70000);
        m_server.Routes().Get("/mail/login", [](const httplib::Request&, httplib::Response& response) {
            // The cookie's path covers both file routes, and HttpOnly hides it from page scripts,
            // so it has to come from the engine's cookie store.
            response.set_header("Set-Cookie", "qbsession=Zx81-Ab; Path=/mail; HttpOnly");
            response.set_content("<!DOCTYPE html><html><head><title>in</title></head><body>in</body></html>",
                "text/html; charset=utf-8");
        });
        // Only for the logged-in user coming from the mail page; anyone else gets the
        // log-in form, with status 200 as real sites answer.
        m_server.Routes().Get(R"(/mail/(files|get)(/.*)?)", [this](const httplib::Request& request, httplib::Response& response) {
            const bool session = request.get_header_value("Cookie").find("qbsession=Zx81-Ab") != std::string::npos;
            const bool referred = request.get_header_value("Referer") == m_server.Url("/mail/login").toStdString();
            const std::string agent = request.get_header_value("User-Agent");
            {
                // Handlers run on the server's threads while the test body reads the same lists.
                std::lock_guard<std::mutex> guard(m_lock);
                // target is the text of the request line before decoding, which is what shows
                // whether %20 survived.
                m_targets.push_back(request.target);
                m_agents.push_back(agent);
            }
            // Makes the engine offer a download instead of showing the response.
            response.set_header("Content-Disposition", "attachment");
            if (session && referred)
                response.set_content(m_payload, "application/octet-stream");
            else
                response.set_content("<form>log in</form>", "application/octet-stream");
        });
        m_server.Start();
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_dir.isValid());

        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 600);
        new QVBoxLayout(m_host.get());
        m_view = CreateTabView(GetParam(), m_host.get(), {});
        m_host->layout()->addWidget(m_view->Widget());
        m_host->show();
    }

    void TearDown() override
    {
        // The view goes first: its widget is a child of the host, which would otherwise delete it
        // under the living view.
        m_view.reset();
        m_host.reset();
    }

    bool Open(const QString& address)
    {
        bool finished = false;
        const QMetaObject::Connection c
            = QObject::connect(m_view.get(), &TabView::LoadFinished, [&](const QString&, bool) { finished = true; });
        m_view->Navigation().Load(address);
        // The signal alone is not enough, as it could belong to an earlier page; the address and
        // the loading flag must agree too.
        const bool ok = WaitFor([&] { return finished && m_view->Url() == address && !m_view->IsLoading(); }, 20000);
        // The lambda refers to the local finished, so it must not stay connected after return.
        QObject::disconnect(c);
        return ok;
    }

    std::string ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }

    std::string m_payload;
    TestServer m_server;
    std::mutex m_lock;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_agents;
    TestDb m_file;
    TDb m_db;
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TabView> m_view;
};

TEST_P(EngineDownloadHandOver, LoggedInFilesArriveByteForByte)
{
    ASSERT_TRUE(Open(m_server.Url("/mail/login")));
    QStringList offered;
    QObject::connect(m_view.get(), &TabView::DownloadRequested,
        [&](const QString& address, const QString&, qint64) { offered << address; });
    TDownloadQueue queue(m_db, nullptr);
    int finished = 0;
    queue.OnFinished = [&](const TDownloadInfo& info) {
        // Another end state is not counted, so a failed download shows up as a timeout in the wait
        // below.
        if (info.State == StateFinished)
            ++finished;
    };

    const struct {
        const char* path; // as the page writes it
        const char* target; // as the server must see it
    } cases[] = {
        { "/mail/files/my%20file%20(1).bin", "/mail/files/my%20file%20(1).bin" },
        { "/mail/files/my%20folder/a.bin", "/mail/files/my%20folder/a.bin" },
        { "/mail/get?name=a%20b&kind=x%20y", "/mail/get?name=a%20b&kind=x%20y" },
        { "/mail/files/%E4%B8%AD%E6%96%87%20%E6%8A%A5%E5%91%8A.bin", "/mail/files/%E4%B8%AD%E6%96%87%20%E6%8A%A5%E5%91%8A.bin" },
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString url = m_server.Url(QString::fromLatin1(c.path));
        m_view->Navigation().Load(url);
        ASSERT_TRUE(WaitFor([&] { return offered.size() == n + 1; }, 20000)) << c.path;
        EXPECT_EQ(url.toStdString(), offered.back().toStdString());
        const QString target = m_dir.path() + "/" + QString::number(n) + ".bin";
        // The size goes in as unknown (-1), even if the engine offered one.
        ASSERT_TRUE(queue.StartDownload(offered.back(), target, -1));
        ++n;
        ASSERT_TRUE(WaitFor([&] { return finished == n; }, 20000)) << c.path;
        std::lock_guard<std::mutex> guard(m_lock);
        // The engine has already asked for the file once to learn that it is an attachment, so the
        // worker's request is the last entry.
        EXPECT_EQ(c.target, m_targets.back());
        // Compared outside EXPECT_EQ so that a mismatch does not print 70000 bytes.
        EXPECT_TRUE(m_payload == ReadAll(target)) << c.path;
        // The engine's own agent, not the worker's.
        EXPECT_NE(TDownload::kUserAgent, m_agents.back());
        EXPECT_NE(std::string::npos, m_agents.back().find("Mozilla/5.0")) << m_agents.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineDownloadHandOver, ::testing::Values(EngineKind::Chromium, EngineKind::Ie),
    [](const ::testing::TestParamInfo<EngineKind>& info) { return info.param == EngineKind::Chromium ? "Chromium" : "IE"; });

} // namespace
