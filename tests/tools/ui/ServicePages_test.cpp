/*
 * Tests the windows that show pages of the service site, using a real web view and two local
 * servers: one is the configured service root, the other a foreign origin. Pages talk to their
 * window through alert or confirm texts that start with "VESTRA:", which the window turns into an
 * OpenInNewTab signal before it closes; other dialogs reach the answer handler and are recorded.
 * Most checks are therefore about which of the two paths a message takes. The remaining tests
 * cover catalogue downloads and the accessibility of every tool window.
 */
#include "browser/ui/EngineRuntime.h"
#include "browser/ui/TabView.h"
#include "download/DownloadQueue.h"
#include "storage/Db.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include "support/TestServer.h"
#include "support/Wait.h"
#include "tools/ui/FormAbout.h"
#include "tools/ui/FormCalculator.h"
#include "tools/ui/FormCourier.h"
#include "tools/ui/FormManageSoftware.h"
#include "tools/ui/FormNetBank.h"
#include "tools/ui/FormScreenCapture.h"
#include "tools/ui/FormTranslate.h"

#include "support/ui/Accessibility.h"
#include "support/ui/Answers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers every page dialog the test provokes: remembers its text (every box shows plain
// text), then presses its first button.
class DialogCatcher {
public:
    DialogCatcher()
    {
        Answers().SetMessageHandler([this](const QString& text, unsigned flags) {
            texts << text;
            plain << true;
            return FirstButton(flags);
        });
    }
    // Clears the handler because it captures this object.
    ~DialogCatcher() { Answers().SetMessageHandler({}); }
    QStringList texts;
    QList<bool> plain;
};

class ServicePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the profile directory outlives the single test and stays until the process
        // ends. The profile is set once, before the first view is created.
        static QTemporaryDir engineDir;
        ConfigureEngineProfile(engineDir.path() + "/");
    }

    void SetUp() override
    {
        const auto page = [](const std::string& title) {
            return "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
        };
        // The title repeats the s parameter, which lets Loaded() tell one service page from
        // another.
        service.Routes().Get("/home/index.php", [page](const httplib::Request& request, httplib::Response& response) {
            const std::string s = request.get_param_value("s");
            response.set_content(page(s), "text/html; charset=utf-8");
        });
        service.Routes().Get("/setup.exe", [](const httplib::Request&, httplib::Response& response) {
            // The attachment header makes the engine treat the address as a download instead of a
            // page to show.
            response.set_header("Content-Disposition", "attachment; filename=\"setup.exe\"");
            response.set_content(std::string(4096, 'x'), "application/octet-stream");
        });
        other.Routes().Get("/page", [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(page("other"), "text/html");
        });
        // Each site's "/framed" holds the other site's "/raises" in a frame, which raises a
        // bridge message as it loads.
        for (TestServer* site : { &service, &other }) {
            TestServer* outer = site == &service ? &other : &service;
            // Captures a pointer and asks for the address only when a request comes in. At this
            // point neither server has started, and both have by the time a page is loaded.
            site->Routes().Get("/framed", [outer](const httplib::Request&, httplib::Response& response) {
                response.set_content("<html><head><title>framed</title></head><body><iframe src=\""
                                         + outer->Url("/raises").toStdString() + "\"></iframe></body></html>",
                                     "text/html");
            });
            // The alert runs while the frame loads, so the test only has to open "/framed" to
            // provoke it.
            site->Routes().Get("/raises", [](const httplib::Request&, httplib::Response& response) {
                response.set_content("<script>alert('VESTRA:http://example.test/from-frame')</script>", "text/html");
            });
        }
        service.Start();
        other.Start();
        // Ends with a slash, so paths are appended without one: the root plus "home/index.php"
        // gives the address that the route above serves.
        root = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", service.Root().toUtf8() + "/");
    }

    static bool Loaded(TabView* view, const QString& title)
    {
        // Both conditions are needed: the title rules out a page that was there before, and the
        // loading flag rules out one that is not finished.
        return WaitFor([&] { return !view->IsLoading() && view->Title() == title; }, 30000);
    }
    static void Alert(TabView* view, const QString& text)
    {
        // The timer lets the script return before the dialog blocks the page. Backslashes are
        // escaped before quotes; the other way round, the backslash added for a quote would be
        // doubled and the quote would end the string early.
        view->Source().RunScript(QStringLiteral("setTimeout(function(){ alert(%1); }, 0)")
                                     .arg("'" + QString(text).replace("\\", "\\\\").replace("'", "\\'") + "'"));
    }

    TestServer service;
    TestServer other;
    std::unique_ptr<ScopedEnv> root;
};

TEST_F(ServicePagesTest, CourierBridgeOpensAChromiumTab)
{
    TFormCourier form;
    form.show();
    EXPECT_EQ(form.PageControl()->currentIndex(), 0);
    EXPECT_EQ(form.PageControl()->tabText(0), QStringLiteral("快递查询"));
    EXPECT_EQ(form.PageControl()->tabText(1), QStringLiteral("物流查询"));
    EXPECT_EQ(form.PageControl()->tabText(2), QStringLiteral("国际货运"));
    // The number of the tab is also the category in its page's address, so tab 2 must load
    // category 2.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Loaded(form.View(i), QString("/Courier/index/category/%1").arg(i))) << i;

    QStringList opened;
    QList<int> engines;
    QObject::connect(&form, &TFormCourier::OpenInNewTab, [&](const QString& a, int e) { opened << a, engines << e; });
    DialogCatcher catcher;

    // Not bridge messages: shown as ordinary dialogs, as text, the window stays.
    Alert(form.View(0), "vestra:http://example.test/lower");
    // Each alert is awaited before the next is sent, so the recorded texts keep a known order.
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 1; }));
    Alert(form.View(0), " VESTRA:http://example.test/space");
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 2; }));
    // The prefix is right here but the address is not a web address, so the prefix alone must not
    // be enough. The tags check that the text is shown literally.
    Alert(form.View(0), "VESTRA:javascript:alert(1)<b>x</b>");
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 3; }));
    EXPECT_EQ(catcher.texts.last(), "VESTRA:javascript:alert(1)<b>x</b>");
    EXPECT_EQ(catcher.plain, QList<bool>({ true, true, true }));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(form.isVisible());

    // The same message from a page of another origin is ignored by the bridge.
    form.View(1)->Navigation().Load(other.Url("/page"));
    // Waits for the new title, because an alert sent too early would still run in the service page
    // and pass the bridge.
    ASSERT_TRUE(Loaded(form.View(1), "other"));
    Alert(form.View(1), "VESTRA:http://example.test/from-other");
    ASSERT_TRUE(WaitFor([&] { return catcher.texts.size() == 4; }));
    EXPECT_EQ(catcher.texts.last(), "VESTRA:http://example.test/from-other");
    EXPECT_TRUE(opened.isEmpty());

    // A confirm of the service page with the prefix is a bridge message.
    form.View(2)->Source().RunScript("setTimeout(function(){ confirm('VESTRA:https://example.test/a?b=1&c=%E4'); }, 0)");
    // The lone %E4 is not valid UTF-8 once decoded, so the address arrives intact only if it is
    // passed on without decoding and encoding it again.
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList { "https://example.test/a?b=1&c=%E4" });
    EXPECT_EQ(engines, QList<int> { 0 });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    // Still the four earlier dialogs: a bridge message is consumed and never shown as a box as
    // well.
    EXPECT_EQ(catcher.texts.size(), 4);
}

TEST_F(ServicePagesTest, NetBankBridgeOpensAnIeTab)
{
    TFormNetBank form;
    form.show();
    ASSERT_TRUE(Loaded(form.View(), "/NetBank/index"));
    QStringList opened;
    QList<int> engines;
    QObject::connect(&form, &TFormNetBank::OpenInNewTab, [&](const QString& a, int e) { opened << a, engines << e; });
    // Two messages in a row: the first one closes the window, the second is dropped.
    form.View()->Source().RunScript(QString("setTimeout(function(){ alert('VESTRA:%1'); alert('VESTRA:%2'); }, 0)")
                                        .arg(other.Url("/bank"), other.Url("/second")));
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    // The result is ignored on purpose. The wait only gives a second signal time to arrive, so
    // that the next check can notice it.
    WaitFor([&] { return opened.size() > 1; }, 500);
    EXPECT_EQ(opened, QStringList { other.Url("/bank") });
    // This window asks for engine 1, where the courier window asks for 0.
    EXPECT_EQ(engines, QList<int> { 1 });
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ServicePagesTest, EveryControlOfTheToolWindowsIsNamedAndReachable)
{
    TestDb db;
    TDb store;
    ASSERT_TRUE(store.Open(db.Path()));
    // Declared after the store it refers to, so it is destroyed before it.
    TDownloadQueue queue(store, nullptr);
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(Qt::gray);
    // Factories instead of ready windows, so that each window is built, checked and destroyed
    // before the next one opens.
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        { "calculator", []() -> QWidget* { return new TFormCalculator; } },
        { "about", []() -> QWidget* { return new TFormAbout(QPixmap(16, 16)); } },
        { "translate", []() -> QWidget* { return new TFormTranslate("k"); } },
        { "courier", []() -> QWidget* { return new TFormCourier; } },
        { "netbank", []() -> QWidget* { return new TFormNetBank; } },
        { "software", [&]() -> QWidget* { return new TFormManageSoftware(queue); } },
        { "capture", [&]() -> QWidget* { return new TFormScreenCapture(screen, QRect(0, 0, 800, 600)); } },
    };
    // The calculator takes every key itself while its display panel has the focus: its
    // read-only displays and its keypad are for the mouse and screen readers only.
    const QRegularExpression keyedByTheWindow(QStringLiteral(
        R"re(^(QPlainTextEdit "EditExpression"|QLineEdit "EditResult"|QPushButton "Button\w+") in "(PanelExpression|FormCalculator)")re"));
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window(w.second());
        window->show();
        if (auto* capture = qobject_cast<TFormScreenCapture*>(window.get())) {
            // Its tool bar shows once a part of the screen is selected.
            QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // The events go straight to the window, so no real pointer is involved. Dragging from
            // (100, 100) to (400, 300) selects the area between the two points.
            QApplication::sendEvent(capture, &press);
            QMouseEvent move(QEvent::MouseMove, QPoint(400, 300), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(capture, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(capture, &release);
            ASSERT_TRUE(capture->ToolBar()->isVisible());
        }
        // Comparing joined text with an empty string makes a failure list the offending controls,
        // not just their number.
        EXPECT_EQ(UnnamedControls(window.get()).join('\n').toStdString(), "") << w.first;
        QStringList unfocusable;
        for (const QString& control : UnfocusableControls(window.get())) {
            // Only controls whose description matches are excused. A button must have a name
            // starting with "Button" and sit in one of the two calculator containers, so buttons
            // of the other windows still count.
            if (!keyedByTheWindow.match(control).hasMatch())
                unfocusable << control;
        }
        EXPECT_EQ(unfocusable.join('\n').toStdString(), "") << w.first;
    }
}

// The frame that raises the message decides, whatever page holds it.
TEST_F(ServicePagesTest, OnlyFramesOfTheServiceSiteUseTheBridge)
{
    // In the first case the service page holds a foreign frame, so the message comes from outside
    // and must stay a dialog. In the second a foreign page holds a service frame, and the bridge
    // accepts it.
    const struct {
        TestServer* page;
        bool bridged;
    } cases[] = { { &service, false }, { &other, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bridged);
        // A new form for each case, because an accepted message closes it.
        TFormCourier form;
        form.show();
        QStringList opened;
        QObject::connect(&form, &TFormCourier::OpenInNewTab, [&](const QString& a, int) { opened << a; });
        DialogCatcher catcher;
        form.View(0)->Navigation().Load(c.page->Url("/framed"));
        // Waits for either outcome, so a message that takes the wrong path fails the checks below
        // at once instead of running into the timeout.
        ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty() || !catcher.texts.isEmpty(); }));
        if (c.bridged) {
            EXPECT_EQ(opened, QStringList { "http://example.test/from-frame" });
            EXPECT_EQ(form.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(catcher.texts, QStringList { "VESTRA:http://example.test/from-frame" });
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(form.isVisible());
        }
    }
}

TEST_F(ServicePagesTest, CatalogueDownloadsGoToTheNewDownloadFlow)
{
    TestDb db;
    ASSERT_TRUE(TDb::Instance().Open(db.Path()));
    {
        // The inner block destroys the form and the queue before the shared database is closed.
        TDownloadQueue queue(TDb::Instance(), nullptr);
        TFormManageSoftware form(queue);
        form.show();
        ASSERT_TRUE(Loaded(form.View(), "/Software/index"));

        QList<TDownloadInfo> requests;
        QObject::connect(&form, &TFormManageSoftware::NewDownloadRequested, [&](const TDownloadInfo& r) { requests << r; });
        const QString file = service.Url("/setup.exe");
        // Navigating from inside the page follows the same route as a user clicking a catalogue
        // link.
        form.View()->Source().RunScript(QString("location.href = '%1'").arg(file));
        ASSERT_TRUE(WaitFor([&] { return !requests.isEmpty(); }));
        EXPECT_EQ(requests[0].Url, file);
        EXPECT_EQ(requests[0].FileName, "setup.exe");
        EXPECT_EQ(requests[0].Position, 0);
        EXPECT_EQ(requests[0].State, 0);

        // Once queued, the same address is refused with the message and nothing is posted.
        TDownloadInfo row = requests[0];
        // The queued row carries a full path while the call below passes the bare name, so the
        // repeat has to be recognised by its address.
        row.FileName = db.Dir() + "setup.exe";
        ASSERT_TRUE(queue.AddRecord(row));
        DialogCatcher catcher;
        // Called directly, so the box has been answered and the list can be checked as soon as the
        // call returns.
        form.CatalogueDownload(file, "setup.exe", 4096);
        EXPECT_EQ(catcher.texts, QStringList { QStringLiteral("文件已经在下载任务中！") });
        EXPECT_EQ(requests.size(), 1);

        QStringList opened;
        QObject::connect(&form, &TFormManageSoftware::OpenInNewTab, [&](const QString& a, int e) { opened << a; });
        form.bsSkinButtonSubmitSoftwareClick();
        EXPECT_EQ(opened, QStringList { service.Url("/home/index.php?s=/Software/Submit") });
        EXPECT_FALSE(form.isVisible());
    }
    // The shared instance outlives this test, whereas the database file belongs to db, which is
    // destroyed when the function ends.
    TDb::Instance().Close();
}

} // namespace
