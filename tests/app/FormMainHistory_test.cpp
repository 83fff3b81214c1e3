// History in the running window: closed pages reopened with Ctrl+Shift+T, the pages of the
// last exit offered again at the next start, and awkward titles on their way through.
#include "history/History.h"
#include "history/PageLog.h"
#include "support/TrickyTexts.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"

#include "app/ui/MainOverlays.h"

#include <QPushButton>

#include <atomic>
#include <mutex>

namespace {

// Requests for /restore/NAME in the order they came; /restore/last is held while g_holdLast.
std::mutex g_requestsMutex;
QStringList g_requests;
std::atomic<bool> g_holdLast { false };

QStringList RestoreRequests()
{
    std::lock_guard<std::mutex> lock(g_requestsMutex);
    return g_requests;
}

class FormMainHistoryTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            routes.Get(R"(/restore/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
                const QString name = QString::fromStdString(request.matches[1]);
                {
                    std::lock_guard<std::mutex> lock(g_requestsMutex);
                    g_requests << name;
                }
                while (name == "last" && g_holdLast.load() && Server().Pause(10)) {
                }
                response.set_content("<title>Restore " + name.toStdString() + "</title>", "text/html");
            });
        });
    }

    void TearDown() override
    {
        g_holdLast = false;
        MainWindowFixture::TearDown();
    }

    TPageList SavedPages()
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        return TPageLog(db).ListUrls();
    }

    THistoryList ClosedRows()
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        return THistory(db).ListClosed();
    }

    // The history row of today for the address, or an empty row.
    THistoryInfo RowOf(const QString& address)
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        for (const THistoryInfo& row : THistory(db).ListRange(0, QDateTime::currentSecsSinceEpoch() + 86400)) {
            if (row.site_url == address)
                return row;
        }
        return {};
    }

    // Browses the paths, one tab each, then closes the window.
    void BrowseAndExit(const QStringList& paths)
    {
        Start(Server().Url(paths.first()), 1);
        for (int i = 1; i < paths.size(); ++i)
            Open(paths[i]);
        ASSERT_EQ(Tabs().VisibleTabCount(), paths.size());
        Stop();
    }

    // Browses a, b and last, starts again and takes the offer while the server holds back
    // the answer for last.
    void RestoreWithTheLastPageHeld()
    {
        BrowseAndExit({ "/restore/a", "/restore/b", "/restore/last" });
        Setting(TConfig::KeyStartupMode, "0");
        Start(std::nullopt, 1);
        {
            std::lock_guard<std::mutex> lock(g_requestsMutex);
            g_requests.clear();
        }
        g_holdLast = true;
        m_form->Overlays()->bsSkinButtonYes->click();
    }

    bool OfferShown() const { return m_form->Overlays()->PanelConfirm->isVisible(); }
};

TEST_F(FormMainHistoryTest, ThreePagesOfTheLastExitComeBackInOrderWhenTheOfferIsTaken)
{
    BrowseAndExit({ "/page/one", "/page/two", "/page/three" });
    const TPageList saved = SavedPages();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].url, Server().Url("/page/one"));
    EXPECT_EQ(saved[2].url, Server().Url("/page/three"));

    Setting(TConfig::KeyStartupMode, "0");
    Start(std::nullopt, 1);
    EXPECT_EQ(Caption(1), QString::fromUtf8("首页"));
    ASSERT_TRUE(OfferShown());
    EXPECT_EQ(m_form->Overlays()->PanelConfirm->y(), 115);

    m_form->Overlays()->bsSkinButtonYes->click();
    EXPECT_FALSE(OfferShown());
    // The first page replaces the start page in its tab; the others follow in new tabs.
    ASSERT_TRUE(WaitFor([&] {
        return Captions() == QStringList { "Page one", "Page two", "Page three" } && AllLoaded();
    }));
    EXPECT_EQ(Tabs().TabAt(1)->Engine(), EngineKind::Chromium);
    EXPECT_EQ(Tabs().TabAt(3)->Engine(), EngineKind::Chromium);
}

// The page that ends up in view loads first, in the tab already there; the pages before it
// open in front of it once it has loaded, in their order.
TEST_F(FormMainHistoryTest, TheRestoredTabInViewLoadsBeforeTheOthersOpen)
{
    ASSERT_NO_FATAL_FAILURE(RestoreWithTheLastPageHeld());
    EXPECT_EQ(Tabs().VisibleTabCount(), 1);
    // Not open yet, but already among the pages the next start would offer.
    EXPECT_EQ(Tabs().OpenAddresses(),
              (QStringList { Server().Url("/restore/a"), Server().Url("/restore/b"), Server().Url("/restore/last") }));
    ASSERT_TRUE(WaitFor([&] { return RestoreRequests().contains("last"); }));
    EXPECT_EQ(RestoreRequests(), QStringList { "last" });
    g_holdLast = false;
    ASSERT_TRUE(WaitFor([&] {
        return Captions() == QStringList { "Restore a", "Restore b", "Restore last" } && AllLoaded();
    }));
    EXPECT_EQ(Tabs().Pages()->ActivePageIndex(), 3);
    EXPECT_EQ(RestoreRequests().value(0), "last");
}

// A page that has not answered yet when the window closes, and the pages waiting for it, are
// still open pages: the next start offers them again.
TEST_F(FormMainHistoryTest, APageStillLoadingAtExitStaysInThePageLog)
{
    ASSERT_NO_FATAL_FAILURE(RestoreWithTheLastPageHeld());
    ASSERT_TRUE(WaitFor([&] { return RestoreRequests().contains("last"); }));
    Stop();
    const TPageList saved = SavedPages();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].url, Server().Url("/restore/a"));
    EXPECT_EQ(saved[1].url, Server().Url("/restore/b"));
    EXPECT_EQ(saved[2].url, Server().Url("/restore/last"));
}

TEST_F(FormMainHistoryTest, NoHidesTheOfferAndOpensNothing)
{
    BrowseAndExit({ "/page/one", "/page/two" });
    Setting(TConfig::KeyStartupMode, "0");
    Start(std::nullopt, 1);
    ASSERT_TRUE(OfferShown());
    m_form->Overlays()->bsSkinButtonNo->click();
    EXPECT_FALSE(OfferShown());
    DeliverPending();
    EXPECT_EQ(Captions(), QStringList { QString::fromUtf8("首页") });
    // The log is replaced at the next exit only.
    EXPECT_EQ(SavedPages().size(), 2);
}

struct NoOfferCase {
    const char* name;
    const char* startupMode;
    bool argument;
};

class FormMainNoOfferTest : public FormMainHistoryTest, public ::testing::WithParamInterface<NoOfferCase> {
};

TEST_P(FormMainNoOfferTest, NoOfferAlthoughTheLogHasRows)
{
    BrowseAndExit({ "/page/one", "/page/two" });
    Setting(TConfig::KeyStartupMode, GetParam().startupMode);
    if (GetParam().argument)
        Start(Server().Url("/page/arg"), 1);
    else
        Start(std::nullopt, 1);
    DeliverPending();
    EXPECT_FALSE(OfferShown());
}

INSTANTIATE_TEST_SUITE_P(Starts, FormMainNoOfferTest,
    ::testing::Values(NoOfferCase { "HomePageMode", "1", false }, NoOfferCase { "AddressArgument", "0", true }),
    [](const ::testing::TestParamInfo<NoOfferCase>& info) { return std::string(info.param.name); });

TEST_F(FormMainHistoryTest, ClosingTheLastTabLeavesNothingToOffer)
{
    Start(Server().Url("/page/only"), 1);
    Key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    EXPECT_TRUE(SavedPages().isEmpty());
}

TEST_F(FormMainHistoryTest, CtrlShiftTWalksBackThroughThreeClosedPagesThenDoesNothing)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    Open("/page/d");
    // Three requests at once: the closes follow each other within a second or so.
    Close(4);
    Close(3);
    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
    ASSERT_EQ(ClosedRows().size(), 3);

    for (const char* expected : { "Page b", "Page c", "Page d" }) {
        const int before = Tabs().VisibleTabCount();
        Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(Tabs().VisibleTabCount(), before + 1);
        EXPECT_TRUE(WaitFor([&] { return Caption(before + 1) == expected; })) << expected;
    }
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Tabs().VisibleTabCount(), 4);

    // A new close starts the walk again from its page.
    ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
    Close(1);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 3; }));
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Tabs().VisibleTabCount(), 4);
    EXPECT_TRUE(WaitFor([&] { return Caption(4) == "Page a"; }));
}

TEST_F(FormMainHistoryTest, AwkwardTitlesAndAddressesSurviveHistoryAndTheRestore)
{
    QStringList paths;
    for (const QString& title : TrickyTexts())
        paths << TitledPath(title);
    Start(Server().Url(paths.first()), 1);
    for (int i = 1; i < paths.size(); ++i)
        Open(paths[i]);
    ASSERT_TRUE(WaitFor([&] { return Captions() == TrickyTexts(); }));

    QStringList addresses;
    for (int i = 1; i <= Tabs().VisibleTabCount(); ++i) {
        addresses << Tabs().TabAt(i)->View()->Url();
        const THistoryInfo row = RowOf(addresses.last());
        EXPECT_EQ(row.site_name, TrickyTexts()[i - 1]) << addresses.last().toStdString();
    }
    Stop();
    QStringList saved;
    for (const TPageInfo& page : SavedPages())
        saved << page.url;
    EXPECT_EQ(saved, addresses);

    Setting(TConfig::KeyStartupMode, "0");
    Start(std::nullopt, 1);
    ASSERT_TRUE(OfferShown());
    m_form->Overlays()->bsSkinButtonYes->click();
    EXPECT_TRUE(WaitFor([&] { return Captions() == TrickyTexts() && AllLoaded(); }));
}

TEST_F(FormMainHistoryTest, BothEnginesRecordTheirPagesWithTheirOwnTitlesAndUntitledPagesToo)
{
    Start(Server().Url("/page/start"), 1);
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        const QString titled = QStringLiteral("/page/e%1").arg(StoredEngine(engine));
        const QString bare = QStringLiteral("/bare/e%1").arg(StoredEngine(engine));
        ASSERT_EQ(Open(titled, engine)->Engine(), engine);
        ASSERT_EQ(Open(bare, engine)->Engine(), engine);
        EXPECT_TRUE(WaitFor([&] { return RowOf(Server().Url(titled)).site_name == "Page e" + QString::number(StoredEngine(engine)); }))
            << "engine " << engine << ": " << RowOf(Server().Url(titled)).site_name.toStdString();
        EXPECT_TRUE(WaitFor([&] { return !RowOf(Server().Url(bare)).id.isEmpty(); })) << "engine " << engine;
    }
}

} // namespace
