/*
 * Drives the import/export favourites window through its real buttons and checks the result in the
 * database, in the files and in the messages sent to the main window. The fixture owns a test
 * database, a temporary folder and a message recorder, and the window works on all three. Answers
 * to modal dialogs are armed before the button is clicked, because the dialogs come up while the
 * click is being handled. Imports go on after that, so the tests wait for a visible outcome, such
 * as the message box text or Instance() turning null, before they check anything else.
 */
#include "common/Messages.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FormImportExportFav.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/Wait.h"

#include "support/ui/ModalAnswer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window: records the messages it is sent.
class MessageSink : public QObject {
public:
    // Event type numbers in order of arrival; Count() finds a MessageId here because the message
    // ids are used directly as event types.
    QList<int> messages;
    int Count(MessageId id) const { return messages.count(static_cast<int>(id)); }

protected:
    bool event(QEvent* event) override
    {
        // QEvent::User is where application-defined event types begin. Those are recorded and
        // reported as handled; lower numbers, such as timer or deferred-delete events, still need
        // QObject's own handling.
        if (event->type() >= QEvent::User) {
            messages << static_cast<int>(event->type());
            return true;
        }
        return QObject::event(event);
    }
};

// Picks this file in the next file dialog.
// Goes to the path's folder and types its name into the dialog's name box, as the user
// does. (QFileDialog::selectFile leaves the box alone while it has the keyboard focus, which
// depends on when the window system activated the dialog.)
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // ASSERT_NE leaves the function with a plain return, so ChooseFile has to stay void. It also
    // keeps a null pointer from reaching setText().
    ASSERT_NE(name, nullptr);
    name->setText(info.fileName());
}

void AnswerFileDialog(const QString& path)
{
    // The path is captured by value because the lambda runs later, when a dialog appears, and by
    // then the caller's temporary string is gone.
    AnswerNextModal<QFileDialog>([path](QFileDialog* dialog) {
        ChooseFile(dialog, path);
        // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
        // compile, and since accept() is virtual, the file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
    });
}

class ImportExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // Starts from an empty table so that StoredCount() counts only rows the test itself
        // caused.
        ASSERT_TRUE(m_db.Execute(QStringLiteral("DELETE FROM qb_fav")));
    }

    void TearDown() override
    {
        // A test may end with the window still open, as after a cancelled export or a failed
        // import. The window was given m_favorites and m_mainWindow, so it has to be gone before
        // the fixture's members are destroyed.
        if (TFormImportExportFav* window = TFormImportExportFav::Instance())
            window->close();
        WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000);
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile file(path);
        // EXPECT instead of ASSERT, because ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile is destroyed on return, which flushes and closes it, so the bytes are on disk
        // before a dialog is given the path.
        return path;
    }

    int StoredCount()
    {
        auto result = m_db.Query(QStringLiteral("SELECT count(*) AS n FROM qb_fav"));
        // A failed query gives -1, which cannot be mistaken for an empty table.
        return result ? static_cast<int>(result->Int("n")) : -1;
    }

    // Builds a bookmark file with 20 links to a folder. Link 0 opens folder 0 and link 19 closes
    // it, link 20 opens folder 1, and so on. The tests ask for 20000 links, which gives 1000
    // folders, the last one closed by link 19999.
    static QByteArray ManyLinks(int count)
    {
        QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<META HTTP-EQUIV=\"Content-Type\" "
                          "CONTENT=\"text/html; charset=UTF-8\">\r\n<DL><p>\r\n";
        for (int i = 0; i < count; ++i) {
            if (i % 20 == 0)
                html += "<DT><H3>文件夹 " + QByteArray::number(i / 20) + "</H3>\r\n<DL><p>\r\n";
            html += "<DT><A HREF=\"https://many" + QByteArray::number(i)
                + ".example.com/?a=1&amp;b=2\" ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ\">第 "
                + QByteArray::number(i) + " 个</A>\r\n";
            if (i % 20 == 19)
                html += "</DL><p>\r\n";
        }
        return html + "</DL><p>\r\n";
    }

    // Members are destroyed in reverse order, so m_favorites goes before the m_db it refers to,
    // and m_db before m_file.
    TestDb m_file;
    TDb m_db;
    TFavorites m_favorites { m_db };
    QTemporaryDir m_dir;
    MessageSink m_mainWindow;
};

TEST_F(ImportExportWindowTest, LooksAsSpecifiedAndIsOneWindow)
{
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导入/导出收藏夹"));
    EXPECT_EQ(window->size(), QSize(299, 180));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->LinkLabelManage->text(), QStringLiteral("整理收藏夹"));
    EXPECT_EQ(window->bsSkinButtonExport->text(), QStringLiteral("导出至HTML文件"));
    EXPECT_EQ(window->bsSkinButtonImport->text(), QStringLiteral("从HTML文件导入"));
    EXPECT_FALSE(window->ProgressBarImport->isVisible());

    // Opened again from the organiser: the same window, now without a main window.
    EXPECT_EQ(TFormImportExportFav::Open(m_favorites, nullptr), window);
    window->LinkLabelManage->click();
    ASSERT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000));
    // The second Open() replaced the main window with null although it returned the existing
    // window, so this click must close the window without sending anything to m_mainWindow.
    EXPECT_EQ(m_mainWindow.Count(WM_MANAGE_FAVORITES), 0);

    // Instance() was null by now, so this Open() makes a new window, again with a main window, and
    // the same click does send the message.
    TFormImportExportFav::Open(m_favorites, &m_mainWindow)->LinkLabelManage->click();
    ASSERT_TRUE(WaitFor([&] { return m_mainWindow.Count(WM_MANAGE_FAVORITES) == 1; }, 5000));
    EXPECT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000));
}

TEST_F(ImportExportWindowTest, ExportAddsTheExtensionAndReportsSuccess)
{
    // The title and address contain &, < and >, so the export has to escape them; the 1 is the
    // position expected back as FAV_POS in the file.
    ASSERT_TRUE(m_favorites.Add(QStringLiteral("百度 & <谷歌>"), QStringLiteral("https://www.baidu.com/?a=1&b=2"), 1));
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    QString shown;
    // The desktop's dialog adds the extension.
    DesktopDialogs desktop;
    AnswerFileDialog(m_dir.path() + "/我的收藏");
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    // click() returns only after both dialogs have been answered, which is why the text can be
    // checked on the next line without waiting.
    window->bsSkinButtonExport->click();
    EXPECT_EQ(shown, QStringLiteral("收藏夹导出成功！"));
    // The name typed had no extension; opening the file under .html proves that one was added.
    QFile file(m_dir.path() + "/我的收藏.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(
        "<DT><A HREF=\"https://www.baidu.com/?a=1&amp;b=2\" FAV_POS=\"1\" >百度 &amp; &lt;谷歌&gt;</A>\r\n"));
    EXPECT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000));
}

TEST_F(ImportExportWindowTest, ExportNeverReplacesAFileUnasked)
{
    ASSERT_TRUE(m_favorites.Add(QStringLiteral("a"), QStringLiteral("https://a.example.com/")));
    const QString path = Write("existing.html", "keep me");
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    // The desktop's dialog asks before replacing.
    DesktopDialogs desktop;
    bool asked = false;
    AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        // The question comes up inside accept(); say no, then give up on the dialog.
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::No)->click();
        });
        ChooseFile(dialog, path);
        static_cast<QDialog*>(dialog)->accept();
        // After No, accept() returns with the file dialog still open. Without reject() the dialog
        // would keep running and the click below would not return.
        dialog->reject();
    });
    window->bsSkinButtonExport->click();
    EXPECT_TRUE(asked);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
    // A cancelled export leaves the window open, unlike a successful one, which closes it.
    EXPECT_EQ(TFormImportExportFav::Instance(), window);
}

TEST_F(ImportExportWindowTest, ImportStoresTheFileAndRefreshesTheBar)
{
    const QString path = Write("bookmarks.htm",
        "<DL><DT><H3>工具</H3><DL><DT><A HREF=\"https://a.example.com/\">甲</A></DL>"
        "<DT><A HREF=\"https://b.example.com/\" FAV_POS=\"2\">乙</A></DL>");
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    QString shown;
    Answers().ExpectOpenFileName(path);
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    window->bsSkinButtonImport->click();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(shown, QStringLiteral("收藏夹导入成功！"));
    // The file holds one folder and two links, and only the links become rows in qb_fav.
    EXPECT_EQ(StoredCount(), 2);
    EXPECT_TRUE(WaitFor([&] { return m_mainWindow.Count(WM_REFRESH_FAVORITES) == 1; }, 5000));
    EXPECT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000));
}

TEST_F(ImportExportWindowTest, LongImportShowsProgressAndKeepsTheWindowResponsive)
{
    const QString path = Write("many.html", ManyLinks(20000));
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);

    // The interface thread's pulse during the import.
    QElapsedTimer clock;
    // Start of the gap being measured. Zero matches the clock's start, so a delay before the first
    // pulse counts as well.
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // A timer fires only when its thread gets back to the event loop. Pulses at 20, 40 and
        // 1500 ms would give a longest gap of 1460 and fail the limit of 1000 below.
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    // This machine may import the file faster than the usual delay: the bar shows at once,
    // and every value it takes while shown is seen.
    window->SetProgressDelay(0);
    bool progressSeen = false;
    int progressValue = 0;
    QObject::connect(window->ProgressBarImport, &QProgressBar::valueChanged, [&](int value) {
        // Values set while the bar is hidden do not count, so the test fails if progress is
        // tracked but not shown.
        if (window->ProgressBarImport->isVisible()) {
            progressSeen = true;
            progressValue = std::max(progressValue, value);
        }
    });

    QString shown;
    Answers().ExpectOpenFileName(path);
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    window->bsSkinButtonImport->click();
    ASSERT_TRUE(WaitFor([&] { return window->IsImporting(); }, 10000));
    // Started only once the import is running, so the time spent on the file dialog is not taken
    // for a blocked thread.
    clock.start();
    pulse.start(20);
    // The button is off during an import, so a second one cannot be started from it.
    EXPECT_FALSE(window->bsSkinButtonImport->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 120000));
    pulse.stop();

    EXPECT_EQ(shown, QStringLiteral("收藏夹导入成功！"));
    EXPECT_EQ(StoredCount(), 20000);
    EXPECT_TRUE(progressSeen);
    EXPECT_GT(progressValue, 0);
    EXPECT_LT(longestGap, 1000) << "the interface thread was blocked";
}

TEST_F(ImportExportWindowTest, ClosingStopsTheImportAndKeepsWhatWasStored)
{
    const QString path = Write("many.html", ManyLinks(20000));
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    Answers().ExpectOpenFileName(path);
    window->bsSkinButtonImport->click();
    // A value above zero shows that the import has made progress, so closing now interrupts it
    // part-way.
    ASSERT_TRUE(WaitFor([&] { return window->ProgressBarImport->value() > 0; }, 60000));
    window->close();
    ASSERT_TRUE(WaitFor([] { return TFormImportExportFav::Instance() == nullptr; }, 5000));
    // Read only after the window has gone. A count strictly between 0 and 20000 means that the
    // import stopped early and the rows already written were kept.
    const int stored = StoredCount();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 20000);
    // Rows were added even though the import was cut short, so the main window still has to be
    // told once to refresh.
    EXPECT_TRUE(WaitFor([&] { return m_mainWindow.Count(WM_REFRESH_FAVORITES) == 1; }, 5000));
}

TEST_F(ImportExportWindowTest, FailedImportSaysSoAndStaysOpen)
{
    const QString path = Write("one.html", "<A HREF=\"https://x.example.com/\">x</A>");
    TFormImportExportFav* window = TFormImportExportFav::Open(m_favorites, &m_mainWindow);
    // Closed after the window was opened, so the file is readable and the import fails at the
    // database.
    m_db.Close();
    QString shown;
    Answers().ExpectOpenFileName(path);
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    window->bsSkinButtonImport->click();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(shown, QStringLiteral("收藏夹导入失败！"));
    EXPECT_EQ(TFormImportExportFav::Instance(), window);
    // The button is enabled again, so the user can retry from the same window.
    EXPECT_TRUE(window->bsSkinButtonImport->isEnabled());
    EXPECT_EQ(m_mainWindow.Count(WM_REFRESH_FAVORITES), 0);
}

} // namespace
