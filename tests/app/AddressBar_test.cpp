// The address box, its suggestions and the search box.
#include "support/ui/MainWindowFixture.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/SearchBox.h"
#include "history/History.h"
#include "storage/Config.h"
#include "storage/Db.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <mutex>

namespace {

// Drives the main window through its address box, suggestion list and search box, then checks the
// text, focus, tabs and pages that result. The suite's local server answers both search paths with
// a page titled "Results" and keeps the latest request target in g_lastSearch, which the search
// test reads back through LastSearch(). Server handlers run on a thread other than the test
// body's, so g_searchLock guards that string on both sides. History rows and environment variables
// a test depends on are put in place before it calls Start().
std::mutex g_searchLock;
std::string g_lastSearch;

class AddressBarTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        StartSite([](httplib::Server& routes) {
            // The target is stored before the reply is filled in, so a tab that shows "Results"
            // proves that its request is already recorded. req.target still has the percent
            // escapes as they were sent, which the comparison of encodings needs.
            const auto search = [](const httplib::Request& req, httplib::Response& res) {
                {
                    std::lock_guard<std::mutex> guard(g_searchLock);
                    g_lastSearch = req.target;
                }
                res.set_content(Html("Results"), "text/html; charset=utf-8");
            };
            routes.Get("/s", search);
            routes.Get("/search", search);
        });
    }

    // Hands out a copy made under the lock, so the caller can work on it while another request
    // comes in.
    static std::string LastSearch()
    {
        std::lock_guard<std::mutex> guard(g_searchLock);
        return g_lastSearch;
    }
};

TEST_F(AddressBarTest, CtrlEnterOpensANewTabInTheBackgroundAndLeavesTheCurrentTabAlone)
{
    Start(Server().Url("/page/a"));
    QLineEdit* edit = Frame()->EditUrl;
    edit->setFocus();
    edit->setText(Server().Url("/page/b"));
    Key(Qt::Key_Return, Qt::ControlModifier, edit);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2 && AllLoaded() && Caption(2) == "Page b"; }));
    // Page indexes count from 1: the new tab is page 2, while page 1 stays active and keeps its
    // address.
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);
    EXPECT_EQ(Caption(1), "Page a");
    EXPECT_EQ(Tabs().TabAt(1)->View()->Url(), Server().Url("/page/a"));

    // Enter alone navigates the current tab.
    edit->setText(Server().Url("/page/c"));
    Key(Qt::Key_Return, Qt::NoModifier, edit);
    EXPECT_TRUE(WaitFor([&] { return Caption(1) == "Page c"; }));
    EXPECT_EQ(Tabs().VisibleTabCount(), 2);

    // Mixed case on purpose: the address has to be recognised however it is typed, and the box
    // later shows it in lower case.
    edit->setText(QStringLiteral("About:Config"));
    Key(Qt::Key_Return, Qt::NoModifier, edit);
    EXPECT_EQ(Tabs().CurrentTab()->IsOptions(), true);
    // Escape drops the unsent text, brings back the tab's own address and selects all of it.
    edit->setText(QStringLiteral("typed"));
    Key(Qt::Key_Escape, Qt::NoModifier, edit);
    EXPECT_EQ(edit->text(), "about:config");
    EXPECT_EQ(edit->selectedText(), "about:config");
}

TEST_F(AddressBarTest, TheFirstClickAfterThePointerCameInSelectsTheWholeAddress)
{
    Start(Server().Url("/page/a"));
    QLineEdit* edit = Frame()->EditUrl;
    // The Enter event stands for the pointer arriving over the box. The second click below has no
    // new Enter before it, so it clears the selection as an ordinary click does.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(edit, &enter);
    Click(edit, QPoint(10, edit->height() / 2));
    DeliverPending();
    EXPECT_EQ(edit->selectedText(), Server().Url("/page/a"));
    Click(edit, QPoint(10, edit->height() / 2));
    DeliverPending();
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

TEST_F(AddressBarTest, SuggestionsShowTheSixNewestMatchesInAlphabeticalOrderAndLeadThere)
{
    {
        // The inner block ends the test's own use of the database before the window starts on the
        // same file.
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        THistory history(db);
        // The oldest two of eight drop out; the list sorts what is left.
        for (const char* name : { "zz1", "zz2", "f", "b", "e", "a", "d", "c" }) {
            // Only the order of the AddVisit calls tells old from new here. Newest first the six
            // would read c, d, a, e, b, f, so an unsorted list would fail the check below.
            THistoryInfo visit;
            visit.site_name = QStringLiteral("t");
            visit.site_url = Server().Url(QStringLiteral("/page/sugg_%1").arg(QLatin1String(name)));
            ASSERT_TRUE(history.AddVisit(visit));
        }
    }
    Start(Server().Url("/page/a"));
    // On an IE tab the arrows would otherwise move the focus into the page.
    Click(Frame()->ImageKernel);
    ASSERT_EQ(Tabs().CurrentTab()->Engine(), EngineKind::Ie);
    // The page's load in the other engine shows its address when it ends; it must not land
    // in the middle of the typing below.
    QLineEdit* edit = Frame()->EditUrl;
    // The caption and the address may still be those of the first engine's load, so the view of
    // the engine now in use must also exist and have stopped loading.
    ASSERT_TRUE(WaitFor([&] {
        TabView* view = Tabs().CurrentTab()->View();
        return view && !view->IsLoading() && Caption(1) == "Page a" && edit->text() == Server().Url("/page/a");
    }));
    QListWidget* list = m_form->Overlays()->bsSkinListBoxHistory;
    edit->setFocus();
    ASSERT_EQ(m_form->focusWidget(), edit);
    // setText sends no key event. The G pressed next turns "sug" into "sugg", part of all eight
    // stored addresses, and passes through the key handling as real typing does.
    edit->setText(QStringLiteral("sug"));
    Key(Qt::Key_G, Qt::NoModifier, edit);
    ASSERT_TRUE(list->isVisible());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QStringList expected;
    for (const char* name : { "a", "b", "c", "d", "e", "f" })
        expected << Server().Url(QStringLiteral("/page/sugg_%1").arg(QLatin1String(name)));
    EXPECT_EQ(shown, expected);
    // The panel's lower left corner is mapped into the window's coordinates, because the panel's
    // own position is relative to its parent.
    const QPoint under = Frame()->PanelUrl->mapTo(m_form, QPoint(0, Frame()->PanelUrl->height()));
    EXPECT_EQ(list->geometry().top(), under.y());
    EXPECT_EQ(list->width(), Frame()->PanelUrl->width());

    // Each key goes where the focus is now.
    Key(Qt::Key_Up, Qt::NoModifier, m_form->focusWidget());
    // With nothing chosen yet, Up wraps to the last row. The two Down keys then wrap to the first
    // row and move to the second: f, a, b.
    EXPECT_EQ(edit->text(), expected.last());
    Key(Qt::Key_Down, Qt::NoModifier, m_form->focusWidget());
    EXPECT_EQ(edit->text(), expected.first());
    Key(Qt::Key_Down, Qt::NoModifier, m_form->focusWidget());
    EXPECT_EQ(edit->text(), expected[1]);
    EXPECT_EQ(m_form->focusWidget(), edit);

    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself. Row 2 is the third address, sugg_c.
    const QRect third = list->visualItemRect(list->item(2));
    Click(list->viewport(), third.center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(WaitFor([&] { return Caption(1) == "Page sugg_c"; }));
    // Asking the IE view shows that following a suggestion kept the tab in its engine.
    EXPECT_EQ(Tabs().CurrentTab()->ViewOf(EngineKind::Ie)->Url(), expected[2]);

    // F4 opens the list for text that was not typed. One Escape then both closes it and restores
    // the page's address.
    edit->setText(QStringLiteral("sugg"));
    Key(Qt::Key_F4, Qt::NoModifier, edit);
    EXPECT_TRUE(list->isVisible());
    Key(Qt::Key_Escape, Qt::NoModifier, edit);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(edit->text(), Server().Url("/page/sugg_c"));
}

TEST_F(AddressBarTest, EachEngineSearchesItsHostWithItsQueryAndTheEncodedText)
{
    // engine is also the position of the entry in the search menu; path is everything expected in
    // the request target before the encoded text.
    const struct {
        int engine;
        const char* env;
        std::string path;
    } cases[] = {
        { 0, "QUORVANE_SEARCH_HOST_360", "/s?ie=utf-8&shb=1&src=360sou_newhome&q=" },
        { 1, "QUORVANE_SEARCH_HOST_GOOGLE", "/search?q=" },
        { 2, "QUORVANE_SEARCH_HOST_BING", "/search?q=" },
        { 3, "QUORVANE_SEARCH_HOST_BAIDU", "/s?ie=utf-8&f=8&rsv_bp=0&rsv_idx=1&tn=baidu&wd=" },
    };
    // Points each engine's host at the local server before the window starts. The vector keeps the
    // overrides alive through all the searches, not just for one pass of the loop.
    std::vector<std::unique_ptr<ScopedEnv>> hosts;
    for (const auto& c : cases)
        hosts.push_back(std::make_unique<ScopedEnv>(c.env, QStringLiteral("127.0.0.1:%1").arg(Server().Port()).toUtf8()));
    Start(Server().Url("/page/a"));
    // The untouched box holds the keyword of the service configuration.
    EXPECT_EQ(Frame()->EditSearch->text(), "www.dabaicai.com");

    // Two Chinese characters, a space and "a", plus the characters kept as they are.
    const std::string encoded = "%e4%b8%ad%e6%96%87+a!$'()*-.@_%2b%26";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        // Each search opens one more tab at the end and makes it active, so before + 1 is both the
        // new count and the new page's index: 2 after the first search, 5 after the fourth.
        const int before = Tabs().VisibleTabCount();
        m_form->SearchBox()->PopupMenuSearch->actions().at(c.engine)->trigger();
        // The application has no focus widget while none of its windows is active, so an inactive
        // window is accepted too.
        EXPECT_TRUE(Frame()->EditSearch->hasFocus() || QApplication::focusWidget() == Frame()->EditSearch
                    || !m_form->isActiveWindow());
        Frame()->EditSearch->setText(QString::fromUtf8("中文 a!$'()*-.@_+&"));
        Frame()->BitmapButtonSearch->click();
        ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == before + 1 && Caption(before + 1) == "Results"; }));
        // On the wire the engine writes percent escapes in capitals and escapes "'" in a
        // query; both mean the same address.
        const QString wire = QString::fromStdString(LastSearch()).toLower().replace("%27", "'");
        EXPECT_EQ(wire.toStdString(), c.path + encoded);
        EXPECT_EQ(Pages()->ActivePageIndex(), before + 1);
    }
}

TEST_F(AddressBarTest, TheWindowComingBackLeavesTheKeyboardInTheBoxBeingTypedIn)
{
    Start(Server().Url("/page/a"));
    m_form->activateWindow();
    // Until the window is really active no box in it can report the focus, and the waits below
    // would run out.
    ASSERT_TRUE(WaitFor([&] { return m_form->isActiveWindow(); }));
    for (QLineEdit* box : { Frame()->EditUrl, Frame()->EditSearch }) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
        // sendEvent returns only after the window has handled the event, so a handler that moved
        // the focus would show in the very next check.
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(m_form, &activation);
        EXPECT_TRUE(box->hasFocus());
    }
}

} // namespace
