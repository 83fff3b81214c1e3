// The same contract for both engine adapters, against a local server on 127.0.0.1.
#include "browser/chromium/EngineRuntime.h"
#include "browser/ui/TabView.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QAuthenticator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

QString Html(const char* title, const char* body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>%2</body></html>")
        .arg(QString::fromUtf8(title), QString::fromUtf8(body));
}

// The routes the contract needs, served on a free port of 127.0.0.1.
class LocalServer {
public:
    LocalServer()
    {
        auto page = [](const char* title, const char* body) {
            return [title, body](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html(title, body).toStdString(), "text/html; charset=utf-8");
            };
        };
        m_server.Get("/one", page("Page One", "<p>first QB_MARKER_ONE page</p><a href=\"/two\">next</a>"));
        m_server.Get("/two", page("Page Two", "<p>second page</p>"));
        m_server.Get("/tall", page("Tall", "<div style=\"height:3000px;width:100px;background:#ccc\">tall</div>"));
        m_server.Get("/opener", page("Opener",
            "<a id=\"blank\" href=\"/two\" target=\"_blank\" style=\"display:block;width:300px;height:100px\">new tab</a>"));
        m_server.Get("/closer", page("Closer", "<script>setTimeout(function(){window.close();}, 50);</script>"));
        m_server.Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"report.bin\"");
            res.set_content(std::string(1234, 'x'), "application/octet-stream");
        });
        m_server.Get("/lang", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_language = req.get_header_value("Accept-Language");
            }
            res.set_content(Html("Lang", "lang").toStdString(), "text/html; charset=utf-8");
        });
        m_server.Get("/secret", [](const httplib::Request& req, httplib::Response& res) {
            // qb:pw in Base64
            if (req.get_header_value("Authorization") == "Basic cWI6cHc=") {
                res.set_content(Html("Secret", "inside").toStdString(), "text/html; charset=utf-8");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"QbRealm\"");
            res.set_content(Html("Denied", "denied").toStdString(), "text/html; charset=utf-8");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~LocalServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromUtf8(path)); }
    std::string Language()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_language;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_language;
};

class TabViewContract : public ::testing::TestWithParam<EngineKind> {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir appDir;
        ConfigureEngineProfile(appDir.path() + "/");
        s_server = new LocalServer;
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 600);
        new QVBoxLayout(m_host.get());
        m_host->layout()->setContentsMargins(0, 0, 0, 0);
        m_view = NewView(m_host.get());
        m_host->show();
    }

    void TearDown() override
    {
        m_popups.clear();
        m_view.reset();
        m_host.reset();
    }

    std::unique_ptr<TabView> NewView(QWidget* parent, const TabViewOptions& options = {})
    {
        auto view = CreateTabView(GetParam(), parent, options);
        parent->layout()->addWidget(view->Widget());
        return view;
    }

    // Loads and waits for the finished main-frame load of that address.
    bool Open(TabView& view, const QString& address)
    {
        bool finished = false;
        QMetaObject::Connection c = QObject::connect(&view, &TabView::LoadFinished, [&](const QString&, bool) { finished = true; });
        view.Navigation().Load(address);
        const bool ok = WaitFor([&] { return finished && view.Url() == address && !view.IsLoading(); });
        QObject::disconnect(c);
        return ok;
    }

    QVariant Script(TabView& view, const QString& script)
    {
        QVariant result;
        bool done = false;
        view.Source().RunScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; });
        return result;
    }

    static LocalServer* s_server;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TabView> m_view;
    std::vector<std::unique_ptr<TabView>> m_popups;
};

LocalServer* TabViewContract::s_server = nullptr;

TEST_P(TabViewContract, OpensPageWithTitleUrlAndSignals)
{
    QStringList urls, titles;
    QList<bool> loading;
    QObject::connect(m_view.get(), &TabView::UrlChanged, [&](const QString& u) { urls << u; });
    QObject::connect(m_view.get(), &TabView::TitleChanged, [&](const QString& t) { titles << t; });
    QObject::connect(m_view.get(), &TabView::LoadingChanged, [&](bool l) { loading << l; });

    const QString address = s_server->Url("/one");
    ASSERT_TRUE(Open(*m_view, address));
    EXPECT_EQ(m_view->Engine(), GetParam());
    EXPECT_EQ(m_view->Url(), address);
    EXPECT_TRUE(WaitFor([&] { return m_view->Title() == "Page One"; }));
    EXPECT_TRUE(urls.contains(address));
    EXPECT_TRUE(titles.contains("Page One"));
    ASSERT_GE(loading.size(), 2);
    EXPECT_TRUE(loading.first());
    EXPECT_FALSE(loading.last());
    EXPECT_FALSE(m_view->IsPopup());
    EXPECT_GT(m_view->BrowserId(), 0);
}

TEST_P(TabViewContract, GoesBackAndForward)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/one")));
    ASSERT_TRUE(Open(*m_view, s_server->Url("/two")));
    ASSERT_TRUE(WaitFor([&] { return m_view->Navigation().CanGoBack(); }));
    EXPECT_FALSE(m_view->Navigation().CanGoForward());

    m_view->Navigation().Back();
    EXPECT_TRUE(WaitFor([&] { return m_view->Url() == s_server->Url("/one") && !m_view->IsLoading(); }));
    EXPECT_TRUE(WaitFor([&] { return m_view->Navigation().CanGoForward(); }));
    m_view->Navigation().Forward();
    EXPECT_TRUE(WaitFor([&] { return m_view->Url() == s_server->Url("/two") && !m_view->IsLoading(); }));
}

TEST_P(TabViewContract, ScriptWindowGoesThroughPopupHandler)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/opener")));
    std::vector<PopupRequest> requests;
    m_view->SetPopupHandler([&](const PopupRequest& request) -> TabView* {
        requests.push_back(request);
        TabViewOptions options;
        options.popup = true;
        options.openerId = request.openerId;
        m_popups.push_back(NewView(m_host.get(), options));
        return m_popups.back().get();
    });
    Script(*m_view, QStringLiteral("window.open('%1'); true;").arg(s_server->Url("/two")));
    ASSERT_TRUE(WaitFor([&] { return !m_popups.empty() && m_popups[0]->Url() == s_server->Url("/two"); }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].openerId, m_view->BrowserId());
    EXPECT_FALSE(requests[0].openerIsPopup);
    EXPECT_TRUE(requests[0].userLink.isEmpty());
    EXPECT_TRUE(m_popups[0]->IsPopup());
    EXPECT_TRUE(WaitFor([&] { return m_popups[0]->Title() == "Page Two"; }));
}

TEST_P(TabViewContract, RefusedPopupOpensNoView)
{
    ASSERT_TRUE(Open(*m_view, s_server->Url("/opener")));
    int asked = 0;
    m_view->SetPopupHandler([&](const PopupRequest&) -> TabView* {
        ++asked;
        return nullptr;
    });
    // Chromium creates the window after window.open has returned, so only the outcome counts.
    Script(*m_view, QStringLiteral("window.open('%1'); true;").arg(s_server->Url("/two")));
    EXPECT_TRUE(WaitFor([&] { return asked == 1; }));
    Pump(300);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_view->Url(), s_server->Url("/opener"));
}

TEST_P(TabViewContract, WindowCloseAsksToClose)
{
    bool closeRequested = false;
    QObject::connect(m_view.get(), &TabView::CloseRequested, [&] { closeRequested = true; });
    ASSERT_TRUE(Open(*m_view, s_server->Url("/closer")));
    EXPECT_TRUE(WaitFor([&] { return closeRequested; }));
}

INSTANTIATE_TEST_SUITE_P(Engines, TabViewContract, ::testing::Values(EngineKind::Chromium, EngineKind::Ie),
    [](const ::testing::TestParamInfo<EngineKind>& info) { return info.param == EngineKind::Chromium ? "Chromium" : "Ie"; });

} // namespace
