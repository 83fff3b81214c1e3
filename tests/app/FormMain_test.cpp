// The main window end to end: real engines, a temporary program folder with a copy of the
// delivered database, and a local server on 127.0.0.1.
#include "app/ui/FormMain.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "browser/chromium/EngineRuntime.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>

#include <memory>
#include <optional>
#include <thread>

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A window closed from the test body is deleted here: there is no event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

std::string Html(const std::string& title, const std::string& body = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
        + "</body></html>";
}

class LocalServer {
public:
    LocalServer()
    {
        m_server.Get("/123.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Html("首页"), "text/html; charset=utf-8");
        });
        m_server.Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Html("Page " + req.matches[1].str()), "text/html; charset=utf-8");
        });
        m_server.Get("/opener", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Html("Opener", "<script>window.open('/page/popup');</script>"), "text/html; charset=utf-8");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~LocalServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class FormMainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new LocalServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_appDir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_appDir.path() + "/dat"));
        m_dbPath = m_appDir.path() + "/dat/data.dat";
        ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_dbPath));
        QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
        AppDir = m_appDir.path() + "/";
        UserDataDir = m_appDir.path() + "/user/";
        ConfigureEngineProfile(AppDir);
        m_serviceRoot = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", Server().Url("/").toUtf8());
        Setting(TConfig::KeyHomePage, QStringLiteral(""));
        Setting(TConfig::KeyBossKeyEnabled, "0");
    }

    void TearDown() override
    {
        delete m_form.data();
        EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
    }

    static LocalServer& Server() { return *s_server; }

    void Setting(int key, const QString& value)
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        TConfig config(db);
        ASSERT_TRUE(config.WriteValue(key, value));
    }

    // The window with its start pages loaded.
    TFormMain* Start(std::optional<QString> argument, int expectedTabs)
    {
        m_form = new TFormMain(std::move(argument));
        m_form->show();
        EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == expectedTabs && AllLoaded(); }));
        return m_form;
    }

    TTabManager& Tabs() const { return m_form->Tabs(); }
    TPageControl* Pages() const { return Tabs().Pages(); }
    QString Caption(int index) const { return Pages()->Page(index)->Caption; }

    bool AllLoaded() const
    {
        for (const auto& entry : Tabs().Tabs()) {
            if (!entry.second->loaded)
                return false;
        }
        return true;
    }

    TBrowserTab* Open(const QString& path, int engine = 0)
    {
        TBrowserTab* tab = Tabs().OpenInNewTab(Server().Url(path), engine);
        EXPECT_TRUE(WaitFor([&] { return AllLoaded(); }));
        return tab;
    }

    void Close(int index) { QCoreApplication::postEvent(m_form, new MessageEvent(WM_CLOSE_TAB, index)); }

    // Keys go where the user's would: to the widget with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != m_form)
            target = m_form->Frame()->EditUrl;
        const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde ? QString(QChar(key)) : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        Pump(50);
    }

    static LocalServer* s_server;
    QTemporaryDir m_appDir;
    QString m_dbPath;
    std::unique_ptr<ScopedEnv> m_serviceRoot;
    QPointer<TFormMain> m_form;
};

LocalServer* FormMainTest::s_server = nullptr;

TEST_F(FormMainTest, ArgumentAndHomePageOpenTwoTabsArgumentFirstAndBothEnginesShowPages)
{
    Setting(TConfig::KeyHomePage, Server().Url("/page/home"));
    Start(Server().Url("/page/arg"), 2);
    EXPECT_EQ(Caption(1), "Page arg");
    EXPECT_EQ(Caption(2), "Page home");

    TBrowserTab* ie = Open("/page/ie", 1);
    ASSERT_NE(ie, nullptr);
    EXPECT_EQ(ie->kind, TabKindIe);
    EXPECT_EQ(Tabs().TabAt(1)->kind, TabKindChromium);
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page ie"; }));
    EXPECT_EQ(Pages()->ActivePageIndex(), 3);
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Page ie - Quorvane浏览器 1.0.0.0"));

    Pages()->SetActivePageIndex(1);
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Page arg - Quorvane浏览器 1.0.0.0"));
    EXPECT_EQ(m_form->Frame()->EditUrl->text(), Server().Url("/page/arg"));
}

TEST_F(FormMainTest, WithoutArgumentOrHomePageTheBuiltInHomeOpens)
{
    Start(std::nullopt, 1);
    EXPECT_EQ(Caption(1), QString::fromUtf8("首页"));
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("首页 - Quorvane浏览器 1.0.0.0"));
}

TEST_F(FormMainTest, ClosingTheRightMostTabActivatesItsLeftNeighbour)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    Pages()->SetActivePageIndex(1);
    Close(3);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    EXPECT_EQ(Caption(2), "Page b");
    EXPECT_EQ(Tabs().TabInfos()[3].pageIndex, 0);
}

TEST_F(FormMainTest, ClosingTheOnlyTabClosesTheWindowAndReleasesEveryView)
{
    Start(std::nullopt, 1);
    m_form->Frame()->MainMenu->NCloseTab->trigger();
    EXPECT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
}

TEST_F(FormMainTest, TwoQuickCloseRequestsForOnePageCloseItOnce)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    Close(2);
    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    Pump(800);
    EXPECT_EQ(Tabs().VisibleTabCount(), 2);
    EXPECT_EQ(Caption(1), "Page a");
    EXPECT_EQ(Caption(2), "Page c");
}

TEST_F(FormMainTest, CtrlTabAndCtrlShiftTabWrap)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    ASSERT_EQ(Pages()->ActivePageIndex(), 3);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    Pages()->SetActivePageIndex(1);
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 3);
}

TEST_F(FormMainTest, CtrlNumberActivatesATabOnlyWhenThereIsOne)
{
    Start(Server().Url("/page/1"), 1);
    Open("/page/2");
    Open("/page/3");
    Open("/page/4");
    Open("/page/5");
    ASSERT_EQ(Tabs().VisibleTabCount(), 5);
    Pages()->SetActivePageIndex(2);
    Key(Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    Key(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 5);
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);
}

TEST_F(FormMainTest, DisableHotKeysSwitchesTheShortcutTableOffButNotTheMenus)
{
    Setting(TConfig::KeyDisableHotKeys, "1");
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    ASSERT_TRUE(m_form->Config().DisableHotKeys);
    const int active = Pages()->ActivePageIndex();
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Key(Qt::Key_1, Qt::ControlModifier);
    Key(Qt::Key_T, Qt::ControlModifier);
    Key(Qt::Key_F11);
    Pump(300);
    EXPECT_EQ(Pages()->ActivePageIndex(), active);
    EXPECT_EQ(Tabs().VisibleTabCount(), 2);
    EXPECT_FALSE(m_form->IsFullScreen());

    m_form->Frame()->MainMenu->NNewTab->trigger();
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
}

TEST_F(FormMainTest, ShortcutsActOnceEach)
{
    Start(Server().Url("/page/a"), 1);
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(Tabs().VisibleTabCount(), 2);
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(m_form->LabelScale->text(), "125%");
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(m_form->LabelScale->text(), "10%");
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(m_form->LabelScale->text(), "100%");
}

TEST_F(FormMainTest, KeysActOnceWhenEventsReuseOneAddressAndCopiesComeBack)
{
    Start(Server().Url("/page/a"), 1);
    QWidget* target = m_form->Frame()->EditUrl;
    target->setFocus();
    // Qt's own input delivery builds every event in the same place, as this does.
    std::optional<QKeyEvent> event;
    const auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        event.emplace(type, key, modifiers);
        QApplication::sendEvent(target, &*event);
        event.reset();
    };
    send(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
    send(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(m_form->IsFullScreen());
    send(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(m_form->IsFullScreen());

    // The Chromium view hands keys its page left unused back to its parent as copies.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    QApplication::sendEvent(Tabs().CurrentTab()->tabSheet, &copy);
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
}

TEST_F(FormMainTest, APopUpBecomesATabAndOutlivesItsOpener)
{
    Start(std::nullopt, 1);
    Tabs().OpenInNewTab(Server().Url("/opener"), 0);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 3 && AllLoaded(); }));
    EXPECT_EQ(Caption(2), "Opener");
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page popup"; }));
    TBrowserTab* popup = Tabs().TabAt(3);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->popup);
    EXPECT_EQ(popup->browserId, Tabs().TabAt(2)->browserId);
    EXPECT_EQ(TTabManager::LiveViewCount(), 3);

    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    EXPECT_EQ(Caption(2), "Page popup");
    // The opener's view waits on the parking page while its pop-up lives.
    EXPECT_EQ(TTabManager::LiveViewCount(), 3);

    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 1; }));
}

TEST_F(FormMainTest, FullScreenMovesTheViewIntoThePanelAndBack)
{
    Start(Server().Url("/page/a"), 1);
    QWidget* view = Tabs().CurrentTab()->ShownWidget();
    QWidget* sheet = Tabs().CurrentTab()->tabSheet;
    Key(Qt::Key_F11);
    ASSERT_TRUE(m_form->IsFullScreen());
    EXPECT_EQ(view->parentWidget(), m_form->bsSkinPanelFullScreen);
    EXPECT_TRUE(m_form->bsSkinPanelFullScreen->isVisible());
    EXPECT_FALSE(m_form->bsSkinPanelBottom->isVisible());

    Key(Qt::Key_Escape);
    EXPECT_FALSE(m_form->IsFullScreen());
    EXPECT_EQ(view->parentWidget(), sheet);
    EXPECT_FALSE(m_form->bsSkinPanelFullScreen->isVisible());
    EXPECT_TRUE(m_form->bsSkinPanelBottom->isVisible());
}

TEST_F(FormMainTest, AHundredTabsShrinkTheStripAndClosingThemAllLeavesNoView)
{
    Start(std::nullopt, 1);
    for (int i = 0; i < 99; ++i)
        Tabs().OpenInNewTab(QStringLiteral("about:blank"), 0);
    ASSERT_EQ(Tabs().VisibleTabCount(), 100);
    TTabStrip* strip = Pages()->Strip();
    EXPECT_EQ(strip->TabWidth(), (strip->width() - 90) / 100);
    EXPECT_LT(strip->TabWidth(), TTabStrip::kTabWidth);
    EXPECT_EQ(strip->PanelAdd()->x(), 100 * strip->TabWidth() + 4);

    for (int i = 100; i >= 1; --i)
        Close(i);
    EXPECT_TRUE(WaitFor([&] { return m_form.isNull(); }, 120000));
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
}

TEST_F(FormMainTest, AClosedTabIsRecordedReopenedAndTheOpenPagesAreSavedAtExit)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        const THistoryList closed = THistory(db).ListClosed();
        ASSERT_FALSE(closed.isEmpty());
        EXPECT_EQ(closed.first().site_url, Server().Url("/page/b"));
        EXPECT_EQ(closed.first().site_name, "Page b");
    }
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Tabs().VisibleTabCount(), 3);
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page b"; }));

    Tabs().OpenOptionsPage();
    EXPECT_EQ(Caption(4), QString::fromUtf8("选项设置"));
    m_form->close();
    ASSERT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    TDb db;
    ASSERT_TRUE(db.Open(m_dbPath));
    const TPageList saved = TPageLog(db).ListUrls();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].url, Server().Url("/page/a"));
    EXPECT_EQ(saved[1].url, Server().Url("/page/c"));
    EXPECT_EQ(saved[2].url, Server().Url("/page/b"));
}

TEST_F(FormMainTest, StripClicksSelectAndCloseTabs)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    TTabStrip* strip = Pages()->Strip();
    const auto click = [strip](QEvent::Type type, Qt::MouseButton button, int index) {
        const QPoint pos((index - 1) * strip->TabWidth() + 60, 15);
        QMouseEvent event(type, pos, strip->mapToGlobal(pos), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    click(QEvent::MouseButtonPress, Qt::LeftButton, 1);
    click(QEvent::MouseButtonRelease, Qt::LeftButton, 1);
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);

    click(QEvent::MouseButtonPress, Qt::MiddleButton, 2);
    click(QEvent::MouseButtonRelease, Qt::MiddleButton, 2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    EXPECT_EQ(Caption(2), "Page c");

    Pump(400);
    // Two presses within 300 ms close the active tab.
    click(QEvent::MouseButtonPress, Qt::LeftButton, 2);
    click(QEvent::MouseButtonRelease, Qt::LeftButton, 2);
    click(QEvent::MouseButtonPress, Qt::LeftButton, 2);
    click(QEvent::MouseButtonRelease, Qt::LeftButton, 2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
    EXPECT_EQ(Caption(1), "Page a");
}

TEST(StripCaption, EmptyCaptionsShowAsNewPageAndLongOnesAreCut)
{
    EXPECT_EQ(TTabStrip::ShownCaption(QString()), QString::fromUtf8("新页面"));
    const QFontMetrics metrics(QApplication::font());
    const QString cut = TTabStrip::FittedCaption(QString(200, QLatin1Char('W')), metrics, 178);
    EXPECT_LE(metrics.horizontalAdvance(cut) + 25, 178 - 19);
    EXPECT_GT(metrics.horizontalAdvance(cut + "W") + 25, 178 - 19);
}

} // namespace
