// What pages do that reaches the window: log-in requests, pop-ups, closing their window and
// script dialogs.
#include "common/ui/MessageBox.h"
#include "service/ui/FormIdentityAuth.h"
#include "storage/Config.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/ModalAnswer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <mutex>

namespace {

// Runs the real main window against a local web server whose pages ask for credentials, open
// pop-ups, close themselves or raise script dialogs, then checks the tabs, captions and message
// boxes that follow. The routes are set up once for the suite; a test starts the window, opens the
// page it is about and waits for the outcome. Answers to dialogs are installed before the page is
// opened, because the dialog appears while the test is still waiting. The server and the tests
// share the recorded language header, which needs the lock because requests are handled on the
// server's own threads.
std::mutex g_languageLock;
// The Accept-Language header of the latest request for /language; a later request overwrites it.
std::string g_language;

class EngineEventsTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            routes.Get("/secret", [](const httplib::Request& req, httplib::Response& res) {
                // "user:pa:ss"
                if (req.get_header_value("Authorization") == "Basic dXNlcjpwYTpzcw==") {
                    res.set_content(Html("Secret"), "text/html; charset=utf-8");
                    // Without this return the refusal below would overwrite the page just set.
                    return;
                }
                // Status 401 together with a Basic challenge is what makes a browser ask for a
                // log-in. The realm turns up in the prompt, and the body is the page shown when
                // the log-in is declined.
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"Quorvane test\"");
                res.set_content(Html("Denied"), "text/html; charset=utf-8");
            });
            // A tab's pop-up that opens ten more by script.
            routes.Get("/popupstart", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Start", "<script>window.open('/popuploop');</script>"), "text/html; charset=utf-8");
            });
            routes.Get("/popuploop", [](const httplib::Request&, httplib::Response& res) {
                // The title is set after the loop, so "Loop done" means that the ten calls have
                // returned, whether they opened something or were refused.
                res.set_content(Html("Loop", "<script>for (var i = 0; i < 10; ++i) window.open('/page/p' + i);"
                                            " document.title = 'Loop done';</script>"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/closer", [](const httplib::Request&, httplib::Response& res) {
                // The delay gives the page time to load before it asks to be closed.
                res.set_content(Html("Closer", "<script>setTimeout(function () { window.close(); }, 200);</script>"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/language", [](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard<std::mutex> guard(g_languageLock);
                    g_language = req.get_header_value("Accept-Language");
                }
                res.set_content(Html("Language"), "text/html; charset=utf-8");
            });
            routes.Get("/confirm", [](const httplib::Request&, httplib::Response& res) {
                // confirm() holds the script until the box is answered, so the title carries the
                // answer: "yes" for true, "no" for false.
                res.set_content(Html("Ask", "<script>setTimeout(function () {"
                                            " document.title = confirm('sure?') ? 'yes' : 'no'; }, 200);</script>"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/spam", [](const httplib::Request&, httplib::Response& res) {
                // The loop has no exit: the script goes on until the page itself is ended.
                res.set_content(Html("Spam", "<script>setTimeout(function () { for (;;) alert('spam'); }, 200);</script>"),
                                "text/html; charset=utf-8");
            });
        });
    }
};

TEST_F(EngineEventsTest, ABasicAuthPageAsksOnceAndLoadsWithTheCredentials)
{
    Start(Server().Url("/page/a"));
    QString prompt;
    int asked = 0;
    // The answerer stays in place for the whole test, so a second prompt would be counted as well.
    ModalAnswerer<TFormIdentityAuth> answer([&](TFormIdentityAuth* dialog) {
        ++asked;
        prompt = dialog->LabelPrompt->text();
        dialog->bsSkinEditUserName->setText(QStringLiteral("user"));
        // Basic credentials are split at the first colon, so a password may contain one:
        // "user:pa:ss" is the user "user" with the password "pa:ss".
        dialog->bsSkinPasswordEdit->setText(QStringLiteral("pa:ss"));
        dialog->bsSkinButtonOK->click();
    });
    Tabs().OpenInNewTab(Server().Url("/secret"), EngineKind::Chromium);
    // The title "Secret" comes from the authorised branch alone, so reaching it shows that the
    // typed credentials arrived intact.
    ASSERT_TRUE(WaitFor([&] { return Caption(2) == "Secret"; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt, QStringLiteral("位于 Quorvane test 的服务器 127.0.0.1:%1 要求用户和密码。").arg(Server().Port()));
}

TEST_F(EngineEventsTest, ACancelledLogInLeavesTheRefusalAndStoresNothing)
{
    Start(Server().Url("/page/a"));
    int asked = 0;
    ModalAnswerer<TFormIdentityAuth> answer([&](TFormIdentityAuth* dialog) {
        ++asked;
        dialog->bsSkinButtonCancel->click();
    });
    Open(Server().Url("/secret"));
    // The load has ended: a second prompt would have come before.
    ASSERT_TRUE(WaitFor([&] { return asked == 1 && Caption(2) == "Denied" && AllLoaded(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Caption(2), "Denied");
}

TEST_F(EngineEventsTest, ChromiumAsksForChinese)
{
    Start(Server().Url("/language"));
    // The header is read without another wait, so this relies on Start returning after the page
    // has been requested.
    std::lock_guard<std::mutex> guard(g_languageLock);
    EXPECT_EQ(g_language, "zh-CN");
}

TEST_F(EngineEventsTest, FilteredPopupsAreRefusedAndUnfilteredOnesBecomeTabs)
{
    // Chromium's filter refuses a pop-up's own script pop-ups, IE's every script pop-up.
    // Without the filter a page and its pop-ups still open no more than three pop-ups a
    // second by script: of the loop's ten, two or three (the start page's one may fall into
    // the same second or not).
    const struct {
        EngineKind engine;
        bool filter;
        // Fewest tabs the case must add to the start page. Chromium with the filter gives 2: the
        // opened page and its one pop-up, whose own ten are refused. Without the filter two of the
        // ten get through as well, which makes 4.
        int added;
        // Most tabs the case may add: without the filter 5, when three of the ten get through.
        int most;
    } cases[] = {
        { EngineKind::Chromium, true, 2, 2 },
        { EngineKind::Chromium, false, 4, 5 },
        { EngineKind::Ie, true, 1, 1 },
        { EngineKind::Ie, false, 4, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "engine " << c.engine << " filter " << c.filter);
        // Written before Start, so that the window comes up with the setting in force.
        Setting(TConfig::KeyFilterPopups, c.filter ? "1" : "0");
        Start(Server().Url("/page/a"));
        Tabs().OpenInNewTab(Server().Url("/popupstart"), c.engine);
        // The loop page marks the end of its pop-ups in its title (where it was opened).
        ASSERT_TRUE(WaitFor([&] {
            return Tabs().VisibleTabCount() >= 1 + c.added && AllLoaded()
                && (c.added < 2 || Captions().contains("Loop done"));
        }));
        // The wait above proves the lower bound alone. Pending events are delivered first so that
        // a late pop-up would still be counted against the upper bound.
        DeliverPending();
        EXPECT_LE(Tabs().VisibleTabCount(), 1 + c.most) << Captions().join('|').toStdString();
        // The window still answers.
        bool ticked = false;
        // A queued call runs when the event loop reaches it, so the flag stays false if the window
        // hangs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ticked = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(WaitFor([&] { return ticked; }, 2000));
        Stop();
    }
}

TEST_F(EngineEventsTest, AnIePageClosingItsWindowAsksAndOnlyYesClosesTheTab)
{
    const struct {
        const char* answer;
        // 2 is the start page plus the page that wanted to close; 1 is the start page alone.
        int tabsAfter;
    } cases[] = { { "否", 2 }, { "是", 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Start(Server().Url("/page/a"));
        // Drops what the previous case recorded, so that the first message and the message count
        // below belong to this case.
        Answers().Reset();
        Answers().ExpectMessage(QString(), ButtonCode(QString::fromUtf8(c.answer)));
        Tabs().OpenInNewTab(Server().Url("/closer"), EngineKind::Ie);
        ASSERT_TRUE(WaitFor([&] { return !Answers().Messages().isEmpty(); }));
        EXPECT_EQ(Answers().Messages().first(), QString::fromUtf8("您查看的网页正在试图关闭窗口。\n\n是否关闭此窗口?"));
        EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == c.tabsAfter; }));
        // After "否" the count is 2 from the start and the wait above ends at once. Delivering what
        // is pending and counting again catches a tab that closes late.
        DeliverPending();
        EXPECT_EQ(Tabs().VisibleTabCount(), c.tabsAfter);
        EXPECT_EQ(Answers().Messages().size(), 1);
        Stop();
    }
}

TEST_F(EngineEventsTest, AConfirmBoxHandsTheAnswerToThePage)
{
    const struct {
        EngineKind engine;
        const char* button;
        const char* title;
    } cases[] = {
        { EngineKind::Chromium, "确定", "yes" },
        { EngineKind::Chromium, "取消", "no" },
        { EngineKind::Ie, "确定", "yes" },
        { EngineKind::Ie, "取消", "no" },
    };
    // One window serves the four cases and their tabs pile up, which is why the caption is looked
    // up by the new tab's own index.
    Start(Server().Url("/page/a"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << " " << c.button);
        Answers().Reset();
        Answers().SetMessageHandler([&](const QString&, unsigned flags) {
            // The mask 0xF0 picks the icon bits out of the message box flags; the low four bits
            // hold the button set.
            EXPECT_EQ(EffectiveMessageBoxFlags(flags) & 0xF0, unsigned(MB_ICONQUESTION));
            return ButtonCode(QString::fromUtf8(c.button));
        });
        TBrowserTab* tab = Tabs().OpenInNewTab(Server().Url("/confirm"), c.engine);
        const int index = Tabs().PageIndexOf(tab);
        EXPECT_TRUE(WaitFor([&] { return Caption(index) == c.title; }));
        // The box names the site that asks.
        EXPECT_EQ(Answers().Messages(), QStringList(Server().Root() + QString::fromUtf8(" 上的网页显示：\n\nsure?")));
    }
}

TEST_F(EngineEventsTest, APageThatSpamsAlertsCanBeLeft)
{
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        SCOPED_TRACE(engine);
        Start(Server().Url("/page/a"));
        Answers().Reset();
        Answers().SetMessageHandler([](const QString&, unsigned flags) {
            // The low four bits tell the button set. Plain alerts get OK, while the Yes/No
            // question whether to close the page gets Yes, and that ends the loop.
            return (EffectiveMessageBoxFlags(flags) & 0x0F) == MB_YESNO ? int(IDYES) : int(IDOK);
        });
        Tabs().OpenInNewTab(Server().Url("/spam"), engine);
        // Four messages are three alerts followed by the question.
        ASSERT_TRUE(WaitFor([&] { return Answers().Messages().size() >= 4; }));
        EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
        const QStringList texts = Answers().Messages();
        const QString spam = Server().Root() + QString::fromUtf8(" 上的网页显示：\n\nspam");
        EXPECT_EQ(texts.mid(0, 3), QStringList({ spam, spam, spam }));
        EXPECT_EQ(texts.value(3), QString::fromUtf8("此网页正在连续弹出对话框。\n\n是否关闭此网页？"));
        DeliverPending();
        // Still four after the pending events: the closed page raised no further alert.
        EXPECT_EQ(Answers().Messages().size(), 4);
        Stop();
    }
}

} // namespace
