// The main window end to end: real engines, a temporary program folder with a copy of the
// delivered database, and a local server on 127.0.0.1.
#include "app/ui/MainMenu.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/MainStatusBar.h"
#include "browser/ui/TabStrip.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ui/Accessibility.h"
#include "support/ui/MainWindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using FormMainTest = MainWindowFixture;

// Page indexes count from 1 here, so Caption(1) is the argument's page and Caption(2) the home
// page. The tab opened later takes index 3 and becomes the active one.
TEST_F(FormMainTest, ArgumentAndHomePageOpenTwoTabsArgumentFirstAndBothEnginesShowPages)
{
    // Stored before Start, because the test is about what the window opens while it starts.
    Setting(TConfig::KeyHomePage, Server().Url("/page/home"));
    Start(Server().Url("/page/arg"), 2);
    EXPECT_EQ(Caption(1), "Page arg");
    EXPECT_EQ(Caption(2), "Page home");

    TBrowserTab* ie = Open("/page/ie", EngineKind::Ie);
    ASSERT_NE(ie, nullptr);
    EXPECT_EQ(ie->Engine(), EngineKind::Ie);
    EXPECT_EQ(Tabs().TabAt(1)->Engine(), EngineKind::Chromium);
    // Polled rather than read once, since the title reaches the tab some time after the page is
    // asked for.
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page ie"; }));
    EXPECT_EQ(Pages()->ActivePageIndex(), 3);
    EXPECT_EQ(m_form->windowTitle(), QString::fromUtf8("Page ie - Quorvane浏览器 1.0.0.0"));

    // Changing the page by index loads nothing, yet the window title and the address box must both
    // follow the newly active tab.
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
    // Tab 1 is active when tab 3 is closed. Ending on page 2 therefore shows that the neighbour of
    // the closed tab is chosen, not the tab that was active before.
    Pages()->SetActivePageIndex(1);
    Close(3);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    EXPECT_EQ(Caption(2), "Page b");
    // Pages count from 1, so a page index of 0 cannot point at a page. The entry must not keep its
    // old index once its page is gone.
    EXPECT_EQ(Tabs().TabInfos()[3].pageIndex, 0);
}

TEST_F(FormMainTest, ClosingTheOnlyTabClosesTheWindowAndReleasesEveryView)
{
    Start(std::nullopt, 1);
    m_form->Frame()->MainMenu->NCloseTab->trigger();
    // The pointer turns null by itself when the window is deleted. Nothing after this line may go
    // through m_form.
    EXPECT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    // The count is static, so it can still be read after the window and its tab manager have gone.
    // The views may be released later than the window, hence a wait of its own.
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
}

TEST_F(FormMainTest, TwoQuickCloseRequestsForOnePageCloseItOnce)
{
    Start(Server().Url("/page/a"), 1);
    Open("/page/b");
    Open("/page/c");
    Close(2);
    // Once page b is gone, index 2 belongs to page c. A second request that was carried out late
    // by its index would take page c as well and leave one tab.
    Close(2);
    // Waiting for the count alone could end while the second request is still queued, so the wait
    // also needs every close to be finished.
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2 && !Tabs().ClosesPending(); }));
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
    // Three tabs with the last one active: forward goes from 3 round to 1, then on to 2.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
    Pages()->SetActivePageIndex(1);
    // Qt reports Tab with Shift held as Key_Backtab, so the way back has to be sent, and handled,
    // under that key. From page 1 it wraps to 3.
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
    // With five tabs there is no ninth, so page 2 must stay active. Ctrl+9 does not stand for "the
    // last tab" here.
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
    // Each key would leave a trace if it still worked: from page 2 of 2 the first two would land
    // on page 1, Ctrl+T would add a tab and F11 would set full screen.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Key(Qt::Key_1, Qt::ControlModifier);
    Key(Qt::Key_T, Qt::ControlModifier);
    Key(Qt::Key_F11);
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
    // A key handled twice would step the zoom past 125%, just as a doubled Ctrl+T would have given
    // three tabs above.
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(m_form->StatusBar()->Zoom(), "125%");
    // Five steps of 25 points down from 125% would reach 0%, but the zoom has to stay above zero
    // and ends at 10%.
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(m_form->StatusBar()->Zoom(), "10%");
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(m_form->StatusBar()->Zoom(), "100%");
}

TEST_F(FormMainTest, KeysActOnceWhenEventsReuseOneAddressAndCopiesComeBack)
{
    Start(Server().Url("/page/a"), 1);
    QWidget* target = m_form->Frame()->EditUrl;
    target->setFocus();
    // Qt's own input delivery builds every event in the same place, as this does.
    std::optional<QKeyEvent> event;
    // The event is destroyed after each send and the next one is built at the same address. Code
    // that recognised an event it had already handled by its address alone would drop the second
    // Ctrl+T.
    const auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        event.emplace(type, key, modifiers);
        QApplication::sendEvent(target, &*event);
        event.reset();
    };
    send(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_T, Qt::ControlModifier);
    // One tab from the start plus two presses make 3. Two tabs would mean a press was lost; four
    // or more, that a release or a passed-on event acted too.
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
    send(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(m_form->IsFullScreen());
    send(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(m_form->IsFullScreen());

    // The Chromium view hands keys its page left unused back to its parent as copies.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier);
    // Sent to the tab's page widget, where a key handed back by the view arrives. It is a full
    // Ctrl+T press, but it must not open a fourth tab.
    QApplication::sendEvent(Tabs().CurrentTab()->Page(), &copy);
    EXPECT_EQ(Tabs().VisibleTabCount(), 3);
}

TEST_F(FormMainTest, APopUpBecomesATabAndOutlivesItsOpener)
{
    Start(std::nullopt, 1);
    Tabs().OpenInNewTab(Server().Url("/opener"));
    // The home tab is 1, the opener 2 and the window its script opens 3, so the count is reached
    // only after the opener's script has run.
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 3 && AllLoaded(); }));
    EXPECT_EQ(Caption(2), "Opener");
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page popup"; }));
    TBrowserTab* popup = Tabs().TabAt(3);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->popup);
    EXPECT_EQ(popup->browserId, Tabs().TabAt(2)->browserId);
    EXPECT_EQ(TTabManager::LiveViewCount(), 3);

    // The pop-up moves from index 3 to 2 when its opener goes, which is why the second close below
    // uses 2 again.
    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 2; }));
    EXPECT_EQ(Caption(2), "Page popup");
    // The opener's view waits on the parking page while its pop-up lives.
    EXPECT_EQ(TTabManager::LiveViewCount(), 3);

    Close(2);
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 1; }));
    // Closing the pop-up frees two views at once, its own and the opener's parked one, so the
    // count falls from 3 to 1 and only the home tab's view is left.
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 1; }));
}

TEST_F(FormMainTest, FullScreenMovesTheViewIntoThePanelAndBack)
{
    Start(Server().Url("/page/a"), 1);
    // Both pointers are taken before F11, so the checks below can tell that the same view widget
    // is moved out and put back, not replaced by a new one.
    QWidget* view = Tabs().CurrentTab()->ShownWidget();
    QWidget* sheet = Tabs().CurrentTab()->Page();
    Key(Qt::Key_F11);
    ASSERT_TRUE(m_form->IsFullScreen());
    EXPECT_EQ(view->parentWidget(), m_form->Overlays()->bsSkinPanelFullScreen);
    EXPECT_TRUE(m_form->Overlays()->bsSkinPanelFullScreen->isVisible());
    EXPECT_FALSE(m_form->StatusBar()->isVisible());

    Key(Qt::Key_Escape);
    EXPECT_FALSE(m_form->IsFullScreen());
    EXPECT_EQ(view->parentWidget(), sheet);
    EXPECT_FALSE(m_form->Overlays()->bsSkinPanelFullScreen->isVisible());
    EXPECT_TRUE(m_form->StatusBar()->isVisible());
}

TEST_F(FormMainTest, AHundredTabsShrinkTheStripAndClosingThemAllLeavesNoView)
{
    Start(std::nullopt, 1);
    for (int i = 0; i < 99; ++i)
        Tabs().OpenInNewTab(QStringLiteral("about:blank"));
    ASSERT_EQ(Tabs().VisibleTabCount(), 100);
    TTabStrip* strip = Pages()->Strip();
    // The strip keeps 90 pixels back and shares the rest evenly in whole pixels. A strip 1290 wide
    // gives (1290 - 90) / 100 = 12 for each tab, and the add panel then starts at 100 * 12 + 4 =
    // 1204.
    EXPECT_EQ(strip->TabWidth(), (strip->width() - 90) / 100);
    EXPECT_LT(strip->TabWidth(), TTabStrip::kTabWidth);
    EXPECT_EQ(strip->PanelAdd()->x(), 100 * strip->TabWidth() + 4);

    // Closed from the right, so that each index still names the tab meant, whether or not the
    // earlier closes have finished. Closing the last one takes the window with it.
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
        // A second connection to the file the running window uses: the closed page must be in the
        // database already, not only at exit. The block ends the connection before the next key.
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        const THistoryList closed = THistory(db).ListClosed();
        ASSERT_FALSE(closed.isEmpty());
        EXPECT_EQ(closed.first().site_url, Server().Url("/page/b"));
        EXPECT_EQ(closed.first().site_name, "Page b");
    }
    // The page comes back at the end of the strip as tab 3, not in its old place 2, and this
    // decides the order of the saved list below.
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Tabs().VisibleTabCount(), 3);
    EXPECT_TRUE(WaitFor([&] { return Caption(3) == "Page b"; }));

    // A fourth tab without an address of the web. The saved list must have 3 entries, so this
    // built-in page is left out.
    Tabs().OpenOptionsPage();
    EXPECT_EQ(Caption(4), QString::fromUtf8("选项设置"));
    m_form->close();
    ASSERT_TRUE(WaitFor([&] { return m_form.isNull(); }));
    // Read only after the window is gone, because the list is written on the way out. It follows
    // the order of the tabs: a, c, b.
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
    // Aims 60 pixels into the tab: with tabs 100 wide, index 2 gives x = 160. A press names its
    // button as held and a release names none, as Qt reports a real mouse.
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

    // The left click on tab 1 may still be waiting for its second half. Without this wait the
    // first press below could complete that double click.
    ASSERT_TRUE(WaitFor([&] { return !strip->DoubleClickPending(); }));
    // Two presses within 300 ms close the active tab.
    click(QEvent::MouseButtonPress, Qt::LeftButton, 2);
    // The first press makes tab 2 active and the second one closes it, which leaves page a.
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
    // Two hundred wide letters cannot fit into a tab of 178 pixels, so the caption has to be cut.
    const QString cut = TTabStrip::FittedCaption(QString(200, QLatin1Char('W')), metrics, 178);
    // The text plus 25 pixels must fit into 178 - 19 = 159, which leaves 134 for the text. One
    // more letter must no longer fit, so the caption is not cut shorter than needed.
    EXPECT_LE(metrics.horizontalAdvance(cut) + 25, 178 - 19);
    EXPECT_GT(metrics.horizontalAdvance(cut + "W") + 25, 178 - 19);
}

TEST_F(FormMainTest, EveryControlOfTheWindowHasANameAndTheKeyboardReachesIt)
{
    Start(Server().Url("/page/a"));
    Open("/page/b");
    // The helpers return the controls at fault, so comparing the joined list with an empty text
    // prints all of them in one failure.
    EXPECT_EQ(UnnamedControls(m_form).join('\n').toStdString(), "");
    EXPECT_EQ(UnfocusableControls(m_form).join('\n').toStdString(), "");
}

TEST_F(FormMainTest, TheTabStripIsATabListThatTheArrowKeysWalk)
{
    Start(Server().Url("/page/a"));
    Open("/page/b");
    TTabStrip* strip = Pages()->Strip();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        // The list may have children other than tabs, so only those with the tab role are
        // gathered.
        if (list->child(i)->role() == QAccessible::PageTab)
            names << list->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(names, QStringList({ "Page a", "Page b" }));
    // Accessible children count from 0 and pages from 1: child 1 is page 2, the tab opened last.
    EXPECT_TRUE(list->child(1)->state().selected);

    // A widget has the keyboard focus only in an active window, so activation has to finish before
    // the focus is set.
    m_form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return m_form->isActiveWindow(); }));
    strip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return strip->hasFocus(); }));
    Key(Qt::Key_Left, Qt::NoModifier, strip);
    EXPECT_EQ(Pages()->ActivePageIndex(), 1);
    // If moving to a tab gave the focus to its page, the user could walk one tab and no further.
    EXPECT_TRUE(strip->hasFocus());
    Key(Qt::Key_End, Qt::NoModifier, strip);
    EXPECT_EQ(Pages()->ActivePageIndex(), 2);
}

} // namespace
