// The history manager and the clear-traces window in the running browser: every way in opens
// its window, a row of the manager opens in a new tab, a clear from the "加速" button takes
// what is ticked, and "退出浏览器时全部清理勾选痕迹" clears at exit but keeps the pages of
// the run for the next start's offer.
#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "common/Paths.h"
#include "history/ClearTraces.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "history/ui/ClearCache.h"
#include "history/ui/HistoryListModel.h"
#include "history/ui/ManageHistory.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/ModalAnswer.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace {

// Runs the history windows from the main window and judges them by what they leave behind: the
// class of the window that opened, the rows in the database and the files in the icon folder. A
// test visits a page, waits for its history row, and only then acts, since the row is written
// while the browser goes on running. HistoryRows and SavedPages each open their own connection, so
// they also work after the window has been stopped. Modal windows are answered by callbacks set up
// before the action that opens them.
class HistoryWindowsTest : public MainWindowFixture {
protected:
    // The class of the modal window the trigger opened; the window is closed again.
    QString WindowOpenedBy(const std::function<void()>& trigger)
    {
        QString opened;
        // Set up before the trigger, because a modal window can hold the trigger's call until
        // somebody closes it.
        AnswerNextModal<QDialog>([&](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        trigger();
        // The name shows that a window came up, the missing modal widget that it has gone again.
        // Both are needed before the next way in is tried.
        EXPECT_TRUE(WaitFor([&] { return !opened.isEmpty() && !QApplication::activeModalWidget(); }));
        return opened;
    }

    THistoryList HistoryRows()
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        // The range runs from 0 to one day (86400 seconds) past now, so a row written at this very
        // moment cannot fall outside it.
        return THistory(db).ListRange(0, QDateTime::currentSecsSinceEpoch() + 86400);
    }
    TPageList SavedPages()
    {
        TDb db;
        EXPECT_TRUE(db.Open(m_dbPath));
        return TPageLog(db).ListUrls();
    }
};

TEST_F(HistoryWindowsTest, EveryWayInOpensItsWindow)
{
    Start(std::nullopt, 1);
    TMainMenu* menu = Frame()->MainMenu;
    const struct {
        const char* way;
        std::function<void()> trigger;
        const char* window;
    } cases[] = {
        { "浏览历史管理...", [&] { menu->NViewHistory->trigger(); }, "TFormManageHistory" },
        { "清除浏览痕迹...", [&] { menu->NDeleteCache->trigger(); }, "TFormClearCache" },
        { "加速", [&] { m_form->StatusBar()->SpeedButton()->click(); }, "TFormClearCache" },
        { "Ctrl+H", [&] { Key(Qt::Key_H, Qt::ControlModifier); }, "TFormManageHistory" },
        { "Shift+Delete", [&] { Key(Qt::Key_Delete, Qt::ShiftModifier); }, "TFormClearCache" },
    };
    for (const auto& c : cases) {
        // The description of the way in is printed on failure, since several cases expect the same
        // window class.
        EXPECT_EQ(WindowOpenedBy(c.trigger), QString::fromLatin1(c.window)) << c.way;
    }
    EXPECT_TRUE(menu->NViewHistory->isEnabled());
    EXPECT_TRUE(menu->NDeleteCache->isEnabled());
}

TEST_F(HistoryWindowsTest, TheKeysDoNothingWhenShortcutsAreOff)
{
    Setting(TConfig::KeyDisableHotKeys, "1");
    Start(std::nullopt, 1);
    {
        // A window would open while the keys are delivered.
        QStringList opened;
        // Stands by for the whole block and accepts any dialog. A window that opens by mistake is
        // noted and closed instead of leaving the test stuck behind it.
        ModalAnswerer<QDialog> closer([&](QDialog* dialog) {
            opened << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        Key(Qt::Key_H, Qt::ControlModifier);
        Key(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    }
    // The menu still works.
    EXPECT_EQ(WindowOpenedBy([&] { Frame()->MainMenu->NViewHistory->trigger(); }), QStringLiteral("TFormManageHistory"));
}

TEST_F(HistoryWindowsTest, ARowOfTheManagerOpensInANewTab)
{
    Start(std::nullopt, 1);
    Open("/page/one");
    ASSERT_TRUE(WaitFor([&] { return !HistoryRows().isEmpty(); }));
    const QString address = Server().Url("/page/one");
    bool opened = false;
    AnswerNextModal<TFormManageHistory>([&](TFormManageHistory* form) {
        // Waits inside the open window, because the manager fills its list after it is shown.
        EXPECT_TRUE(WaitFor([&] { return !form->IsLoading() && form->Model()->rowCount() > 0; }));
        for (int row = 0; row < form->Model()->rowCount(); ++row) {
            // The list may hold other pages of the run, so the row is found by its address and not
            // by its position.
            if (form->Model()->Row(row).site_url != address)
                continue;
            form->List()->setCurrentIndex(form->Model()->index(row, 0));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(form->List(), &enter);
            opened = true;
        }
        form->reject();
    });
    Frame()->MainMenu->NViewHistory->trigger();
    ASSERT_TRUE(WaitFor([&] { return opened && !QApplication::activeModalWidget(); }));
    // Home, the page visited first and the one opened from the manager make 3. The visited page is
    // opened a second time, not switched to.
    ASSERT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == 3 && AllLoaded(); }));
    EXPECT_EQ(Caption(3), QStringLiteral("Page one"));
}

TEST_F(HistoryWindowsTest, TheSpeedButtonClearsWhatIsTicked)
{
    Start(std::nullopt, 1);
    Open("/page/one");
    ASSERT_TRUE(WaitFor([&] { return !HistoryRows().isEmpty(); }));
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        // Puts a saved page in place by hand, so that the empty list at the end shows that
        // clearing the history takes the saved pages too.
        ASSERT_TRUE(TPageLog(db).ReplaceWithOpenPages({ Server().Url("/page/two") }));
    }
    bool clicked = false;
    AnswerNextModal<TFormClearCache>([&](TFormClearCache* form) {
        TClearItems items;
        items.history = true;
        // Everything except the history is unticked, so whatever else disappears was taken without
        // being asked for.
        items.downloads = items.cache = items.addressBar = items.cookies = false;
        form->SetItems(items);
        form->findChild<QPushButton*>("ButtonClear")->click();
        clicked = true;
    });
    m_form->StatusBar()->SpeedButton()->click();
    // A completed clear closes its window.
    ASSERT_TRUE(WaitFor([&] { return clicked && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(HistoryRows().isEmpty());
    EXPECT_TRUE(SavedPages().isEmpty());
    // The icon files were not ticked.
    EXPECT_FALSE(QDir(UserDataDir).entryList(QDir::Files).isEmpty());
}

class ClearOnExitTest : public HistoryWindowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClearOnExitTest, ClearsAtExitOnlyWhenAskedAndKeepsThePagesOfTheRun)
{
    const bool on = GetParam();
    Setting(TConfig::KeyClearOnExit, on ? "1" : "0");
    Start(std::nullopt, 1);
    Open("/page/one");
    ASSERT_TRUE(WaitFor([&] { return !HistoryRows().isEmpty(); }));
    // The clearing belongs to the exit, so the window must be gone before the database and the
    // folder are read.
    Stop();

    // Comparing with the switch covers both runs in one line: rows and icon files are gone when it
    // is on and still there when it is off.
    EXPECT_EQ(HistoryRows().isEmpty(), on);
    EXPECT_EQ(QDir(UserDataDir).entryList(QDir::Files).isEmpty(), on);
    // The pages open at exit are offered at the next start either way.
    QStringList saved;
    for (const TPageInfo& page : SavedPages())
        saved << page.url;
    // Looks for the visited page only, as the home tab was open at exit too.
    EXPECT_TRUE(saved.contains(Server().Url("/page/one"))) << saved.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(SwitchOnAndOff, ClearOnExitTest, ::testing::Bool());

} // namespace
