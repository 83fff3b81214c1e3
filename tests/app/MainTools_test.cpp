// The built-in tools as the main window opens them: the tool strip's buttons, the catalogue,
// "Internet 选项", "关于..." and the fixed links.
#include "support/ui/MainWindowFixture.h"

#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/MainTools.h"
#include "app/ui/PopupMenuBrowser.h"
#include "common/Endpoints.h"
#include "download/ui/DownloadSave.h"
#include "storage/Config.h"
#include "support/ui/ModalAnswer.h"
#include "tools/ServiceBridge.h"
#include "tools/ui/FormAbout.h"
#include "tools/ui/FormCalculator.h"
#include "tools/ui/FormCourier.h"
#include "tools/ui/FormManageSoftware.h"
#include "tools/ui/FormNetBank.h"
#include "tools/ui/FormScreenCapture.h"
#include "tools/ui/FormTranslate.h"
#include "tools/ui/Launchers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include <mutex>

namespace {

// Opens each built-in tool through the button or menu item a user would press and follows it to
// its result: a tab, a download offer, a message or a translated text. A local site plays the
// service pages, the download and the translation service. Most tests set up a callback first,
// then click; the click returns once the callback has had the tool's window closed, so results are
// read straight after it. Tabs load on their own time and are waited for by address. The server's
// thread and the test share the recorded translation request, which this mutex guards.
std::mutex g_translateMutex;
// Path and query of the latest translation request, still encoded as sent.
std::string g_translateQuery;

class MainToolsTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            // The service pages: each is titled by its "s" and runs what the test asks.
            routes.Get("/home/index.php", [](const httplib::Request& request, httplib::Response& response) {
                response.set_content(Html(request.get_param_value("s")), "text/html; charset=utf-8");
            });
            routes.Get("/setup.exe", [](const httplib::Request&, httplib::Response& response) {
                // The attachment header makes the browser treat the visit as a download, so the
                // page that led to it stays where it is.
                response.set_header("Content-Disposition", "attachment; filename=\"setup.exe\"");
                response.set_content(std::string(4096, 'x'), "application/octet-stream");
            });
            routes.Get("/openapi.do", [](const httplib::Request& request, httplib::Response& response) {
                {
                    // Request handlers run on the server's own threads, not on the one that runs
                    // the test.
                    std::lock_guard<std::mutex> lock(g_translateMutex);
                    g_translateQuery = request.target;
                }
                response.set_content(R"({"translation":["hello"],"errorCode":0})", "application/json");
            });
        });
    }

    // Looked up on each call, so it must be used only while the window exists.
    TMainTools* Tools() const { return m_form->findChild<TMainTools*>(); }

    // The tab that shows the address, once there is one.
    TBrowserTab* WaitForTab(const QString& address)
    {
        TBrowserTab* found = nullptr;
        // The outcome of the wait is not checked here: if it runs out, found is still null and the
        // caller has to test for that.
        WaitFor([&] {
            for (const auto& entry : Tabs().Tabs()) {
                TabView* view = entry.second->View();
                // The view is checked first, as a tab may have none. Requiring the load to be over
                // keeps callers from getting a tab that is still on its way to the address.
                if (view && view->Url() == address && !view->IsLoading())
                    found = entry.second.get();
            }
            return found != nullptr;
        });
        return found;
    }

    static bool Loaded(TabView* view, const QString& title)
    {
        // Title and load state are polled together, since a title can arrive before the page has
        // finished loading.
        return WaitFor([&] { return !view->IsLoading() && view->Title() == title; });
    }

    // The window sits to the left of the button, its right edge one button width further
    // left, its top 25 pixels below the button's top.
    static void ExpectBesideButton(const QWidget* form, const QWidget* button)
    {
        const QPoint origin = button->mapToGlobal(QPoint(0, 0));
        // Example: a button 40 wide at x = 500 and y = 100 puts the window's last pixel column at
        // 459 and its top at 125. QRect::right() is the last column inside the rectangle, hence
        // the + 1.
        EXPECT_EQ(form->frameGeometry().right() + 1, origin.x() - button->width()) << form->objectName().toStdString();
        EXPECT_EQ(form->frameGeometry().top(), origin.y() + 25) << form->objectName().toStdString();
    }
};

TEST_F(MainToolsTest, EveryToolEntryIsEnabled)
{
    Start();
    TFrameBrowser2* f = Frame();
    for (QToolButton* button : { f->SpeedButtonNetBank, f->SpeedButtonWrite, f->SpeedButtonCalc, f->SpeedButtonTranslate,
                                 f->SpeedButtonGame, f->SpeedButtonScreenshot, f->SpeedButtonCourier,
                                 Tools()->ManageSoftwareButton() })
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    for (QAction* item : { f->MainMenu->NInternetOption, f->MainMenu->About, f->MainMenu->NOfficialWebsite, f->MainMenu->NTieba }) {
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        // The page's context menu has its own copy of each item, found by object name, and the
        // copy must be enabled as well.
        EXPECT_TRUE(m_form->PageMenu()->Copy(item->objectName())->isEnabled()) << item->objectName().toStdString();
    }
    // The catalogue's panel stays hidden, as the window has always kept it.
    EXPECT_TRUE(f->bsSkinPanelManageSoftware->isHidden());
}

// A bridge message of a service page opens its address in a tab of the main window, in the
// engine of that window, and closes the window.
TEST_F(MainToolsTest, ServicePagesOpenTheirAddressInTheRightEngine)
{
    Start();
    struct Case {
        QToolButton* button;
        QString pageTitle;
        QString target;
        EngineKind engine;
    };
    // The title is the "s" value the local site echoes, so it proves which service page was asked
    // for. The courier's address must open in Chromium, the bank's in the Ie engine.
    const Case cases[] = {
        { Frame()->SpeedButtonCourier, "/Courier/index/category/0", Server().Url("/page/courier"), EngineKind::Chromium },
        { Frame()->SpeedButtonNetBank, "/NetBank/index", Server().Url("/page/bank"), EngineKind::Ie },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        bool answered = false;
        AnswerNextModal<QDialog>([&](QDialog* form) {
            answered = true;
            ExpectBesideButton(form, c.button);
            TabView* view = nullptr;
            if (auto* courier = qobject_cast<TFormCourier*>(form))
                view = courier->View(0);
            else if (auto* bank = qobject_cast<TFormNetBank*>(form))
                view = bank->View();
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(Loaded(view, c.pageTitle));
            // The alert is the message to the window. The zero timeout lets the script call return
            // before the alert is handled, since handling it closes the window that holds this
            // view.
            view->Source().RunScript(QStringLiteral("setTimeout(function(){ alert('VESTRA:%1'); }, 0)").arg(c.target));
        });
        c.button->click();
        // Read without a wait, since the click comes back only after the modal window has closed.
        EXPECT_TRUE(answered);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        TBrowserTab* tab = WaitForTab(c.target);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->Engine(), c.engine);
        EXPECT_EQ(Tabs().CurrentTab(), tab);
    }
}

TEST_F(MainToolsTest, CatalogueHandsDownloadsToTheNewDownloadFlowAndSubmitOpensATab)
{
    Start();
    QString offered;
    AnswerNextModal<TFormManageSoftware>([&](TFormManageSoftware* form) {
        ASSERT_TRUE(Loaded(form->View(), "/Software/index"));
        // Set up from inside the first callback, because the save window opens on top of the
        // catalogue while that is still open.
        AnswerNextModal<TFormDownloadSave>([&](TFormDownloadSave* save) {
            offered = save->bsSkinEditUrl->text();
            save->reject();
        });
        form->View()->Source().RunScript(QStringLiteral("location.href = '/setup.exe'"));
        ASSERT_TRUE(WaitFor([&] { return !offered.isEmpty(); }));
        // Turning the download down must not take the catalogue with it, since the submit button
        // is still needed.
        EXPECT_TRUE(form->isVisible());
        form->bsSkinButtonSubmitSoftwareClick();
    });
    Tools()->ManageSoftwareButton()->click();
    EXPECT_EQ(offered, Server().Url("/setup.exe"));
    TBrowserTab* submit = WaitForTab(SoftwareSubmitUrl());
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->Engine(), EngineKind::Chromium);
}

TEST_F(MainToolsTest, AboutShowsTheLogoAndItsLinkOpensTheHomePage)
{
    Start();
    AnswerNextModal<TFormAbout>([](TFormAbout* about) {
        const QLabel* logo = about->findChild<QLabel*>("ImageLogo");
        ASSERT_NE(logo, nullptr);
        // A null pixmap would mean that the label is there but its image was not loaded.
        EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull());
        about->bsSkinLinkLabelClick();
    });
    Frame()->MainMenu->About->trigger();
    // The callback only follows the link and does not close the box itself, yet no modal window
    // may be left over the tab that opens.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(WaitForTab(ServiceRoot()), nullptr);
}

// 官网, 贴吧 and the status bar's offer each open their address in a new tab.
TEST_F(MainToolsTest, FixedLinksOpenInANewTab)
{
    Start();
    // The offer is set by hand and points at the local server, so this link does not depend on a
    // service message arriving.
    m_form->StatusBar()->SetAd(QStringLiteral("今日特卖"), Server().Url("/page/offer"));
    const std::pair<std::function<void()>, QString> links[] = {
        { [this] { Frame()->MainMenu->NOfficialWebsite->trigger(); }, ServiceRoot() },
        { [this] { Frame()->MainMenu->NTieba->trigger(); }, ServiceRoot() + "tieba.html" },
        { [this] { Click(m_form->StatusBar()->findChild<QLabel*>("LabelAd")); }, Server().Url("/page/offer") },
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.second.toStdString());
        // Counted afresh for each link: every one must add a tab of its own and not reuse the one
        // opened before it.
        const int before = Tabs().VisibleTabCount();
        link.first();
        TBrowserTab* tab = WaitForTab(link.second);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(Tabs().VisibleTabCount(), before + 1);
    }
}

TEST_F(MainToolsTest, CalculatorOpensBesideItsButton)
{
    Start();
    QString result;
    AnswerNextModal<TFormCalculator>([&](TFormCalculator* calculator) {
        ExpectBesideButton(calculator, Frame()->SpeedButtonCalc);
        calculator->AppendDigit(7);
        // Code point 00F7 is the division sign, the character the calculator takes as its
        // operator. 7 divided by 2 gives 3.5, which also shows that the division is not cut to
        // whole numbers.
        calculator->AppendOperator(QChar(0x00F7));
        calculator->AppendDigit(2);
        calculator->Calculate();
        result = calculator->Result();
        calculator->reject();
    });
    Frame()->SpeedButtonCalc->click();
    EXPECT_EQ(result, "3.5");
}

// The translator uses the installation's key, opens once, and translates through the
// translation service; without a key it says so instead of translating nothing.
TEST_F(MainToolsTest, TranslatorUsesTheInstalledKeyAndOpensOnce)
{
    // Set before the window starts and kept for the whole test, so that translations go to the
    // local server.
    ScopedEnv translateRoot("QUORVANE_TRANSLATE_ROOT", (Server().Url("/")).toUtf8());
    Start();
    QString refused;
    // The program folder has no install.ini yet, so this first click must end in a message that
    // names the file.
    AnswerMessageBox("确定", &refused);
    Frame()->SpeedButtonTranslate->click();
    EXPECT_TRUE(refused.contains("dat/install.ini")) << refused.toStdString();

    // Copied while the window is running. The key therefore has to be looked up at the click; one
    // read only at the start would still be missing.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_APP_DIR) + "dat/install.ini", ProgramDir() + "dat/install.ini"));
    QString translated;
    AnswerNextModal<TFormTranslate>([&](TFormTranslate* form) {
        ExpectBesideButton(form, Frame()->SpeedButtonTranslate);
        // A second click (or Alt+T) while it is open changes nothing.
        Tools()->SpeedButtonTranslateClick();
        EXPECT_EQ(QApplication::activeModalWidget(), form);
        form->findChild<QPlainTextEdit*>("bsSkinMemoText")->setPlainText(QStringLiteral("你好 world"));
        form->bsSkinButtonTranslateClick();
        // The translation arrives later. If the wait runs out, the result text is not the expected
        // one and the check below fails.
        WaitFor([&] { return !form->IsTranslating(); });
        translated = form->ResultText();
        form->reject();
    });
    Frame()->SpeedButtonTranslate->click();
    EXPECT_EQ(translated.trimmed(), "hello");
    std::lock_guard<std::mutex> lock(g_translateMutex);
    // The ampersand ends the match right after the key, so a key with anything added to it would
    // not pass.
    EXPECT_NE(g_translateQuery.find("key=4827305519&"), std::string::npos) << g_translateQuery;
    // The text travels as percent-encoded UTF-8, three bytes for each Chinese character, with the
    // space as a plus sign.
    EXPECT_NE(g_translateQuery.find("q=%E4%BD%A0%E5%A5%BD+world"), std::string::npos) << g_translateQuery;
}

// Alt+T belongs to the translator: the page never sees it, since a page hands the keys it
// does not use back to the window, where the open translator would take it for its own
// Alt+T button.
TEST_F(MainToolsTest, AltTOpensTheTranslatorUnlessShortcutsAreOff)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_APP_DIR) + "dat/install.ini", ProgramDir() + "dat/install.ini"));
    Start();
    TabView* page = Tabs().CurrentTab()->View();
    // A web view may leave its keyboard input to an inner widget, its focus proxy. Keys sent to
    // the outer widget could miss the page.
    QWidget* pageInput = page->Widget()->focusProxy() ? page->Widget()->focusProxy() : page->Widget();
    // Listens in the capture phase, so a key is counted before anything in the page can stop it.
    // The closing 1 only gives the script a simple result.
    Script(page, "window.keys = 0; addEventListener('keydown', function() { ++window.keys; }, true); 1");
    int opened = 0;
    // Stays ready for the whole test, so a second opening by mistake would be both counted and
    // closed.
    ModalAnswerer<TFormTranslate> answerer([&](TFormTranslate* form) {
        ++opened;
        form->reject();
    });
    Key(Qt::Key_T, Qt::AltModifier, pageInput);
    ASSERT_TRUE(WaitFor([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(Script(page, "window.keys").toInt(), 0);

    // Changed in the running window, so the shortcut code must look at the setting for each key
    // and not only at the start.
    m_form->Config().DisableHotKeys = true;
    Key(Qt::Key_T, Qt::AltModifier, pageInput);
    // With shortcuts off the same key belongs to the page. Waiting for its count also makes sure
    // the key has arrived before the check that no second translator opened.
    ASSERT_TRUE(WaitFor([&] { return Script(page, "window.keys").toInt() == 1; }));
    EXPECT_EQ(opened, 1);
}

TEST_F(MainToolsTest, ScreenshotCoversTheDesktopAndEscapeLeaves)
{
    Start();
    QRect covered;
    AnswerNextModal<TFormScreenCapture>([&](TFormScreenCapture* capture) {
        // Noted while the window is still up, since Escape closes it.
        covered = capture->geometry();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(capture, &escape);
    });
    Frame()->SpeedButtonScreenshot->click();
    // The virtual geometry spans all screens of the desktop, not only the primary one it is asked
    // from.
    EXPECT_EQ(covered, QGuiApplication::primaryScreen()->virtualGeometry());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Where the desktop has no network settings and no handwriting tool, the user is told so.
TEST_F(MainToolsTest, MissingDesktopToolsAreNamed)
{
    QDir(ProgramDir()).mkpath("empty");
    ScopedEnv dataHome("XDG_DATA_HOME", (ProgramDir() + "empty").toUtf8());
    // Both variables are needed: one names the user's own data folder, the other the system's.
    // With only one pointed at the empty folder, a tool installed in the other place could still
    // be found.
    ScopedEnv dataDirs("XDG_DATA_DIRS", (ProgramDir() + "empty").toUtf8());
    Start();
    const std::pair<std::function<void()>, const char*> entries[] = {
        { [this] { Frame()->MainMenu->NInternetOption->trigger(); }, kNoNetworkSettingsTool },
        { [this] { Frame()->SpeedButtonWrite->click(); }, kNoHandwritingTool },
    };
    for (const auto& entry : entries) {
        QString shown;
        // Set up anew for each entry and before it is triggered, as the message box is modal and
        // must be answered for the trigger to return.
        AnswerMessageBox("确定", &shown);
        entry.first();
        EXPECT_EQ(shown, QString::fromUtf8(entry.second));
    }
}

} // namespace
