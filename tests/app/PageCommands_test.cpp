// Zoom, save, find, print preview, developer tools, view source and the page menu.
#include "support/ui/MainWindowFixture.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/NavigationCommands.h"
#include "app/ui/PageCommands.h"
#include "app/ui/PopupMenuBrowser.h"
#include "browser/FindInfo.h"
#include "browser/ui/FormFindWebPage.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "storage/Config.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QWheelEvent>
#include <cmath>

namespace {

// Text outside ASCII, so a page saved in the wrong encoding would not contain these bytes.
const std::string kChinese = "中文内容";

// Adds a few pages of its own to the test site, each shaped for one kind of command: two charset
// declarations, a page taller than the window, a picture and a line of text to search.
class PageCommandsTest : public MainWindowFixture {
protected:
    // Runs once for the whole suite, so the tests share these routes. /exact and /spaced differ
    // only in the blank after "text/html;" in their meta tag.
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            routes.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Exact", kChinese, "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/spaced", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Spaced", kChinese, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/tall", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Tall", "<div style=\"height:3000px;background:#36c\">tall</div>"),
                                "text/html; charset=utf-8");
            });
            routes.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
                // The length counts 8 signature bytes and 13 for "picture bytes", 21 in all.
                // Nothing after the signature is image data, so the file can only match if the
                // bytes are saved as received, without decoding and encoding them again.
                res.set_content(std::string("\x89PNG\r\n\x1a\npicture bytes", 21), "image/png");
            });
            routes.Get("/text", [](const httplib::Request&, httplib::Response& res) {
                res.set_content(Html("Text", "<p id=\"p\">alpha needle omega</p>"), "text/html; charset=utf-8");
            });
        });
    }

    // Sends a find straight to the window, past the find window and its check for empty text.
    // postEvent takes over the event, which must therefore be made with new, and DeliverPending
    // hands it over before this returns.
    void PostFind(const QString& text)
    {
        auto find = std::make_unique<TFindInfo>();
        find->text = text;
        QCoreApplication::postEvent(m_form, new PayloadEvent<TFindInfo>(WM_FIND_IN_PAGE, std::move(find)));
        DeliverPending();
    }
};

TEST_F(PageCommandsTest, ZoomLabelsFollowEveryStepInBothEngines)
{
    struct Step {
        void (TNavigationCommands::*command)();
        const char* label;
        const char* caption;
    };
    // The rows build on each other, so their order matters. Four steps down lead from 100% to 10%,
    // where 100 - 4 x 25 would be 0. The fifth must not count: if it did, the following ZoomIn
    // would only undo it and still read 10% instead of 25%.
    const Step steps[] = {
        { &TNavigationCommands::ZoomOut, "75%", "页面缩放(75%)" },
        { &TNavigationCommands::ZoomOut, "50%", "页面缩放(50%)" },
        { &TNavigationCommands::ZoomOut, "25%", "页面缩放(25%)" },
        { &TNavigationCommands::ZoomOut, "10%", "页面缩放(10%)" },
        { &TNavigationCommands::ZoomOut, "10%", "页面缩放(10%)" },
        // Step -3 reads 100 - 3 x 25 percent.
        { &TNavigationCommands::ZoomIn, "25%", "页面缩放(25%)" },
        { &TNavigationCommands::ZoomReset, "100%", "页面缩放" },
        { &TNavigationCommands::ZoomIn, "125%", "页面缩放(125%)" },
        { &TNavigationCommands::ZoomIn, "150%", "页面缩放(150%)" },
        { &TNavigationCommands::ZoomIn, "175%", "页面缩放(175%)" },
    };
    Start(Server().Url("/page/a"));
    // The label and the engine's factor are different scales. At 175% Chromium's factor is 1.2 to
    // the power 1.5, about 1.315, and the other engine's is 1.3. The tolerance of 0.01 used below
    // is small enough to tell the two apart.
    const struct {
        EngineKind engine;
        double factorAt175;
    } engines[] = { { EngineKind::Chromium, std::pow(1.2, 1.5) }, { EngineKind::Ie, 1.3 } };
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.engine);
        // A new tab for each engine starts at 100% again, which the first row of the table relies
        // on after the previous tab was left at 175%.
        TBrowserTab* tab = Open(Server().Url("/text"), engine.engine);
        ASSERT_EQ(tab->Engine(), engine.engine);
        for (const Step& step : steps) {
            (m_form->Commands()->*step.command)();
            // The status bar, the main menu and the popup's copy of the entry are read right after
            // the command, without waiting; only the engine's factor is given time.
            EXPECT_EQ(m_form->StatusBar()->Zoom(), step.label);
            EXPECT_EQ(Frame()->MainMenu->NPageZoom->title(), QString::fromUtf8(step.caption));
            EXPECT_EQ(m_form->PageMenu()->Copy("NPageZoom")->text(), QString::fromUtf8(step.caption));
        }
        EXPECT_TRUE(WaitFor([&] { return std::abs(tab->View()->Zoom().Factor() - engine.factorAt175) < 0.01; }, 5000))
            << tab->View()->Zoom().Factor();
    }
}

TEST_F(PageCommandsTest, WithShortcutsOffCtrlWheelZoomsNeitherThePageNorTheLabel)
{
    Setting(TConfig::KeyDisableHotKeys, "1");
    Start(Server().Url("/page/a"));
    TabView* view = Open(Server().Url("/tall"))->View();
    ASSERT_NE(view, nullptr);
    // A web view may pass its focus to an inner widget that takes the input. The wheel events go
    // to that one if there is one, otherwise to the view itself.
    QWidget* input = view->Widget()->focusProxy() ? view->Widget()->focusProxy() : view->Widget();
    const QPoint pos = input->rect().center();
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // A delta of 120 is one notch of a usual wheel. Positive turns away from the user, which
        // with Ctrl would zoom in; negative scrolls the page down and makes scrollY grow.
        QWheelEvent event(pos, input->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(input, &event);
    };
    wheel(120, Qt::ControlModifier);
    // The page takes wheel events in order: once the plain one has scrolled it, the first one
    // was handled too.
    wheel(-120, Qt::NoModifier);
    ASSERT_TRUE(WaitFor([&] { return Script(view, "window.scrollY").toInt() > 0; }));
    EXPECT_DOUBLE_EQ(view->Zoom().Factor(), 1.0);
    EXPECT_EQ(m_form->StatusBar()->Zoom(), "100%");
}

TEST_F(PageCommandsTest, SavePageWritesTheSourceAsUtf8WithTheCaptionAsName)
{
    // The second declaration is not the exact text; the system code page is UTF-8 as well.
    for (const char* path : { "/exact", "/spaced" }) {
        SCOPED_TRACE(path);
        // A new folder in each round, so the file found by the wait below cannot be one left from
        // the round before.
        QTemporaryDir folder;
        const QString target = folder.path() + "/saved.html";
        Start(Server().Url(path));
        // Clears what earlier rounds recorded; the suggested name is read at index 0 and has to be
        // the one from this save.
        Answers().Reset();
        Answers().ExpectSaveFileName(target);
        Frame()->MainMenu->NSave->trigger();
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(target); }));
        EXPECT_EQ(Answers().Filters(), QStringList(QString::fromUtf8("html网页 (*.htm *.html)")));
        EXPECT_EQ(QFileInfo(Answers().SuggestedNames().value(0)).fileName(), Caption(1) + ".html");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(kChinese)));
        // The closing tag shows that the source was written to its end.
        EXPECT_TRUE(bytes.endsWith("</html>\n"));
        Stop();
    }
}

TEST_F(PageCommandsTest, SavePageAsImageTakesTheWholeIeDocumentAndTheVisibleChromiumView)
{
    Start(Server().Url("/page/a"));
    for (const EngineKind engine : { EngineKind::Chromium, EngineKind::Ie }) {
        SCOPED_TRACE(engine);
        TBrowserTab* tab = Open(Server().Url("/tall"), engine);
        // The suggested file name is the page's title, so the title must have arrived before the
        // command is given.
        ASSERT_TRUE(WaitFor([&] { return Caption(Pages()->ActivePageIndex()) == "Tall"; }));
        QTemporaryDir folder;
        const QString target = folder.path() + "/page.jpg";
        Answers().Reset();
        Answers().ExpectSaveFileName(target);
        Frame()->MainMenu->NSaveImage->trigger();
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(target); }));
        // The name is offered as it stands; the question adds the ".jpg" it was given.
        EXPECT_EQ(QFileInfo(Answers().SuggestedNames().value(0)).fileName(), "Tall");
        QImage image;
        // The file can exist before all of it is written, so loading is tried again until the
        // picture decodes.
        ASSERT_TRUE(WaitFor([&] { return image.load(target, "JPG"); }, 5000));
        // The page's block alone is 3000 pixels high. An image at least that high holds the whole
        // document, while one of exactly the widget's size holds just the visible part.
        const QSize view = tab->View()->Widget()->size();
        if (engine == EngineKind::Ie)
            EXPECT_GE(image.height(), 3000);
        else
            EXPECT_EQ(image.size(), view);
    }
}

TEST_F(PageCommandsTest, APictureIsSavedFromThePageMenuAndAFailedOneSaysSo)
{
    Start(Server().Url("/page/a"));
    TabView* view = Tabs().CurrentTab()->View();
    const struct {
        const char* path;
        bool saved;
    } cases[] = { { "/pic.png", true }, { "/missing.png", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QTemporaryDir folder;
        const QString target = folder.path() + "/saved.png";
        Answers().Reset();
        Answers().ExpectSaveFileName(target);
        // The message is announced for the failing address only; the good one must finish without
        // any, which is checked after its bytes are compared.
        if (!c.saved)
            Answers().ExpectMessage(QString::fromUtf8("保存失败！"), IDOK);
        // The menu is built from hand-made data, as if the click had hit a picture, so the page
        // shown need not contain one.
        ContextMenuData data;
        data.isImage = true;
        data.imageUrl = QUrl(Server().Url(c.path));
        std::unique_ptr<QMenu> menu(m_form->PageCommands()->BuildContextMenu(view, data));
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8("图片另存为..."))
                action->trigger();
        }
        // Skipping the first character drops the slash: "/pic.png" must be suggested as "pic.png".
        EXPECT_EQ(QFileInfo(Answers().SuggestedNames().value(0)).fileName(), QString::fromUtf8(c.path + 1));
        if (c.saved) {
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(target); }));
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("\x89PNG\r\n\x1a\npicture bytes", 21));
            EXPECT_TRUE(Answers().Messages().isEmpty());
        } else {
            // The message marks the end of the failed download; only then does the missing file
            // mean that nothing was written.
            ASSERT_TRUE(WaitFor([&] { return !Answers().Messages().isEmpty(); }));
            EXPECT_EQ(Answers().Messages(), QStringList(QString::fromUtf8("保存失败！")));
            EXPECT_FALSE(QFile::exists(target));
        }
    }
}

TEST_F(PageCommandsTest, AnEmptyFindTextNeverReachesTheEngine)
{
    Start(Server().Url("/page/a"));
    TBrowserTab* tab = Open(Server().Url("/text"), EngineKind::Ie);
    TabView* view = tab->View();
    const auto selection = [&] { return Script(view, "String(window.getSelection())").toString(); };
    // Selects the whole paragraph as a marker. The find that succeeds further down moves the
    // selection to its match, so an unchanged selection shows that no search took place.
    Script(view, "window.getSelection().selectAllChildren(document.getElementById('p'))");
    ASSERT_EQ(selection(), "alpha needle omega");

    PostFind(QString());
    EXPECT_EQ(selection(), "alpha needle omega");
    // F3 with nothing remembered repeats an empty find.
    Key(Qt::Key_F3);
    EXPECT_EQ(selection(), "alpha needle omega");

    // The find window refuses an empty box.
    Key(Qt::Key_F, Qt::ControlModifier);
    TFormFindWebPage* find = m_form->PageCommands()->FindWindow();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    // Blanks alone count as empty.
    find->bsSkinEditText->setText(QStringLiteral("   "));
    // Has to be set before the click, because the message is shown and answered while click() is
    // still running.
    Answers().ExpectMessage(QString::fromUtf8("请输入查找的内容！"), IDOK);
    find->bsSkinButtonNext->click();
    EXPECT_EQ(Answers().Messages(), QStringList(QString::fromUtf8("请输入查找的内容！")));
    // A find is delivered to the window as a posted event. Handling what is pending first makes
    // sure that one sent by mistake would have arrived before the selection is compared.
    DeliverPending();
    EXPECT_EQ(selection(), "alpha needle omega");

    find->bsSkinEditText->setText(QStringLiteral("needle"));
    find->bsSkinButtonNext->click();
    EXPECT_TRUE(WaitFor([&] { return selection() == "needle"; }, 5000));
    // Takes the first match away. Otherwise "needle" would still be selected from the button's
    // search, and the check after F3 would pass without F3 finding anything.
    Script(view, "window.getSelection().removeAllRanges()");
    Key(Qt::Key_F3);
    EXPECT_EQ(selection(), "needle");
}

TEST_F(PageCommandsTest, ViewSourceOpensAViewSourceTab)
{
    Start(Server().Url("/page/a"));
    Tabs().CurrentTab()->View()->ViewSourceAction()->trigger();
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    TBrowserTab* source = Tabs().TabAt(2);
    EXPECT_EQ(source->Engine(), EngineKind::Chromium);
    // Waits because the tab exists before its view reports the address.
    EXPECT_TRUE(WaitFor([&] { return source->View()->Url() == "view-source:" + Server().Url("/page/a"); }));
}

TEST_F(PageCommandsTest, PrintPreviewAndPageSetupAskForIeOnAChromiumTab)
{
    Start(Server().Url("/page/a"));
    // Answers OK to whatever is asked. The texts are compared at the end instead, and two equal
    // entries show that each command asked exactly once.
    Answers().SetMessageHandler([](const QString&, unsigned) { return int(IDOK); });
    Frame()->MainMenu->NPrintPreview->trigger();
    Frame()->MainMenu->NPageSetup->trigger();
    EXPECT_EQ(Answers().Messages(), QStringList({ QString::fromUtf8("请切换到IE内核"), QString::fromUtf8("请切换到IE内核") }));
}

TEST_F(PageCommandsTest, DeveloperToolsDockUnderTheViewAndCloseOnTheSecondPressAndOnSwitchingToIe)
{
    Start(Server().Url("/page/a"));
    TBrowserTab* tab = Tabs().CurrentTab();
    Key(Qt::Key_F12);
    ASSERT_TRUE(tab->DevToolsOpen());
    ASSERT_TRUE(tab->splitter);
    EXPECT_EQ(tab->splitter->handleWidth(), 4);
    // Opening the tools moves the page's view out of the tab's page and into the splitter.
    EXPECT_EQ(tab->ViewOf(EngineKind::Chromium)->Widget()->parentWidget(), tab->splitter.data());
    EXPECT_EQ(tab->devToolsView->height(), 240);
    // The view gets what the 4 pixel handle and the 240 pixel tools leave over: in a page 700
    // pixels high it would be 456.
    EXPECT_EQ(tab->ViewOf(EngineKind::Chromium)->Widget()->height() + 4 + 240, tab->Page()->height());
    // Keys the page leaves unused come back to the view's parent, now the splitter: the
    // hook saw them already.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    QApplication::sendEvent(tab->splitter, &copy);
    // The copy of Ctrl+T must not be taken for a new key press; if it were, a second tab would
    // show here.
    EXPECT_EQ(Tabs().VisibleTabCount(), 1);

    Key(Qt::Key_F12);
    EXPECT_FALSE(tab->DevToolsOpen());
    EXPECT_TRUE(tab->splitter.isNull());
    // The view must be back under the page once the splitter is gone. Qt deletes children with
    // their parent, so a view left in the splitter would have been lost with it.
    EXPECT_EQ(tab->ViewOf(EngineKind::Chromium)->Widget()->parentWidget(), tab->Page());

    // Opens the tools again from the menu, so that the engine switch below has something to close.
    Frame()->MainMenu->NDevelopTool->trigger();
    ASSERT_TRUE(tab->DevToolsOpen());
    Click(Frame()->ImageKernel);
    EXPECT_EQ(tab->Engine(), EngineKind::Ie);
    EXPECT_FALSE(tab->DevToolsOpen());
    EXPECT_TRUE(tab->splitter.isNull());
}

TEST_F(PageCommandsTest, ThePageMenuOffersImageAndLinkEntriesOnlyForThem)
{
    Start(Server().Url("/page/a"));
    TabView* view = Tabs().CurrentTab()->View();
    // Listed in menu order, since the whole list is compared. The last entry, at index 10, is the
    // one that the picture and link entries are put in front of.
    const QStringList always = { QString::fromUtf8("后退(&B)"), QString::fromUtf8("前进(&F)"), QString::fromUtf8("打印(&P)"),
                                 QString::fromUtf8("查看网页源代码(&V)"), "刷新", "全选", "剪切", "复制", "添加到收藏夹",
                                 "网页另存为", "审查元素" };
    const QStringList image = { "图片另存为...", "复制图片地址", "在新标签中打开图片" };
    const QStringList link = { "复制链接地址" };
    struct Case {
        bool isImage;
        bool isLink;
    };
    // Both addresses are filled in for every case, so the two flags alone decide which entries
    // appear.
    for (const Case c : { Case { false, false }, Case { true, false }, Case { false, true }, Case { true, true } }) {
        ContextMenuData data;
        data.isImage = c.isImage;
        data.imageUrl = QUrl(Server().Url("/pic.png"));
        data.isLink = c.isLink;
        data.linkUrl = QUrl(Server().Url("/page/b"));
        std::unique_ptr<QMenu> menu(m_form->PageCommands()->BuildContextMenu(view, data));
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        QStringList expected = always;
        if (c.isImage) {
            // The picture entries take indexes 10 to 12 and push the last entry to 13. With a link
            // as well, its entry goes in at 13 and the last one moves to 14, giving 15 texts.
            for (int i = 0; i < image.size(); ++i)
                expected.insert(10 + i, image[i]);
        }
        if (c.isLink)
            expected.insert(expected.size() - 1, link.first());
        EXPECT_EQ(texts, expected);
        for (QAction* action : menu->actions()) {
            // This entry is always listed, but must be disabled for the page shown here, whatever
            // was clicked.
            if (action->text() == QString::fromUtf8("添加到收藏夹"))
                EXPECT_FALSE(action->isEnabled());
        }
    }
}

} // namespace
