// The engine of a tab, switched by its icon and remembered per host.
#include "support/ui/MainWindowFixture.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/MainMenu.h"
#include "storage/Config.h"
#include "storage/Db.h"

#include <QAction>
#include <QNetworkProxy>

namespace {

class EngineChoiceTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            // The built-in IE domain, reached through this server as a proxy.
            routes.Get(R"(http://oa\.quorvane\.cn/.*)", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("OA"), "text/html; charset=utf-8");
            });
        });
    }

    void ClickKernel() { Click(Frame()->ImageKernel); }

    // Gives the stored kernel value, 1 for a host switched to IE, or -1 when the host has no row.
    int KernelRow(const QString& domain)
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        auto rows = db.Query(QStringLiteral("SELECT kernel FROM qb_domain_kernel WHERE domain = ?"), { domain });
        return rows && !rows->Eof() ? static_cast<int>(rows->Int(QStringLiteral("kernel"))) : -1;
    }

    // The port is part of the stored domain: on port 8080 the key would be "localhost:8080".
    QString LocalhostHost() const { return QStringLiteral("localhost:%1").arg(Server().Port()); }
};

TEST_F(EngineChoiceTest, ATabSwitchedToIeKeepsItsPlaceAndItsHostOpensInIeAfterClosingAndRestarting)
{
    Start(Server().Url("/page/first"));
    Open(LocalhostUrl("/page/a"));
    ASSERT_EQ(Pages()->ActivePageIndex(), 2);
    TBrowserTab* tab = Tabs().CurrentTab();
    ASSERT_EQ(tab->Engine(), EngineKind::Chromium);

    ClickKernel();
    EXPECT_EQ(tab->Engine(), EngineKind::Ie);
    EXPECT_EQ(Tabs().CurrentTab(), tab);
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    // The view is tested for null before its address is read, since the wait may begin before the
    // IE view exists.
    ASSERT_TRUE(WaitFor([&] { return tab->ViewOf(EngineKind::Ie) && tab->ViewOf(EngineKind::Ie)->Url() == LocalhostUrl("/page/a") && Caption(2) == "Page a"; }));
    // The tip names the engine a click would change to, not the one in use: "Chrome内核" on an IE
    // tab, "ie内核" on a Chromium one.
    EXPECT_EQ(Frame()->ImageKernel->toolTip(), QString::fromUtf8("Chrome内核"));
    EXPECT_EQ(Frame()->MainMenu->NPrintPreview->text(), QString::fromUtf8("打印预览"));
    EXPECT_EQ(KernelRow(LocalhostHost()), 1);

    Tabs().PostClose(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
    // Another page of the same host, opened with no engine named: IE can only come from the
    // remembered host, not from the closed tab or its exact address.
    TBrowserTab* again = Open(LocalhostUrl("/page/b"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Engine(), EngineKind::Ie);
    EXPECT_EQ(Frame()->ImageKernel->toolTip(), QString::fromUtf8("Chrome内核"));

    // Closing the window must leave the row in place. The next window then applies it even to the
    // address it is started with.
    Stop();
    EXPECT_EQ(KernelRow(LocalhostHost()), 1);
    Start(LocalhostUrl("/page/c"));
    EXPECT_EQ(Tabs().CurrentTab()->Engine(), EngineKind::Ie);
    EXPECT_EQ(Frame()->ImageKernel->toolTip(), QString::fromUtf8("Chrome内核"));
    EXPECT_EQ(Frame()->MainMenu->NSaveImage->text(), QString::fromUtf8("保存网页为图片"));
    EXPECT_TRUE(WaitFor([&] { return Caption(1) == "Page c"; }));
}

TEST_F(EngineChoiceTest, SwitchingThereAndBackReusesBothViews)
{
    Start(Server().Url("/page/a"));
    TBrowserTab* tab = Tabs().CurrentTab();
    ClickKernel();
    ASSERT_TRUE(WaitFor([&] { return tab->ViewOf(EngineKind::Ie) && tab->ViewOf(EngineKind::Ie)->Url() == Server().Url("/page/a"); }));
    // Both pointers are kept so that the end of the test can tell the same views from newly
    // created ones.
    TabView* chromium = tab->ViewOf(EngineKind::Chromium);
    TabView* ie = tab->ViewOf(EngineKind::Ie);
    EXPECT_FALSE(tab->secondEngineMissing);
    EXPECT_EQ(TTabManager::LiveViewCount(), 2);

    ClickKernel();
    EXPECT_EQ(tab->Engine(), EngineKind::Chromium);
    EXPECT_EQ(Frame()->ImageKernel->toolTip(), QString::fromUtf8("ie内核"));
    EXPECT_EQ(Frame()->MainMenu->NPrintPreview->text(), QString::fromUtf8("打印预览（请切换到IE内核）"));
    // The engine being left is sent to about:blank, so the page is open in one engine at a time
    // although both views stay alive.
    ASSERT_TRUE(WaitFor([&] { return chromium->Url() == Server().Url("/page/a") && ie->Url() == "about:blank"; }));
    EXPECT_TRUE(chromium->Widget()->isVisible());
    EXPECT_FALSE(ie->Widget()->isVisible());

    ClickKernel();
    EXPECT_EQ(tab->Engine(), EngineKind::Ie);
    ASSERT_TRUE(WaitFor([&] { return ie->Url() == Server().Url("/page/a") && chromium->Url() == "about:blank"; }));
    EXPECT_EQ(tab->ViewOf(EngineKind::Chromium), chromium);
    EXPECT_EQ(tab->ViewOf(EngineKind::Ie), ie);
    // Still two after three switches: one view per engine, none created anew.
    EXPECT_EQ(TTabManager::LiveViewCount(), 2);
    // The box shows the page's address and not the about:blank of the hidden view.
    EXPECT_EQ(Frame()->EditUrl->text(), Server().Url("/page/a"));
}

TEST_F(EngineChoiceTest, TheBuiltInIeDomainOpensInIe)
{
    Start();
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    // With the proxy set, the request for oa.quorvane.cn goes to the local server without that
    // name being looked up. The setting applies to the whole application, hence the copy of the
    // previous one.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), Server().Port()));
    // Chromium is asked for explicitly, and the built-in rule has to win over it.
    TBrowserTab* tab = Tabs().OpenInNewTab(QStringLiteral("http://oa.quorvane.cn/"), EngineKind::Chromium);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->Engine(), EngineKind::Ie);
    // The engine is settled before any view is made, so no Chromium view is left behind.
    EXPECT_EQ(tab->ViewOf(EngineKind::Chromium), nullptr);
    EXPECT_TRUE(WaitFor([&] { return Caption(2) == "OA"; }));
    QNetworkProxy::setApplicationProxy(before);
}

TEST_F(EngineChoiceTest, AboutBlankNeverCreatesARow)
{
    Start();
    // Spaces and capitals check that the address is recognised as blank in any spelling. The steps
    // after it try the other ways to a row: opening in IE, clicking the icon, and navigating.
    Tabs().OpenInNewTab(QStringLiteral(" ABOUT:BLANK "), EngineKind::Chromium);
    Tabs().OpenInNewTab(QStringLiteral("about:blank"), EngineKind::Ie);
    ClickKernel();
    Tabs().NavigateCurrent(QStringLiteral("about:blank"));
    ClickKernel();
    ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
    TDb db;
    ASSERT_TRUE(db.Open(m_dbPath));
    // lower() also catches a row stored in capitals. COUNT(*) yields a row even for an empty
    // table, so a missing row means that the query failed.
    auto rows = db.Query(QStringLiteral("SELECT COUNT(*) AS n FROM qb_domain_kernel WHERE lower(domain) LIKE 'about%'"));
    ASSERT_TRUE(rows && !rows->Eof());
    EXPECT_EQ(rows->Int(QStringLiteral("n")), 0);
}

TEST_F(EngineChoiceTest, AChromiumTabReachingAnIeHostMovesToIeButTheCurrentTabStays)
{
    Start(LocalhostUrl("/page/ie"));
    // This click stores localhost as an IE host, which the background tab runs into later.
    ClickKernel();
    ASSERT_EQ(Tabs().CurrentTab()->Engine(), EngineKind::Ie);
    TBrowserTab* background = Open(Server().Url("/page/b"));
    ASSERT_EQ(background->Engine(), EngineKind::Chromium);
    TBrowserTab* current = Open(Server().Url("/page/c"));
    ASSERT_EQ(Tabs().CurrentTab(), current);

    // A link followed in the background tab leads to the host remembered for IE.
    background->ViewOf(EngineKind::Chromium)->Source().RunScript(QStringLiteral("location.href = '%1';").arg(LocalhostUrl("/page/x")));
    ASSERT_TRUE(WaitFor([&] { return background->Engine() == EngineKind::Ie; }));
    EXPECT_TRUE(WaitFor([&] { return background->ViewOf(EngineKind::Ie)->Url() == LocalhostUrl("/page/x"); }));
    // Only the tab that reached the IE host changes engine; the user's current tab keeps both its
    // engine and its place in front.
    EXPECT_EQ(current->Engine(), EngineKind::Chromium);
    EXPECT_EQ(Tabs().CurrentTab(), current);
}

} // namespace
