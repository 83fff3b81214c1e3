/*
 * Tests the download manager window together with a real queue and database. Records are put into
 * the table first, the window loads them as rows when it opens, and the tests then act on it by
 * calls, menu actions, mouse or key events, or progress reported through the queue's callbacks.
 * Clicks on a row's links and buttons need a painted grid, because painting records where they
 * lie. The later tests add a local server, so that an action in the window starts a real worker
 * and its result comes back to the row.
 */
#include "common/Text.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadDeleteConfirm.h"
#include "download/ui/DownloadGrid.h"
#include "download/ui/DownloadSave.h"
#include "download/ui/ManageDownload.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

#include "support/Wait.h"
#include "support/ui/Accessibility.h"
#include "support/ui/ModalAnswer.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TDownloadInfo Info(const QString& path, const QString& url, quint8 state, qint64 position = 0, qint64 total = 0)
{
    TDownloadInfo info;
    info.FileName = path;
    info.Url = url;
    info.State = state;
    info.Position = position;
    info.TotalSize = total;
    return info;
}

class ManageDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // Each test starts from an empty table, so row numbers follow from the records it adds
        // itself.
        ASSERT_TRUE(m_db.Execute("DELETE FROM qb_download"));
        m_config = std::make_unique<TConfig>(m_db);
        m_config->Load();
        m_queue = std::make_unique<TDownloadQueue>(m_db, nullptr);
    }

    void TearDown() override
    {
        // The window works on the queue by reference, so it must go before the queue does. The
        // pointer is null if the test has closed the window, and deleting null does nothing.
        delete m_window.data();
        m_queue.reset();
    }

    // The manager as the main window opens it, with shell opening recorded instead of done.
    TFormDownload* Open()
    {
        // Fills m_window, or hands back the window that is already there.
        TFormDownload* window = ShowDownloadManager(m_window, *m_queue, *m_config, {}, nullptr);
        window->SetPathOpener([this](const QString& path) { m_opened << path; });
        QCoreApplication::processEvents();
        return window;
    }

    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Paints the grid as the screen would, which fills the hit lists.
    QImage Paint(TFormDownload* window)
    {
        // The image is as large as the viewport and drawn from its corner, so a pixel position
        // here is also a mouse position in Release().
        QImage image(window->StringGrid1->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        window->StringGrid1->viewport()->render(&image);
        return image;
    }

    void Release(TFormDownload* window, const QPoint& pos)
    {
        // The buttons still held are given as none, which is how Qt reports the release of the
        // last one. No press is sent: the grid acts on the release.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->StringGrid1->viewport(), &release);
    }

    TestDb m_file;
    TDb m_db;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<TDownloadQueue> m_queue;
    QPointer<TFormDownload> m_window;
    QTemporaryDir m_dir;
    QStringList m_opened;
};

TEST_F(ManageDownloadTest, WindowForm)
{
    TFormDownload* window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("下载"));
    EXPECT_EQ(window->size(), QSize(644, 612));
    EXPECT_EQ(window->StringGrid1->columnWidth(0), 621);
    EXPECT_EQ(window->StringGrid1->rowHeight(0), 44);
    QStringList captions;
    for (QAction* action : window->bsSkinPopupMenu1->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions.join('|'), QStringLiteral("开始下载|删除任务|-|重新下载|复制下载地址|-|打开文件|打开所在目录"));

    // One instance: opening again hands back the same window.
    EXPECT_EQ(ShowDownloadManager(m_window, *m_queue, *m_config, {}, nullptr), window);
    window->close();
    // Closing deletes the window through a deferred delete event, which waits for an event loop;
    // this delivers it at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
    // The window takes its callbacks back when it goes, or the next progress report would call
    // into a deleted object.
    EXPECT_FALSE(m_queue->OnProgress);
    EXPECT_FALSE(m_queue->OnFinished);
}

TEST_F(ManageDownloadTest, EmptyListFillsThePlaceholderRowThenAddsRows)
{
    TFormDownload* window = Open();
    // The grid holds one blank row when there are no records, so rowCount() is 1 while
    // RecordCount() is 0. Code that maps a grid row to a record has to tell the two apart.
    EXPECT_EQ(window->StringGrid1->rowCount(), 1);
    EXPECT_EQ(window->StringGrid1->item(0, 0)->text(), "");
    EXPECT_EQ(window->RecordCount(), 0);
    EXPECT_TRUE(m_queue->OnProgress);
    EXPECT_TRUE(m_queue->OnFinished);

    // The first record moves into the blank row, so the count stays at 1; the second one adds a
    // row.
    window->AddRow(Info(Path("一.zip"), "http://127.0.0.1:1/a", StateDownloading));
    EXPECT_EQ(window->StringGrid1->rowCount(), 1);
    EXPECT_EQ(window->StringGrid1->item(0, 0)->text(), QStringLiteral("一.zip"));
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/a"), 0);

    window->AddRow(Info(Path("two.pdf"), "http://127.0.0.1:1/b", StateDownloading));
    EXPECT_EQ(window->StringGrid1->rowCount(), 2);
    EXPECT_EQ(window->StringGrid1->item(1, 0)->text(), "two.pdf");
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/b"), 1);
}

TEST_F(ManageDownloadTest, RowsComeFromTheTableWhenShown)
{
    // Added before Open(), as the window reads the table when it is shown. Rows follow the order
    // in which the records were added.
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("a.zip"), "http://127.0.0.1:1/a", StateFinished, 10, 10)));
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("b.zip"), "http://127.0.0.1:1/b", StatePaused, 3, 10)));
    TFormDownload* window = Open();
    ASSERT_EQ(window->RecordCount(), 2);
    EXPECT_EQ(window->StringGrid1->rowCount(), 2);
    EXPECT_EQ(window->StringGrid1->item(1, 0)->text(), "b.zip");
    EXPECT_EQ(window->Record(0).State, StateFinished);
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/b"), 1);
}

TEST_F(ManageDownloadTest, DeletingTheFirstOfThreeKeepsProgressOnTheRightRow)
{
    // Without this DeleteTask() would open the confirm dialog and wait for an answer.
    m_config->ConfirmDownloadDelete = false;
    for (const char* name : { "a", "b", "c" })
        ASSERT_TRUE(m_queue->AddRecord(Info(Path(name), QStringLiteral("http://127.0.0.1:1/") + name, StatePaused, 1, 100)));
    TFormDownload* window = Open();
    // After this b is row 0 and c is row 1. Rows are found by address from here on; an index kept
    // from before would send c's progress to the wrong place.
    window->DeleteTask(0);

    EXPECT_FALSE(m_queue->DownloadExists("http://127.0.0.1:1/a"));
    ASSERT_EQ(window->RecordCount(), 2);
    EXPECT_EQ(window->StringGrid1->rowCount(), 2);
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/a"), -1);
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/c"), 1);

    // The report carries no file name and a size of 0. The row must keep its own "c" and 100
    // instead of taking the blanks.
    TDownloadInfo progress = Info("", "http://127.0.0.1:1/c", StateDownloading, 60, 0);
    progress.SpeedText = "1.00K/S 60B/100B";
    m_queue->OnProgress(progress);
    EXPECT_EQ(window->Record(1).Url, "http://127.0.0.1:1/c");
    EXPECT_EQ(window->Record(1).Position, 60);
    EXPECT_EQ(window->Record(1).TotalSize, 100); // the row keeps its size
    EXPECT_EQ(window->Record(1).State, StateDownloading);
    EXPECT_EQ(window->Record(1).SpeedText, progress.SpeedText);
    EXPECT_EQ(window->Record(0).Position, 1);
    EXPECT_EQ(window->StringGrid1->item(1, 0)->text(), "c");

    // The finished report says 100 of 100, but the row takes the state and leaves its position at
    // 1.
    m_queue->OnFinished(Info("", "http://127.0.0.1:1/b", StateFinished, 100, 100));
    EXPECT_EQ(window->Record(0).State, StateFinished);
    EXPECT_EQ(window->Record(0).Position, 1);
}

TEST_F(ManageDownloadTest, DeletingTheOnlyRowLeavesABlankRowAndAnEmptyMenu)
{
    m_config->ConfirmDownloadDelete = false;
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("a"), "http://127.0.0.1:1/a", StatePaused)));
    TFormDownload* window = Open();
    window->StringGrid1->setCurrentCell(0, 0);
    window->bsSkinPopupMenu1Popup();
    EXPECT_TRUE(window->NDeleteDownload->isEnabled());

    window->DeleteTask(0);
    EXPECT_EQ(window->RecordCount(), 0);
    EXPECT_EQ(window->StringGrid1->rowCount(), 1);
    EXPECT_EQ(window->StringGrid1->item(0, 0)->text(), "");
    // The blank row can be selected like a real one, so the menu has to look for a record behind
    // it; with none, all six actions are off.
    window->StringGrid1->setCurrentCell(0, 0);
    window->bsSkinPopupMenu1Popup();
    for (QAction* action : { window->NStartDownload, window->NDeleteDownload, window->NReDownload,
             window->NCopyDownloadUrl, window->NOpenFile, window->NOpenDirectory })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

    // The next download takes the blank row again.
    window->AddRow(Info(Path("n"), "http://127.0.0.1:1/n", StateDownloading));
    EXPECT_EQ(window->StringGrid1->rowCount(), 1);
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/n"), 0);
}

// What the menu should offer for a row in the given state. One action serves for both start and
// pause and changes its caption, so start says whether that action is enabled.
struct MenuCase {
    quint8 state;
    const char* startCaption;
    bool start, reDownload, openFile;
};

TEST_F(ManageDownloadTest, MenuFollowsTheSelectedRowsState)
{
    const MenuCase cases[] = {
        { StatePaused, "开始下载", true, false, false },
        { StateFinished, "开始下载", false, true, true },
        { StateDownloading, "暂停下载", true, false, false },
    };
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("x"), "http://127.0.0.1:1/x", StatePaused)));
    for (const MenuCase& c : cases) {
        ASSERT_TRUE(m_queue->SetState("http://127.0.0.1:1/x", c.state));
        // An open window would be handed back with its old rows; deleting it makes Open() build a
        // new one that reads the changed state.
        delete m_window.data();
        TFormDownload* window = Open();
        // The menu acts on the selected row, whatever is under the pointer.
        window->StringGrid1->setCurrentCell(0, 0);
        window->bsSkinPopupMenu1Popup();
        EXPECT_EQ(window->NStartDownload->text(), QString::fromUtf8(c.startCaption));
        EXPECT_EQ(window->NStartDownload->isEnabled(), c.start);
        EXPECT_EQ(window->NReDownload->isEnabled(), c.reDownload);
        EXPECT_EQ(window->NOpenFile->isEnabled(), c.openFile);
        EXPECT_TRUE(window->NDeleteDownload->isEnabled());
        EXPECT_TRUE(window->NCopyDownloadUrl->isEnabled());
        EXPECT_TRUE(window->NOpenDirectory->isEnabled());
    }
    m_window->NCopyDownloadUrl->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "http://127.0.0.1:1/x");
}

TEST_F(ManageDownloadTest, FinishedRowShowsLinksAndPausedRowItsButton)
{
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("done.pdf"), "http://127.0.0.1:1/done", StateFinished, 2048, 2048)));
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("half.zip"), "http://127.0.0.1:1/half", StatePaused, 512, 1024)));
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("nosize"), "http://127.0.0.1:1/nosize", StatePaused, 700, 0)));
    TFormDownload* window = Open();
    const QImage image = Paint(window);

    ASSERT_GE(window->OpenFileRects().size(), 3);
    EXPECT_FALSE(window->OpenFileRects()[0].isEmpty());
    EXPECT_FALSE(window->OpenFolderRects()[0].isEmpty());
    EXPECT_TRUE(window->ToggleRects()[0].isEmpty());
    EXPECT_EQ(window->OpenFileRects()[0].left(), 470);
    EXPECT_EQ(window->OpenFileRects()[0].width(), 40);
    EXPECT_EQ(window->OpenFolderRects()[0].left(), 520);
    EXPECT_EQ(window->OpenFolderRects()[0].width(), 60);
    for (int row : { 1, 2 }) {
        EXPECT_TRUE(window->OpenFileRects()[row].isEmpty());
        EXPECT_TRUE(window->OpenFolderRects()[row].isEmpty());
        // In row 1 the button's top is 44 + 14 = 58, in row 2 it is 88 + 14 = 102. The delete
        // button sits 25 pixels further right and is there for the finished row too.
        EXPECT_EQ(window->ToggleRects()[row], QRect(window->StringGrid1->width() - 75, row * 44 + 14, 20, 20));
    }
    for (int row : { 0, 1, 2 })
        EXPECT_EQ(window->DeleteRects()[row], QRect(window->StringGrid1->width() - 50, row * 44 + 14, 20, 20));

    // Half of a 1024-byte file: the bar is green up to half of the bar's right end, silver after.
    const int barRight = window->StringGrid1->width() - 90;
    // Top of the bar in row 1: the row starts at 44, then come 5 pixels, one line of text and 8
    // more. Subtracting 44 gives the offset inside a row, which is reused for row 2 at 88.
    const int barTop = 44 + 5 + window->StringGrid1->fontMetrics().height() + 8;
    // Samples are taken 3 pixels short of an edge, so that they lie clearly on one side of it. One
    // pixel further up, the bar's top line has a lighter green.
    EXPECT_EQ(image.pixelColor(barRight / 2 - 3, barTop + 1), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(barRight / 2 - 3, barTop), QColor(48, 199, 108));
    EXPECT_EQ(image.pixelColor(barRight - 3, barTop + 1), QColor(192, 192, 192));
    // Without an announced size the bar stays empty.
    EXPECT_EQ(image.pixelColor(60, 88 + barTop - 44 + 1), QColor(192, 192, 192));
    EXPECT_EQ(DownloadRowRightText(window->Record(1)), QStringLiteral("1.00K - 0K/S"));
}

TEST_F(ManageDownloadTest, RowTextsAndBarEdges)
{
    TDownloadInfo running = Info("", "u", StateDownloading, 5, 10);
    running.SpeedText = "150.25K/S 1.50M/20.00M";
    EXPECT_EQ(DownloadRowRightText(running), running.SpeedText);
    EXPECT_EQ(DownloadRowRightText(Info("", "u", StatePaused, 0, 0)), "0B - 0K/S");

    // The first two arguments of ProgressBarEdge are the bar's left and right ends. The share is
    // taken of 554 and rounded down, so 5 of 100 gives 554 * 5 / 100 = 27. An edge of 40 means an
    // empty bar, which is also the answer when no positive total is known.
    struct {
        qint64 position, total;
        int edge;
    } cases[] = {
        { 0, 100, 40 },    // nothing drawn
        { 50, 100, 277 },  // half of 554, measured from 0
        { 5, 100, 67 },    // 27 falls short of the left edge: 40 + 27
        { 100, 100, 554 }, // full
        { 150, 100, 554 }, // never beyond the bar
        { 10, 0, 40 },     // no size announced
        { 10, -1, 40 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressBarEdge(40, 554, c.position, c.total), c.edge) << c.position << "/" << c.total;
}

TEST_F(ManageDownloadTest, MouseReleaseActsOnTheRowUnderThePointer)
{
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("done.pdf"), "http://127.0.0.1:1/done", StateFinished, 1, 1)));
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("p.zip"), "http://127.0.0.1:1/p", StatePaused, 0, 9)));
    m_config->ConfirmDownloadDelete = false;
    TFormDownload* window = Open();
    Paint(window);

    Release(window, window->OpenFileRects()[0].center());
    Release(window, window->OpenFolderRects()[0].center());
    EXPECT_EQ(m_opened, QStringList({ Path("done.pdf"), m_dir.path() + "/" }));

    window->StringGrid1->setCurrentCell(0, 0);
    // (100, 20) lies in row 0 but left of its links, which start at 470, so this tests the double
    // click on the row itself.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPoint(100, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->StringGrid1->viewport(), &twice);
    EXPECT_EQ(m_opened.size(), 3);
    EXPECT_EQ(m_opened.value(2), Path("done.pdf"));

    // Nothing under the pointer: nothing happens.
    Release(window, QPoint(300, 60));
    EXPECT_EQ(window->RecordCount(), 2);

    // Row 0 was the last one selected, yet row 1 must go: a click is judged by position, not by
    // selection.
    Release(window, window->DeleteRects()[1].center());
    EXPECT_EQ(window->RecordCount(), 1);
    EXPECT_FALSE(m_queue->DownloadExists("http://127.0.0.1:1/p"));
}

TEST_F(ManageDownloadTest, OnlyVisibleRowsAnswerTheMouse)
{
    m_config->ConfirmDownloadDelete = false;
    // 40 rows of 44 pixels make 1760, far more than the 612-pixel window, so the grid has to
    // scroll.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(m_queue->AddRecord(Info(Path(QString::number(i)), QStringLiteral("http://127.0.0.1:1/%1").arg(i), StatePaused)));
    TFormDownload* window = Open();
    Paint(window);
    ASSERT_FALSE(window->DeleteRects()[0].isEmpty());

    // Scrolled down: row 0 keeps the rectangle of its last drawing, but it is out of view.
    window->StringGrid1->verticalScrollBar()->setValue(20);
    Paint(window);
    // How far the scroll value moves depends on the grid's scroll mode, so the top row is asked
    // for instead of assumed.
    const int top = window->StringGrid1->FirstVisibleRow();
    ASSERT_GT(top, 0);
    // Both rows now claim the same spot. The click must reach the row in view; a plain search from
    // row 0 would delete the wrong download.
    EXPECT_EQ(window->DeleteRects()[top], window->DeleteRects()[0]);
    Release(window, window->DeleteRects()[top].center());
    EXPECT_EQ(window->RecordCount(), 39);
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/0"), 0);
    EXPECT_EQ(window->RowOfUrl(QStringLiteral("http://127.0.0.1:1/%1").arg(top)), -1);
    EXPECT_FALSE(m_queue->DownloadExists(QStringLiteral("http://127.0.0.1:1/%1").arg(top)));
}

TEST_F(ManageDownloadTest, RightClickKeepsTheSelectedRow)
{
    for (const char* name : { "a", "b" })
        ASSERT_TRUE(m_queue->AddRecord(Info(Path(name), QStringLiteral("http://127.0.0.1:1/") + name, StatePaused)));
    TFormDownload* window = Open();
    window->StringGrid1->setCurrentCell(0, 0);
    // y = 64 lies in row 1, which spans 44 to 87. The menu acts on the selected row, so a right
    // press that moved the selection would change what the menu works on.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 44 + 20), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->StringGrid1->viewport(), &press);
    EXPECT_EQ(window->StringGrid1->currentRow(), 0);
    QMouseEvent left(QEvent::MouseButtonPress, QPoint(100, 44 + 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->StringGrid1->viewport(), &left);
    EXPECT_EQ(window->StringGrid1->currentRow(), 1);
}

TEST_F(ManageDownloadTest, WithConfirmOffTheFileIsNeverDeleted)
{
    const QString file = Path("keep.bin");
    WriteFile(file, "data");
    ASSERT_TRUE(m_queue->AddRecord(Info(file, "http://127.0.0.1:1/keep", StateFinished, 4, 4)));
    m_config->ConfirmDownloadDelete = false;
    TFormDownload* window = Open();
    // No dialog means no chance to tick the box for the file, so just the record and the row go.
    window->DeleteTask(0);
    EXPECT_EQ(window->RecordCount(), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(m_queue->DownloadExists("http://127.0.0.1:1/keep"));
}

TEST_F(ManageDownloadTest, EveryControlOfTheDownloadWindowsIsNamedAndReachable)
{
    ASSERT_TRUE(m_queue->AddRecord(Info(Path("a"), "http://127.0.0.1:1/a", StatePaused)));
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        { "manager", [this]() -> QWidget* { return new TFormDownload(*m_queue, *m_config); } },
        { "save", []() -> QWidget* { return new TFormDownloadSave; } },
        { "delete", []() -> QWidget* { return new TFormDownloadDeleteConfirm; } },
    };
    for (const auto& w : windows) {
        std::unique_ptr<QWidget> window(w.second());
        window->show();
        EXPECT_EQ(UnnamedControls(window.get()).join('\n').toStdString(), "") << w.first;
        EXPECT_EQ(UnfocusableControls(window.get()).join('\n').toStdString(), "") << w.first;
    }
}

TEST_F(ManageDownloadTest, RowsAreWorkedFromTheKeyboard)
{
    for (const char* name : { "a", "b", "c" })
        ASSERT_TRUE(m_queue->AddRecord(Info(Path(name), QStringLiteral("http://127.0.0.1:1/") + name, StateFinished, 4, 4)));
    m_config->ConfirmDownloadDelete = true;
    TFormDownload* window = Open();
    TDownloadGrid* grid = window->StringGrid1;
    const auto press = [grid](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &event);
    };
    ASSERT_EQ(grid->currentRow(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(m_opened, QStringList { Path("b") });

    // A finished row has nothing to pause: Space leaves it as it is.
    press(Qt::Key_Space);
    EXPECT_EQ(window->Record(1).State, StateFinished);

    // The menu key opens the row's menu beside the row, wherever the mouse pointer is.
    QPoint menuAt;
    // Delivered by the menu's own event loop, once it is open.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&menuAt] {
        // If no menu is open, menuAt stays at (0, 0) and the check below fails. Closing the menu
        // is what lets sendEvent() return.
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menuAt = menu->pos();
            menu->close();
        }
    }, Qt::QueuedConnection);
    // The event carries (0, 0) as its place, so a menu that went by the event would open in the
    // corner.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QCoreApplication::sendEvent(grid, &menuKey);
    const QRect row = grid->visualRect(grid->currentIndex());
    EXPECT_EQ(menuAt.y(), grid->viewport()->mapToGlobal(row.center()).y());

    // The row would also vanish without a question; the flag proves that the dialog was really
    // shown.
    bool asked = false;
    AnswerNextModal<TFormDownloadDeleteConfirm>([&asked](TFormDownloadDeleteConfirm* dialog) {
        asked = true;
        dialog->bsSkinButtonOK->click();
    });
    press(Qt::Key_Delete);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(m_queue->DownloadExists("http://127.0.0.1:1/b"));
    EXPECT_EQ(window->RowOfUrl("http://127.0.0.1:1/c"), 1);
}

// The dialog's answer and what it should cost: the row with its record, and the file on disk.
struct ConfirmCase {
    const char* name;
    bool ok;
    bool tick;
    bool rowGone;
    bool fileGone;
};

class ManageDownloadConfirm : public ManageDownloadTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ManageDownloadConfirm, DialogDecides)
{
    const ConfirmCase& c = GetParam();
    const QString file = Path("f.bin");
    WriteFile(file, "data");
    ASSERT_TRUE(m_queue->AddRecord(Info(file, "http://127.0.0.1:1/f", StateFinished, 4, 4)));
    m_config->ConfirmDownloadDelete = true;
    TFormDownload* window = Open();
    // Set up before DeleteTask(), which blocks while the dialog is open. The box must start
    // unticked, so that the file goes on an explicit choice.
    AnswerNextModal<TFormDownloadDeleteConfirm>([c](TFormDownloadDeleteConfirm* dialog) {
        EXPECT_FALSE(dialog->bsSkinCheckRadioBoxDeleteFile->isChecked());
        dialog->bsSkinCheckRadioBoxDeleteFile->setChecked(c.tick);
        (c.ok ? dialog->bsSkinButtonOK : dialog->bsSkinButtonCancel)->click();
    });
    window->DeleteTask(0);
    EXPECT_EQ(window->RecordCount(), c.rowGone ? 0 : 1);
    EXPECT_EQ(m_queue->DownloadExists("http://127.0.0.1:1/f"), !c.rowGone);
    EXPECT_EQ(QFile::exists(file), !c.fileGone);
}

// A tick counts only together with OK: "CancelTicked" keeps both the row and the file.
INSTANTIATE_TEST_SUITE_P(Answers, ManageDownloadConfirm,
    ::testing::Values(ConfirmCase { "OkUnticked", true, false, true, false },
        ConfirmCase { "OkTicked", true, true, true, true },
        ConfirmCase { "CancelTicked", false, true, false, false }),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

TEST_F(ManageDownloadTest, ProgressRepaintsAtMostOnceASecondForTheWholeWindow)
{
    for (const char* name : { "a", "b" })
        ASSERT_TRUE(m_queue->AddRecord(Info(Path(name), QStringLiteral("http://127.0.0.1:1/") + name, StateDownloading, 0, 100)));
    TFormDownload* window = Open();
    QDateTime now = QDateTime::currentDateTime();
    // The window takes its time from this function, so the test moves the clock by hand and does
    // not sleep.
    window->SetClock([&now] { return now; });

    window->UpdateProgress(Info("", "http://127.0.0.1:1/a", StateDownloading, 10));
    now = now.addMSecs(999);
    // Just 999 ms after a's update, so b's report is dropped, its position included: the limit is
    // shared by the rows, not kept per row.
    window->UpdateProgress(Info("", "http://127.0.0.1:1/b", StateDownloading, 20));
    EXPECT_EQ(window->Record(0).Position, 10);
    EXPECT_EQ(window->Record(1).Position, 0);
    now = now.addMSecs(1);
    // Exactly 1000 ms after the last accepted report, which is enough.
    window->UpdateProgress(Info("", "http://127.0.0.1:1/b", StateDownloading, 30));
    EXPECT_EQ(window->Record(1).Position, 30);

    // A URL without a row is ignored.
    now = now.addSecs(5);
    window->UpdateProgress(Info("", "http://127.0.0.1:1/none", StateDownloading, 30));
    window->MarkFinished(Info("", "http://127.0.0.1:1/none", StateFinished, 30));
    EXPECT_EQ(window->RecordCount(), 2);
}

// A server with one file; Range requests are answered with the rest of the file.
class ManageDownloadServer : public ManageDownloadTest {
protected:
    void SetUp() override
    {
        ManageDownloadTest::SetUp();
        // The bytes repeat every 251, and the 16384-byte chunks used below are not a multiple of
        // that, so a chunk written twice or in the wrong place changes the file. The largest
        // product, 199999 * 7919, still fits an int.
        for (int i = 0; i < 200000; ++i)
            m_body.append(static_cast<char>((i * 7919) % 251));
        m_server.Routes().Get("/file.bin", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_body.constData(), static_cast<size_t>(m_body.size()), "application/octet-stream");
        });
        m_server.Routes().Get("/gone.bin", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // No announced size: chunked, whatever the Range.
        m_server.Routes().Get("/stream.bin", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                // The provider is called again with a growing offset: twelve chunks of 16384
                // bytes, then the last 3392, then done().
                if (offset >= static_cast<size_t>(m_body.size())) {
                    sink.done();
                    return true;
                }
                return sink.write(m_body.constData() + offset, std::min<size_t>(16384, m_body.size() - offset));
            });
        });
        m_server.Start();
    }

    QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the server, so it outlives it; the handlers read from it.
    QByteArray m_body;
    TestServer m_server;
};

TEST_F(ManageDownloadServer, ReDownloadOfAFinishedRowStartsOverFromZero)
{
    const QString file = Path("file.bin");
    const QString url = m_server.Url("/file.bin");
    // The old copy: as long as the file, but different bytes.
    WriteFile(file, QByteArray(m_body.size(), 'x'));
    ASSERT_TRUE(m_queue->AddRecord(Info(file, url, StateFinished, m_body.size(), m_body.size())));
    TFormDownload* window = Open();
    window->StringGrid1->setCurrentCell(0, 0);

    QString asked;
    AnswerMessageBox(QStringLiteral("否"), &asked);
    window->NReDownload->trigger();
    EXPECT_EQ(asked, QStringLiteral("重新下载将清除已下载的文件，确定要重新下载吗？"));
    EXPECT_EQ(window->Record(0).State, StateFinished);
    EXPECT_EQ(Read(file), QByteArray(m_body.size(), 'x'));

    AnswerMessageBox(QStringLiteral("是"));
    window->NReDownload->trigger();
    // Read right after the trigger, before the test waits and lets results in: the row is already
    // reset to 0.
    EXPECT_EQ(window->Record(0).State, StateDownloading);
    EXPECT_EQ(window->Record(0).Position, 0);
    ASSERT_TRUE(WaitFor([&] { return window->Record(0).State == StateFinished; }));
    // The old copy had the right length, so a download that resumed at its end would have left the
    // 'x' bytes; comparing content shows that it began again.
    EXPECT_EQ(Read(file), m_body);
    EXPECT_EQ(m_queue->LoadDownload(url).State, StateFinished);
}

TEST_F(ManageDownloadServer, PauseAndContinueThroughTheRowButton)
{
    const QString file = Path("file.bin");
    const QString url = m_server.Url("/file.bin");
    ASSERT_TRUE(m_queue->AddRecord(Info(file, url, StatePaused, 0, m_body.size())));
    TFormDownload* window = Open();
    Paint(window);
    Release(window, window->ToggleRects()[0].center());
    EXPECT_EQ(window->Record(0).State, StateDownloading);
    ASSERT_TRUE(WaitFor([&] { return window->Record(0).State == StateFinished; }));
    EXPECT_EQ(Read(file), m_body);
}

TEST_F(ManageDownloadServer, FinishedDownloadOfUnknownSizeShowsTheFilesSize)
{
    const QString file = Path("stream.bin");
    const QString url = m_server.Url("/stream.bin");
    TFormDownload* window = Open();
    // -1 is an unknown size. The row is added by hand below, as the window is already open and has
    // read the table.
    ASSERT_TRUE(m_queue->StartDownload(url, file, -1));
    window->AddRow(Info(file, url, StateDownloading, 0, -1));
    ASSERT_TRUE(WaitFor([&] { return window->Record(0).State == StateFinished; }));
    // The row began with -1 and now has the real size: 200000 / 1024 = 195.31, hence the text
    // below.
    EXPECT_EQ(window->Record(0).TotalSize, m_body.size());
    EXPECT_EQ(FormatFileSize(window->Record(0).TotalSize), QStringLiteral("195.31K"));
    EXPECT_EQ(Read(file), m_body);
}

TEST_F(ManageDownloadServer, ADownloadThatGaveUpIsPausedAndSaysSo)
{
    const QString file = Path("gone.bin");
    const QString url = m_server.Url("/gone.bin");
    TDownloadTimings timings;
    timings.Attempts = 2;
    timings.RetryPauseMs = 20;
    // Set before the click, so the worker it starts uses them: two tries 20 ms apart make the
    // failure quick.
    m_queue->SetWorkerTimings(timings);
    ASSERT_TRUE(m_queue->AddRecord(Info(file, url, StatePaused, 0, 4096)));
    TFormDownload* window = Open();
    Paint(window);
    Release(window, window->ToggleRects()[0].center());
    EXPECT_EQ(window->Record(0).State, StateDownloading);
    // Giving up has no state of its own: the row goes back to paused, and Failed tells it from one
    // the user paused. The 4096 bytes of the record give the "4.00K".
    ASSERT_TRUE(WaitFor([&] { return window->Record(0).State == StatePaused; }));
    EXPECT_TRUE(window->Record(0).Failed);
    EXPECT_EQ(DownloadRowRightText(window->Record(0)), QStringLiteral("4.00K - 下载失败"));
    EXPECT_EQ(m_queue->LoadDownload(url).State, StatePaused);
    EXPECT_FALSE(m_queue->HasWorker(url));
    // The continue button tries again, and the row reads as running once more.
    Paint(window);
    Release(window, window->ToggleRects()[0].center());
    EXPECT_EQ(window->Record(0).State, StateDownloading);
    // Restarting clears the mark, so an old failure does not show beside a running download.
    EXPECT_FALSE(window->Record(0).Failed);
    EXPECT_NE(DownloadRowRightText(window->Record(0)), QStringLiteral("4.00K - 下载失败"));
}

} // namespace
