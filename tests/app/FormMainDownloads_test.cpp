// Downloads in the running browser: pages of both engines offer files, the new-download
// dialog takes them over and the manager follows them; the real program, killed in the
// middle of a transfer, finds the row paused at its next start and resumes it.
#include "app/ui/DownloadRequests.h"
#include "app/ui/FinishSound.h"
#include "app/ui/FormMain.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "download/DownloadFixture.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadDeleteConfirm.h"
#include "download/ui/DownloadSave.h"
#include "download/ui/ManageDownload.h"
#include "support/ui/ModalAnswer.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TestServer.h"
#include "support/ui/MainWindowFixture.h"

#include "app/ui/MainStatusBar.h"
#include "support/ui/X11Keys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <csignal>
#include <memory>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace {

// The service site's home page, pages offering files, the files as attachments, and a large
// file sent at a pace the test sets (Range answered with 206 and the tail).
class DownloadSite {
public:
    // Bytes handed over per write, and with the pace the transfer's speed: the large file of
    // 6291456 bytes is 192 pieces, at 50 ms each about 9.6 seconds.
    static constexpr int kPiece = 32768;
    // 1572864 bytes, which is exactly 48 pieces.
    static constexpr size_t kPartSize = 1536 * 1024;

    DownloadSite()
        : m_file(Payload(300000))
        , m_large(Payload(6 * 1024 * 1024))
    {
        // The routes are registered before the server starts, at the end of this constructor.
        httplib::Server& routes = m_server.Routes();
        // Twenty transfers and the engines' own connections at once.
        routes.new_task_queue = [] { return new httplib::ThreadPool(48); };
        routes.Get("/123.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Html("首页"), "text/html; charset=utf-8");
        });
        routes.Get(R"(/offer/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            // The word in the address is passed on to the link, so a test picks its own download
            // address: /offer/ie leads to /get/ie. The id "file" is what ClickFileLink looks for.
            response.set_content(Html("Offer", "<a id=\"file\" href=\"/get/" + request.matches[1].str() + "\">报告</a>"),
                "text/html; charset=utf-8");
        });
        // Forty hidden frames, each offering a file as it loads.
        routes.Get("/flood", [](const httplib::Request&, httplib::Response& response) {
            std::string frames;
            for (int i = 0; i < 40; ++i)
                frames += "<iframe style=\"display:none\" src=\"/get/flood" + std::to_string(i) + "\"></iframe>";
            response.set_content(Html("Flood", frames), "text/html; charset=utf-8");
        });
        // Goes to the large file by itself, as soon as it is loaded.
        routes.Get(R"(/lead/(\w+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(Html("Lead", "<script>location.href = '/large/" + request.matches[1].str() + "';</script>"),
                "text/html; charset=utf-8");
        });
        // The same bytes go out whatever the word after /get/ is. A request is logged before it is
        // answered, so the count covers transfers that are broken off later.
        routes.Get(R"(/get/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            m_fileLog.Add(request);
            // The extended form of the parameter carries percent-encoded UTF-8; decoded, it is the
            // name "报告 1.bin" that the dialog must offer.
            response.set_header("Content-Disposition", "attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A%201.bin");
            response.set_content(m_file, "application/octet-stream");
        });
        // Both paths send from the same buffer and write to the same log; they differ in how many
        // bytes they offer.
        ServePaced(R"(/large/(\w+))", m_large.size());
        ServePaced(R"(/part/(\w+))", kPartSize);
        m_server.Start();
    }

    QString Url(const QString& path) const { return m_server.Url(path); }
    // The first kPartSize bytes of the large file, as served under /part/.
    std::string Part() const { return m_large.substr(0, kPartSize); }
    QString Root() const { return m_server.Root() + "/"; }
    const std::string& File() const { return m_file; }
    const std::string& Large() const { return m_large; }
    RequestLog& FileLog() { return m_fileLog; }
    RequestLog& LargeLog() { return m_largeLog; }
    // The pause before each piece of the large file.
    void SetPace(int pauseMs) { m_pauseMs.store(pauseMs); }

private:
    // The start of the large file, length bytes of it, as a named attachment.
    void ServePaced(const std::string& pattern, size_t length)
    {
        // The length is captured by value because the handler lives on after this call has
        // returned.
        m_server.Routes().Get(pattern, [this, length](const httplib::Request& request, httplib::Response& response) {
            m_largeLog.Add(request);
            response.set_header("Content-Disposition", "attachment; filename=\"large.bin\"");
            // With the full length known in advance, the server calls the provider again and again
            // with the current offset until the requested bytes are sent. For a resumed transfer
            // the offset starts inside the file.
            response.set_content_provider(length, "application/octet-stream",
                [this](size_t offset, size_t remaining, httplib::DataSink& sink) {
                    // Read anew for each piece, so a new pace also affects a transfer that is
                    // already running.
                    const int pause = m_pauseMs.load();
                    // A false from Pause is passed on, and returning false makes the server
                    // abandon the transfer.
                    if (pause > 0 && !m_server.Pause(pause))
                        return false;
                    // The last piece may be shorter, above all in a resumed transfer that starts
                    // at an odd offset.
                    return sink.write(m_large.data() + offset, std::min<size_t>(kPiece, remaining));
                });
        });
    }

    TestServer m_server;
    const std::string m_file;
    const std::string m_large;
    // Atomic because the test thread sets it while the server's threads read it.
    std::atomic<int> m_pauseMs { 0 };
    RequestLog m_fileLog;
    RequestLog m_largeLog;
};

DownloadSite* g_site = nullptr;

// Created on first use and then shared by the tests that follow. Its logs and its pace carry over,
// so tests compare counts with an earlier reading and set the pace they need.
DownloadSite& Site()
{
    if (!g_site)
        g_site = new DownloadSite;
    return *g_site;
}

class SiteEnvironment : public ::testing::Environment {
public:
    // Ends the server after the last test, while the program is still in main, and not during
    // static destruction. Deleting null is harmless if no test used the site.
    void TearDown() override
    {
        delete g_site;
        g_site = nullptr;
    }
};

// The initialiser registers the environment before main runs. GoogleTest takes ownership of it, so
// it is not deleted here.
const ::testing::Environment* const g_siteEnvironment = ::testing::AddGlobalTestEnvironment(new SiteEnvironment);

QByteArray Sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Feeds the file to the hash straight from the device. For a file that cannot be opened it returns
// a text that no hexadecimal digest can equal, so the comparison fails and shows why.
QByteArray FileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Counts the windows of type T shown anywhere in the program.
template <typename T>
class ShowCounter : public QObject {
public:
    // A filter on the application object sees the events of the objects in the main thread, so
    // windows need not be known beforehand. Windows shown before the counter exists are missed.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    // Counts show events, so a window hidden and shown again counts twice. Returning false lets
    // the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<T*>(watched))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// What the new-download dialog offered.
struct Offered {
    QString url, fileName, size, folder;
};

// The row of the table; State 255 when there is none.
TDownloadInfo StoredRow(const QString& dbPath, const QString& url)
{
    TDownloadInfo info;
    info.State = 255;
    // Each call opens its own connection, so a test can poll the row while the browser, or a
    // separate program, is writing to the same database.
    TDb db;
    if (!db.Open(dbPath))
        return info;
    auto result = db.Query("SELECT file_name, position, total_size, finished FROM qb_download WHERE url = ?", { url });
    if (result && !result->Eof()) {
        info.FileName = result->Text("file_name");
        info.Url = url;
        info.Position = result->Int("position");
        info.TotalSize = result->Int("total_size");
        info.State = static_cast<quint8>(result->Int("finished"));
    }
    return info;
}

// False when the database does not open or the insert fails. Call it before Start when the browser
// is to find the row as it comes up.
bool InsertRow(const QString& dbPath, const TDownloadInfo& info)
{
    TDb db;
    return db.Open(dbPath)
        && db.Execute("INSERT INTO qb_download (file_name, url, position, total_size, finished, create_time) "
                      "VALUES (?, ?, ?, ?, ?, 0)",
            { info.FileName, info.Url, info.Position, info.TotalSize, static_cast<int>(info.State) });
}

TDownloadInfo Record(const QString& file, const QString& url, quint8 state, qint64 position, qint64 total)
{
    TDownloadInfo info;
    info.FileName = file;
    info.Url = url;
    info.State = state;
    info.Position = position;
    info.TotalSize = total;
    return info;
}

class DownloadWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The folder is prepared with this site as the service root, so the browser's home page
        // comes from the test server.
        PrepareAppDir(Site().Root());
        m_target = ProgramDir() + "target/";
        ASSERT_TRUE(QDir().mkpath(m_target));
        // The site outlives the test, so a pace left by an earlier one would slow this one down.
        Site().SetPace(0);
    }

    // Answers the next new-download dialog: records what it offered, puts the target folder
    // in and presses "下载".
    void AcceptNextDialog(Offered* offered)
    {
        // The handler runs later, inside the dialog's event loop, so it gets its own copy of the
        // folder. The record behind the pointer must live until the dialog has been answered.
        const QString folder = m_target;
        AnswerNextModal<TFormDownloadSave>([offered, folder](TFormDownloadSave* dialog) {
            *offered = { dialog->bsSkinEditUrl->text(), dialog->bsSkinEditFileName->text(),
                dialog->bsSkinLabelFileSize->text(), dialog->bsSkinEditSavePath->text() };
            dialog->bsSkinEditSavePath->setText(folder);
            dialog->bsSkinButtonDownload->click();
        });
    }

    static void ClickFileLink(TBrowserTab* tab)
    {
        // The click is made by script inside the page, so the same step works for both engines.
        tab->View()->Source().RunScript(QStringLiteral("document.getElementById('file').click();"));
    }

    // A row that is not listed has a negative index and counts as not finished.
    static bool RowFinished(TFormDownload* manager, const QString& url)
    {
        const int row = manager->RowOfUrl(url);
        return row >= 0 && manager->Record(row).State == StateFinished;
    }

    QString m_target;
};

struct EngineCase {
    EngineKind engine;
    bool sound;
    // Used in the download address and as the suffix of the test's name, so it must consist of
    // letters, digits or underscores.
    const char* name;
};

class OfferTest : public DownloadWindowTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(OfferTest, AnOfferedFileIsConfirmedFetchedWholeAndListedFinishedAndASecondOfferIsRefused)
{
    const EngineCase c = GetParam();
    Setting(TConfig::KeyPlaySoundOnFinish, c.sound ? "1" : "0");
    Start(std::nullopt, 1);
    TBrowserTab* tab = Tabs().OpenInNewTab(Site().Url(QStringLiteral("/offer/%1").arg(c.name)), c.engine);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AllLoaded(); }));
    ASSERT_EQ(tab->View()->Engine(), c.engine);

    m_form->StatusBar()->DownloadButton()->click();
    // The manager is opened before the download exists, so the row it shows later must have been
    // added while it was open.
    TFormDownload* manager = m_form->Downloads()->Manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->RecordCount(), 0);

    // Created before the first click and kept to the end, so one count covers both offers.
    ShowCounter<TFormDownloadSave> dialogs;
    Offered offered;
    AcceptNextDialog(&offered);
    ClickFileLink(tab);
    const QString url = Site().Url(QStringLiteral("/get/%1").arg(c.name));
    ASSERT_TRUE(WaitFor([&] { return RowFinished(manager, url); }));

    EXPECT_EQ(offered.url, url);
    EXPECT_EQ(offered.fileName, QStringLiteral("报告 1.bin"));
    // The size is already in the dialog before the file is saved; it comes from the length the
    // server announced.
    EXPECT_EQ(offered.size, FormatFileSize(300000));
    const QString target = m_target + QStringLiteral("报告 1.bin");
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes.
    EXPECT_TRUE(ReadFile(target) == Site().File());
    const TDownloadInfo row = StoredRow(DbPath(), url);
    EXPECT_EQ(row.State, StateFinished);
    EXPECT_EQ(row.FileName, target);
    EXPECT_EQ(row.Position, 300000);
    // With sound on, this waits for the one request. With sound off the expected 0 holds from the
    // start, and the wait ends at once.
    ASSERT_TRUE(WaitFor([&] { return m_form->Downloads()->FinishSound()->Requests() == (c.sound ? 1 : 0); }, 2000));
    if (c.sound) {
        EXPECT_EQ(m_form->Downloads()->FinishSound()->LastFile(), ProgramDir() + "res/finished.wav");
    }

    // The same file offered again: only the notice, no dialog, no transfer.
    const size_t requests = Site().FileLog().Count();
    QString shown;
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    ClickFileLink(tab);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringLiteral("文件已经在下载任务中！"));
    // Gives a second dialog or a new row the chance to appear before both are ruled out.
    DeliverPending();
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(manager->RecordCount(), 1);
    // The engine may have asked once more before handing over; the browser's worker did not.
    EXPECT_LE(Site().FileLog().Count(), requests + 1);
    // The transfer is over and the refused offer started no new one, so the queue has no worker
    // for this address.
    EXPECT_FALSE(m_form->Stores().Downloads()->HasWorker(url));
}

// The two cases also split the sound setting: Chromium runs with it and Ie without.
INSTANTIATE_TEST_SUITE_P(BothEngines, OfferTest,
    ::testing::Values(EngineCase { EngineKind::Chromium, true, "chromium" }, EngineCase { EngineKind::Ie, false, "ie" }),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadWindowTest, RequestsQueuedForOneAddressOpenOneDialog)
{
    Start(std::nullopt, 1);
    const QString url = Site().Url("/get/twice");
    for (int i = 0; i < 2; ++i) {
        auto request = std::make_unique<TDownloadInfo>(Record(QStringLiteral("twice.bin"), url, StatePaused, 0, 300000));
        // The event owns the request and the queue owns the event. Nothing is delivered until the
        // wait below runs the event loop, so the answers can still be armed after posting.
        QCoreApplication::postEvent(m_form, new PayloadEvent<TDownloadInfo>(WM_NEW_DOWNLOAD, std::move(request)));
    }
    ShowCounter<TFormDownloadSave> dialogs;
    Offered offered;
    AcceptNextDialog(&offered);
    QString shown;
    AnswerMessageBox(QStringLiteral("确定"), &shown);
    // The notice is the answer to the second request. By then the first has been accepted, and its
    // address counts as a task.
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringLiteral("文件已经在下载任务中！"));
    EXPECT_EQ(dialogs.Count(), 1);
    ASSERT_TRUE(WaitFor([&] { return StoredRow(DbPath(), url).State == StateFinished; }));
    EXPECT_TRUE(ReadFile(m_target + "twice.bin") == Site().File());
}

TEST_F(DownloadWindowTest, APageOnItsOwnGetsOneDownloadDialogNotOneAFrame)
{
    Start(std::nullopt, 1);
    ShowCounter<TFormDownloadSave> dialogs;
    // The log is shared with earlier tests, so the forty requests are counted from here.
    const size_t before = Site().FileLog().Count();
    // The dialog stays open until every frame has offered its file, then is cancelled.
    QTimer closer;
    // The timer also fires inside the dialog's own event loop, so it can watch the log and cancel
    // the dialog from there. The cast gives null for another kind of modal window, which is then
    // left alone.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFormDownloadSave*>(QApplication::activeModalWidget());
        if (dialog && Site().FileLog().Count() >= before + 40)
            dialog->reject();
    });
    closer.start(20);
    Tabs().OpenInNewTab(Site().Url("/flood"), EngineKind::Chromium);
    ASSERT_TRUE(WaitFor([&] {
        return dialogs.Count() >= 1 && Site().FileLog().Count() >= before + 40 && !QApplication::activeModalWidget();
    }, 60000));
    // The dialog has been cancelled. A dialog still queued for one of the other frames would open
    // now and raise the count.
    DeliverPending();
    EXPECT_EQ(dialogs.Count(), 1);
}

TEST_F(DownloadWindowTest, MenuAndButtonOpenOneManagerThatListsTheRowsAndGoesBeforeTheQueue)
{
    const QString paused = Site().Url("/large/paused");
    const QString killed = Site().Url("/large/killed");
    ASSERT_TRUE(InsertRow(DbPath(), Record(m_target + "done.bin", Site().Url("/get/done"), StateFinished, 300000, 300000)));
    // 6291456 is the true length of the large file, so this row can really be resumed later in the
    // test.
    ASSERT_TRUE(InsertRow(DbPath(), Record(m_target + "paused.bin", paused, StatePaused, 1000, 6291456)));
    // A run that was killed left its row claiming to be running.
    ASSERT_TRUE(InsertRow(DbPath(), Record(m_target + "killed.bin", killed, StateDownloading, 5000, 6291456)));
    Start(std::nullopt, 1);
    // Starting the browser turns the row left as downloading into a paused one and keeps its
    // position of 5000.
    EXPECT_EQ(StoredRow(DbPath(), killed).State, StatePaused);
    EXPECT_EQ(StoredRow(DbPath(), killed).Position, 5000);

    QAction* menuItem = m_form->Frame()->MainMenu->NDownManage;
    ASSERT_TRUE(menuItem->isEnabled());
    ASSERT_TRUE(m_form->StatusBar()->DownloadButton()->isEnabled());
    menuItem->trigger();
    // Guarded, because the manager is destroyed when closed and the test checks for that.
    QPointer<TFormDownload> manager = m_form->Downloads()->Manager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(manager->isModal());
    m_form->StatusBar()->DownloadButton()->click();
    // The button brings back the manager the menu opened; it does not make a second one.
    EXPECT_EQ(m_form->Downloads()->Manager(), manager.data());
    ASSERT_EQ(manager->RecordCount(), 3);
    EXPECT_EQ(manager->Record(2).State, StatePaused);

    // Closed, it goes; opened again, it is a new one.
    manager->close();
    // Closing destroys the manager, and once it is gone the owner reports null.
    ASSERT_TRUE(WaitFor([&] { return !manager; }));
    EXPECT_EQ(m_form->Downloads()->Manager(), nullptr);
    m_form->StatusBar()->DownloadButton()->click();
    manager = m_form->Downloads()->Manager();
    ASSERT_TRUE(manager);

    // Continued from the manager and still running when the window closes: the manager goes
    // first, then the queue pauses the row where it stands.
    Site().SetPace(50);
    // Index 1 is the second row inserted, the paused one. Toggling it starts the transfer again.
    manager->ToggleTask(1);
    // Position 100000 is a few pieces into a file of 192, so at this pace the transfer is still
    // running when the window closes.
    ASSERT_TRUE(WaitFor([&] { return StoredRow(DbPath(), paused).Position > 100000; }));
    EXPECT_EQ(StoredRow(DbPath(), paused).State, StateDownloading);
    m_form->close();
    ASSERT_TRUE(WaitFor([&] { return !m_form; }));
    EXPECT_FALSE(manager);
    const TDownloadInfo row = StoredRow(DbPath(), paused);
    EXPECT_EQ(row.State, StatePaused);
    EXPECT_GT(row.Position, 100000);
}

// The window closed while one of the download dialogs waits for an answer: the dialog ends
// as cancelled and nothing is freed twice.
struct OpenDialogCase {
    const char* name;
    // True for the question before a delete, false for the new-download dialog.
    bool manager;
};

class CloseUnderDialogTest : public DownloadWindowTest, public ::testing::WithParamInterface<OpenDialogCase> {};

TEST_P(CloseUnderDialogTest, ClosingTheWindowEndsTheDialogAsCancelled)
{
    const QString url = Site().Url("/get/kept");
    // Makes a delete ask first; the manager case needs that dialog to be open.
    Setting(TConfig::KeyConfirmDownloadDelete, "1");
    if (GetParam().manager) {
        ASSERT_TRUE(InsertRow(DbPath(), Record(m_target + "kept.bin", url, StateFinished, 300000, 300000)));
    }
    Start(std::nullopt, 1);

    bool answered = false;
    // Called while the dialog is waiting for its answer, so the main window is closed from inside
    // the dialog's event loop.
    const auto closeWindow = [this, &answered](QDialog*) {
        answered = true;
        m_form->close();
    };
    if (GetParam().manager) {
        m_form->Downloads()->ShowManager();
        QPointer<TFormDownload> manager = m_form->Downloads()->Manager();
        AnswerNextModal<TFormDownloadDeleteConfirm>(closeWindow);
        // DeleteTask holds its caller while the question is open, so it is started from the event
        // loop and not from the test itself. With the manager as context, the timer does nothing
        // if the manager is destroyed first.
        QTimer::singleShot(0, manager, [manager] { manager->DeleteTask(0); });
    } else {
        AnswerNextModal<TFormDownloadSave>(closeWindow);
        QCoreApplication::postEvent(m_form,
            new PayloadEvent<TDownloadInfo>(WM_NEW_DOWNLOAD,
                std::make_unique<TDownloadInfo>(Record(QStringLiteral("kept.bin"), url, StatePaused, 0, 300000))));
    }
    ASSERT_TRUE(WaitFor([&] { return answered && !m_form; }));
    DeliverPending();
    // A dialog still visible here would have outlived the window it belongs to.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QDialog*>(window) && window->isVisible()) << window->metaObject()->className();
    // The delete was not confirmed; the new download was not accepted.
    EXPECT_EQ(StoredRow(DbPath(), url).State, GetParam().manager ? StateFinished : 255);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CloseUnderDialogTest,
    ::testing::Values(OpenDialogCase { "NewDownload", false }, OpenDialogCase { "DeleteConfirm", true }),
    [](const ::testing::TestParamInfo<OpenDialogCase>& info) { return std::string(info.param.name); });

// How responsive the window stays meanwhile is measured in bench/, not here.
TEST_F(DownloadWindowTest, TwentyDownloadsAtOnceAllArriveWhole)
{
    Start(std::nullopt, 1);
    m_form->Downloads()->ShowManager();
    TFormDownload* manager = m_form->Downloads()->Manager();
    TDownloadQueue* queue = m_form->Stores().Downloads();
    ASSERT_TRUE(manager && queue);
    // With 48 pieces at 60 ms a transfer takes at least about 2.9 seconds, long enough for the
    // twenty to overlap.
    Site().SetPace(60);
    const qint64 size = static_cast<qint64>(DownloadSite::kPartSize);
    QStringList urls;
    for (int i = 0; i < 20; ++i) {
        const QString url = Site().Url(QStringLiteral("/part/twenty%1").arg(i));
        const QString path = m_target + QStringLiteral("twenty%1.bin").arg(i);
        // The dialog is bypassed: the queue starts the transfer, and the row is handed to the
        // manager separately so that it can follow it.
        ASSERT_TRUE(queue->StartDownload(url, path, size));
        manager->AddRow(Record(path, url, StateDownloading, 0, size));
        urls << url;
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& url : urls) {
                if (!RowFinished(manager, url))
                    return false;
            }
            return true;
        },
        120000));
    // The files are compared by digest, which would reveal bytes mixed up between transfers
    // running side by side.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FileSha256(m_target + QStringLiteral("twenty%1.bin").arg(i)), Sha256(QByteArray::fromStdString(Site().Part())));
}

TEST(FinishSoundTest, PlayingReturnsAtOnceAndAMissingFileOrDeviceIsLoggedOnce)
{
    TFinishSound sound;
    const QString missing = QStringLiteral(QB_TEST_APP_DIR) + "res/none.wav";
    const QString present = QStringLiteral(QB_TEST_APP_DIR) + "res/finished.wav";
    ::testing::internal::CaptureStderr();
    // The missing file is asked for twice and the present one three times, which gives the five
    // requests expected below.
    for (const QString& file : { missing, missing, present, present, present })
        sound.Play(file);
    // Delivered before the capture was read would be too late otherwise: messages that arrive
    // through the event loop have to be part of the log.
    DeliverPending();
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(sound.Requests(), 5);
    EXPECT_EQ(sound.LastFile(), present);
    // One line for five requests: the second try at the missing file adds none, and neither do the
    // three plays of the present file.
    EXPECT_EQ(log.count("[QuorvaneBrowser"), 1);
    EXPECT_TRUE(log.contains("The sound file is missing: " + missing));
}

// The real program in a process group of its own, so that the engine's helper processes go
// with it.
class ProgramProcess : public QProcess {
protected:
    // Runs in the child before the program is loaded. It makes the child the leader of a new group
    // whose number equals its process id, and Kill relies on that.
    void setupChildProcess() override { ::setpgid(0, 0); }
};

class KilledBrowserTest : public ::testing::Test {
protected:
    // Builds a private program folder with a copy of the delivered data and resources, so that
    // killing the program cannot damage the originals.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = m_dir.path() + "/app/";
        m_target = m_dir.path() + "/target/";
        ASSERT_TRUE(QDir().mkpath(m_app + "dat"));
        ASSERT_TRUE(QDir().mkpath(m_app + "res"));
        ASSERT_TRUE(QDir().mkpath(m_target));
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/config"));
        m_db = m_app + "dat/data.dat";
        ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_db));
        // The copy takes over the source's permissions, which may be read-only, while the program
        // has to write to it.
        QFile::setPermissions(m_db, QFile::ReadOwner | QFile::WriteOwner);
        const QString delivered = QStringLiteral(QB_TEST_APP_DIR) + "res/";
        for (const QString& name : QDir(delivered).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(delivered + name, m_app + "res/" + name));
        QFile userDirs(m_dir.path() + "/config/user-dirs.dirs");
        ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
        // The desktop's download folder is set to a different place than the target, so a file
        // that lands in the target shows that the last used folder was offered.
        userDirs.write("XDG_DOWNLOAD_DIR=\"" + (m_dir.path() + "/downloads").toUtf8() + "\"\n");
        userDirs.close();

        // This connection is closed when the setup ends, before the program opens the same
        // database.
        TDb db;
        ASSERT_TRUE(db.Open(m_db));
        TConfig config(db);
        ASSERT_TRUE(config.WriteValue(TConfig::KeyHomePage, QStringLiteral("")));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyBossKeyEnabled, "0"));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyDownloadFolderMode, "0"));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyLastDownloadFolder, m_target));
    }

    // A failed assertion leaves the test early, with the program perhaps still running; it is
    // ended here together with its helpers.
    void TearDown() override
    {
        if (m_program && m_program->state() != QProcess::NotRunning)
            Kill();
    }

    void Launch(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_APP_DIR", m_app);
        environment.insert("QUORVANE_SERVICE_ROOT", Site().Root());
        environment.insert("QUORVANE_UPDATE_ROOT", Site().Root());
        environment.insert("XDG_CONFIG_HOME", m_dir.path() + "/config");
        environment.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        environment.insert("QUORVANE_READY_FILE", ReadyFile());
        // A ready file left by an earlier launch would end the wait for the next one at once.
        QFile::remove(ReadyFile());
        // Replaces the previous process object, so the earlier program must have been ended first.
        m_program = std::make_unique<ProgramProcess>();
        m_program->setProcessEnvironment(environment);
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_program->start(QStringLiteral(QB_TEST_APP_DIR) + "QuorvaneBrowser", arguments);
        ASSERT_TRUE(m_program->waitForStarted(30000));
    }

    // SIGKILL to the program and its helpers.
    void Kill()
    {
        const qint64 pid = m_program->processId();
        // The negative number addresses the whole process group. The check matters because a
        // process that is not running has id 0, and signalling 0 would hit the test's own group.
        if (pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        // Waits for the end, so that afterwards the program no longer writes to the row or the
        // file.
        m_program->waitForFinished(30000);
    }

    QString ReadyFile() const { return m_dir.path() + "/ready"; }

    // Declared before the process, so it is destroyed after it and the folder is removed last.
    QTemporaryDir m_dir;
    QString m_app;
    QString m_target;
    QString m_db;
    std::unique_ptr<ProgramProcess> m_program;
};

TEST_F(KilledBrowserTest, ATransferCutBySigkillReadsPausedAtTheNextStartAndContinuesToTheSameBytes)
{
    const QString url = Site().Url("/large/killed");
    const qint64 size = static_cast<qint64>(Site().Large().size());
    // About ten seconds for the whole file: time to be killed in the middle.
    Site().SetPace(50);
    Launch({ Site().Url("/lead/killed") });

    // The page leads to the file; the dialog offers the last folder; Return accepts it.
    ASSERT_TRUE(WaitFor([&] {
        // A row for the address means the dialog has been accepted, so no further key is sent.
        if (StoredRow(m_db, url).State != 255)
            return true;
        // Repeated on each poll, since the dialog may not be there yet. The process id restricts
        // the search to the program under test.
        PressReturnInWindow(QStringLiteral("新建下载任务"), m_program->processId());
        return false;
    }, 90000));
    // Waits until a good part is stored, yet far less than the 6291456 bytes, so the kill falls in
    // the middle.
    ASSERT_TRUE(WaitFor([&] { return StoredRow(m_db, url).Position > 200000; }, 60000));
    const TDownloadInfo running = StoredRow(m_db, url);
    ASSERT_EQ(running.State, StateDownloading);
    ASSERT_EQ(running.FileName, m_target + "large.bin");
    ASSERT_LT(running.Position, size);
    Kill();

    // Nothing paused the row: the program never got to its teardown.
    const TDownloadInfo killed = StoredRow(m_db, url);
    // Still marked as downloading, which is the state the next start has to put right.
    EXPECT_EQ(killed.State, StateDownloading);
    ASSERT_GT(killed.Position, 0);
    ASSERT_LT(killed.Position, size);
    // The file must reach at least as far as the stored position, or resuming from there would
    // leave a gap.
    ASSERT_GE(QFileInfo(m_target + "large.bin").size(), killed.Position);

    // The next start reads it paused, with its position.
    Launch({});
    // The ready file is the sign that the program has come up, so the row is read after that
    // point.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(ReadyFile()); }, 90000));
    const TDownloadInfo restarted = StoredRow(m_db, url);
    EXPECT_EQ(restarted.State, StatePaused);
    // Equal positions show that the start changed the state without touching the progress or
    // resuming by itself.
    EXPECT_EQ(restarted.Position, killed.Position);
    // The program has to be gone before the test works on the same row with a queue of its own.
    Kill();

    // "继续" in the manager resumes from there.
    Site().SetPace(0);
    const size_t requests = Site().LargeLog().Count();
    TDb db;
    ASSERT_TRUE(db.Open(m_db));
    TConfig config(db);
    config.Load();
    // Locals are destroyed in reverse order: the manager goes before the queue it was given, and
    // the queue before the database.
    TDownloadQueue queue(db, nullptr);
    TFormDownload manager(queue, config);
    manager.show();
    const int row = manager.RowOfUrl(url);
    ASSERT_GE(row, 0);
    ASSERT_EQ(manager.Record(row).State, StatePaused);
    manager.ToggleTask(row);
    ASSERT_TRUE(WaitFor([&] { return manager.Record(row).State == StateFinished; }, 60000));
    // Exactly one more request, so the rest came in a single piece.
    ASSERT_EQ(Site().LargeLog().Count(), requests + 1);
    // The range starts one byte before the stored position: for a position of 262144 the header is
    // "bytes=262143-". The last stored byte is thus fetched again.
    EXPECT_EQ(Site().LargeLog().Ranges().back(), "bytes=" + std::to_string(killed.Position - 1) + "-");
    // The digest covers the whole file, including the seam between the part written before the
    // kill and the resumed part.
    EXPECT_EQ(FileSha256(m_target + "large.bin"), Sha256(QByteArray::fromStdString(Site().Large())));
    EXPECT_EQ(StoredRow(m_db, url).State, StateFinished);
}

} // namespace
