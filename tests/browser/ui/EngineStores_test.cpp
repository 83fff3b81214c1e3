// After a clear with only the cookie box ticked, a page that set cookies in either engine no
// longer sends them, without a restart.
#include "browser/chromium/ChromiumStores.h"
#include "browser/ui/EngineRuntime.h"
#include "browser/ie/IeStores.h"
#include "browser/ui/TabView.h"
#include "download/DownloadQueue.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "history/ui/ClearCache.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TestServer.h"
#include "support/Wait.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>

// Takes a real view of either engine through four stages against a local server: receive a cookie,
// send it back, clear, and load again. SetUp builds the server, database, stores and view, and the
// test then reads what the /see route last recorded. That first /see load matters, because without
// it a cookie that was never stored would look like one that was cleared. The route handlers write
// under m_lock because they run off the test's thread, and SeenCookies takes the same lock.
void PrintTo(EngineKind engine, std::ostream* os)
{
    *os << (engine == EngineKind::Chromium ? "Chromium" : "IE");
}

namespace {

class EngineStoresTest : public ::testing::TestWithParam<EngineKind> {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the directory outlives this function and the profile path stays valid until
        // the program ends.
        static QTemporaryDir appDir;
        ConfigureEngineProfile(appDir.path() + "/");
    }

    void SetUp() override
    {
        m_server.Routes().Get("/set", [](const httplib::Request&, httplib::Response& response) {
            // Max-Age makes this a persistent cookie rather than a session one, and Path=/ makes
            // it go out with /see as well.
            response.set_header("Set-Cookie", "qb_keep=1; Max-Age=3600; Path=/");
            response.set_header("Cache-Control", "no-store");
            response.set_content("<html><head><title>set</title></head><body>set</body></html>", "text/html");
        });
        m_server.Routes().Get("/see", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_seen = request.get_header_value("Cookie");
                ++m_seenCount;
            }
            response.set_header("Cache-Control", "no-store");
            response.set_content("<html><head><title>see</title></head><body>see</body></html>", "text/html");
        });
        m_server.Start();
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        m_config = std::make_unique<TConfig>(m_db);
        m_config->Load();
        m_history = std::make_unique<THistory>(m_db);
        m_pageLog = std::make_unique<TPageLog>(m_db);
        m_host.resize(800, 600);
        // A layout built with a parent widget installs itself there, so the pointer need not be
        // kept.
        new QVBoxLayout(&m_host);
        m_view = CreateTabView(GetParam(), &m_host);
        m_host.layout()->addWidget(m_view->Widget());
        m_host.show();
    }

    bool Open(const QString& address)
    {
        bool finished = false;
        auto c = QObject::connect(m_view.get(), &TabView::LoadFinished, [&](const QString&, bool) { finished = true; });
        m_view->Navigation().Load(address);
        const bool ok = WaitFor([&] { return finished && !m_view->IsLoading(); }, 30000);
        // The handler refers to the local flag, so it must be gone before this function returns.
        QObject::disconnect(c);
        return ok;
    }
    std::string SeenCookies()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }

    TestServer m_server;
    std::mutex m_lock;
    std::string m_seen;
    int m_seenCount = 0;
    TestDb m_file;
    // Members are destroyed in reverse order: the view before its host widget, and the stores
    // before the database they were built on.
    TDb m_db;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<THistory> m_history;
    std::unique_ptr<TPageLog> m_pageLog;
    QWidget m_host;
    std::unique_ptr<TabView> m_view;
};

TEST_P(EngineStoresTest, CookiesAreGoneAfterAClearWithoutARestart)
{
    ASSERT_TRUE(Open(m_server.Url("/set")));
    ASSERT_TRUE(Open(m_server.Url("/see")));
    ASSERT_NE(std::string::npos, SeenCookies().find("qb_keep=1")) << SeenCookies();

    auto chromium = CreateChromiumStores();
    auto ie = CreateIeStores();
    TFormClearCache form(*m_history, *m_pageLog, nullptr, *m_config, { chromium.get(), ie.get() });
    form.show();
    form.SetItems({ false, false, false, false, true });
    form.findChild<QPushButton*>("ButtonClear")->click();
    // The form's disappearance counts as the end of the clear; loading earlier could still send
    // the cookie.
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }, 20000));

    // If this request never reached the server, the old header with qb_keep would still be
    // recorded and the check below would fail.
    ASSERT_TRUE(Open(m_server.Url("/see?again")));
    EXPECT_EQ(std::string::npos, SeenCookies().find("qb_keep")) << SeenCookies();
}

INSTANTIATE_TEST_SUITE_P(BothEngines, EngineStoresTest, ::testing::Values(EngineKind::Chromium, EngineKind::Ie));

} // namespace
