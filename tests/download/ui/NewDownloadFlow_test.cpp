/*
 * Runs the new-download flow against a local HTTP server, a temporary database and temporary
 * folders, and checks what the save dialog offers, what is stored and what reaches the disk. Each
 * test arms AnswerDialog before calling RunNewDownloadFlow, since the flow stays inside the modal
 * dialog until a timer presses a button. What the dialog showed comes back through m_offered. The
 * manager window may be open or absent during the flow, and both are covered.
 */
#include "common/Paths.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadGrid.h"
#include "download/ui/DownloadSave.h"
#include "download/ui/ManageDownload.h"
#include "common/ui/MessageBox.h"
#include "download/ui/NewDownloadFlow.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TestServer.h"

#include "support/Wait.h"
#include "support/ui/ModalAnswer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// What the dialog showed when it opened.
struct Offered {
    QString url, fileName, size, folder;
};

class NewDownloadFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_db.Execute("DELETE FROM qb_download"));
        m_config = std::make_unique<TConfig>(m_db);
        m_config->Load();
        m_queue = std::make_unique<TDownloadQueue>(m_db, nullptr);
        // The bytes repeat every 253 positions, which does not line up with power-of-two buffers,
        // so a lost or doubled block of such a size shows in the comparison.
        for (int i = 0; i < 150000; ++i)
            m_body.append(static_cast<char>((i * 31) % 253));
        // The handler reads m_body itself when a request comes in, so the body is filled before
        // Start and must not change while a download runs.
        m_server.Routes().Get("/get/file.bin", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_body.constData(), static_cast<size_t>(m_body.size()), "application/octet-stream");
        });
        m_server.Start();
        // DownloadDir is shared by the whole process, so its value is kept for TearDown while the
        // tests save under the temporary folder.
        m_savedDownloadDir = DownloadDir;
        DownloadDir = Folder("default");
    }

    void TearDown() override
    {
        // The window works on the queue, so it goes first. The QPointer is null if no window was
        // opened or it is already gone, and deleting null does nothing.
        delete m_manager.data();
        m_queue.reset();
        DownloadDir = m_savedDownloadDir;
    }

    QString Folder(const QString& name)
    {
        // The trailing slash belongs to the result: callers append a bare file name, and offered
        // folders are compared as text.
        const QString folder = m_dir.path() + "/" + name + "/";
        QDir().mkpath(folder);
        return folder;
    }

    // Each request built here has the same address, and the queue looks downloads up by address.
    // The size is only what the request claims and need not match the body served.
    TDownloadInfo Request(const QString& fileName, qint64 size)
    {
        TDownloadInfo request;
        request.FileName = fileName;
        request.Url = m_server.Url("/get/file.bin");
        request.TotalSize = size;
        return request;
    }

    // Answers the next dialog: records what it offered, optionally picks another folder,
    // then presses "下载" or "取消".
    void AnswerDialog(bool accept, const QString& folder = QString())
    {
        AnswerNextModal<TFormDownloadSave>([this, accept, folder](TFormDownloadSave* dialog) {
            // Read before the folder is replaced, so m_offered.folder holds the proposal and not
            // the choice made here.
            m_offered = { dialog->bsSkinEditUrl->text(), dialog->bsSkinEditFileName->text(),
                dialog->bsSkinLabelFileSize->text(), dialog->bsSkinEditSavePath->text() };
            if (!folder.isEmpty())
                dialog->bsSkinEditSavePath->setText(folder);
            (accept ? dialog->bsSkinButtonDownload : dialog->bsSkinButtonCancel)->click();
        });
    }

    // Reads the saved value by key, which can differ from the LastDownloadFolder field that
    // m_config holds in memory.
    QString StoredLastFolder() { return m_config->ReadValue(TConfig::KeyLastDownloadFolder); }

    // Members are destroyed in reverse order, so the config goes before the database it was built
    // on, and the database before the file that gave its path.
    TestDb m_file;
    TDb m_db;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<TDownloadQueue> m_queue;
    QPointer<TFormDownload> m_manager;
    QTemporaryDir m_dir;
    TestServer m_server;
    QByteArray m_body;
    QString m_savedDownloadDir;
    Offered m_offered;
};

TEST_F(NewDownloadFlowTest, AcceptedDownloadArrivesWholeAndTheRowReadsFinished)
{
    m_config->LastDownloadFolder.clear();
    const QString storedBefore = m_config->LastDownloadFolder;
    TFormDownload* manager = ShowDownloadManager(m_manager, *m_queue, *m_config, {}, nullptr);
    ASSERT_EQ(manager->RecordCount(), 0);

    AnswerDialog(true);
    ASSERT_TRUE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request(QStringLiteral("报告.bin"), m_body.size()), manager));

    EXPECT_EQ(m_offered.url, m_server.Url("/get/file.bin"));
    EXPECT_EQ(m_offered.fileName, QStringLiteral("报告.bin"));
    // 150000 / 1024 = 146.484, shown with two decimals.
    EXPECT_EQ(m_offered.size, QStringLiteral("146.48K"));
    EXPECT_EQ(m_offered.folder, DownloadDir);

    const QString target = DownloadDir + QStringLiteral("报告.bin");
    EXPECT_EQ(StoredLastFolder(), DownloadDir);
    EXPECT_EQ(m_config->LastDownloadFolder, storedBefore); // only the table is written

    ASSERT_EQ(manager->RecordCount(), 1);
    EXPECT_EQ(manager->StringGrid1->rowCount(), 1);
    EXPECT_EQ(manager->Record(0).FileName, target);
    EXPECT_EQ(manager->Record(0).TotalSize, m_body.size());
    // The transfer goes on after the flow returns, so the record is read afresh at each poll and
    // the file is opened only once it is finished.
    ASSERT_TRUE(WaitFor([&] { return manager->Record(0).State == StateFinished; }));

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), m_body);
    const TDownloadInfo row = m_queue->LoadDownload(m_server.Url("/get/file.bin"));
    EXPECT_EQ(row.State, StateFinished);
    EXPECT_EQ(row.FileName, target);
}

TEST_F(NewDownloadFlowTest, CancelLeavesEverythingAsItWas)
{
    // SetUp does not clear the stored settings, so the value is compared with what was there and
    // not with an empty one.
    const QString before = StoredLastFolder();
    TFormDownload* manager = ShowDownloadManager(m_manager, *m_queue, *m_config, {}, nullptr);
    AnswerDialog(false);
    EXPECT_FALSE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("a.bin", 0), manager));
    EXPECT_EQ(m_offered.size, "0B");
    EXPECT_EQ(manager->RecordCount(), 0);
    EXPECT_FALSE(m_queue->DownloadExists(m_server.Url("/get/file.bin")));
    EXPECT_EQ(StoredLastFolder(), before);
}

TEST_F(NewDownloadFlowTest, LastFolderOfferedFromTheStartOfTheRun)
{
    const QString a = Folder("a");
    const QString b = Folder("b");
    m_config->DownloadFolderMode = 0;
    m_config->LastDownloadFolder = a;

    AnswerDialog(true, b);
    ASSERT_TRUE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("one.bin", m_body.size()), nullptr));
    EXPECT_EQ(m_offered.folder, a);
    EXPECT_EQ(StoredLastFolder(), b);

    // Both requests use one address, so the first download is stopped and its row deleted before
    // the second runs.
    m_queue->StopDownload(m_server.Url("/get/file.bin"));
    ASSERT_TRUE(m_queue->DeleteDownload(m_server.Url("/get/file.bin")));
    AnswerDialog(false);
    RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("two.bin", 1), nullptr);
    // The table already holds b, but this config still has a in memory.
    EXPECT_EQ(m_offered.folder, a);

    // After a restart the settings are read again.
    TConfig restarted(m_db);
    restarted.Load();
    AnswerDialog(false);
    RunNewDownloadFlow(nullptr, *m_queue, restarted, Request("two.bin", 1), nullptr);
    EXPECT_EQ(m_offered.folder, b);
}

TEST_F(NewDownloadFlowTest, ConfiguredFolderAndFallbacks)
{
    // Mode 1 offers the configured folder if it exists; "gone" is not created, so DownloadDir is
    // offered. Mode 0 passes over the configured folder and, with no last folder, takes
    // DownloadDir, even when that is empty.
    const QString configured = Folder("configured");
    struct {
        // An int so that the failure message prints a number; a quint8 would be streamed as a
        // character.
        int mode;
        QString folder;
        QString last;
        QString downloadDir;
        QString offered;
    } cases[] = {
        { 1, configured, QString(), DownloadDir, configured },
        { 1, m_dir.path() + "/gone/", QString(), DownloadDir, DownloadDir },
        { 0, configured, QString(), DownloadDir, DownloadDir },
        { 0, QString(), QString(), QString(), QString() },
    };
    // The table copied DownloadDir when it was built, so overwriting the global here does not
    // alter later cases.
    for (const auto& c : cases) {
        m_config->DownloadFolderMode = static_cast<quint8>(c.mode);
        m_config->DownloadFolder = c.folder;
        m_config->LastDownloadFolder = c.last;
        DownloadDir = c.downloadDir;
        AnswerDialog(false);
        RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("x.bin", 1), nullptr);
        EXPECT_EQ(m_offered.folder, c.offered) << c.mode << " " << c.folder.toStdString();
    }
}

TEST_F(NewDownloadFlowTest, WithTheManagerClosedTheDownloadIsListedAtTheNextOpening)
{
    AnswerDialog(true);
    ASSERT_TRUE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("later.bin", m_body.size()), nullptr));
    // No window existed during the flow, so the row must come from what the queue kept.
    TFormDownload* manager = ShowDownloadManager(m_manager, *m_queue, *m_config, {}, nullptr);
    ASSERT_EQ(manager->RecordCount(), 1);
    EXPECT_EQ(manager->StringGrid1->item(0, 0)->text(), "later.bin");
    EXPECT_EQ(manager->Record(0).FileName, DownloadDir + "later.bin");
}

} // namespace

namespace {

TEST_F(NewDownloadFlowTest, ADownloadThatCannotStartSaysSoAndLeavesNoFile)
{
    // An address longer than the record holds: refused, told, and the empty file it had
    // taken is gone again.
    TDownloadInfo request = Request("long.bin", 10);
    request.Url += "?" + QString(1200, 'x');
    const QString folder = Folder("refused");
    AnswerDialog(true, folder);
    Answers().ExpectMessage(QStringLiteral("无法开始下载"), IDOK);
    EXPECT_FALSE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, request, nullptr));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // A folder that cannot be made: told as well.
    QFile blocker(m_dir.path() + "/blocker");
    // A plain file stands where the path needs a folder, so "inside" cannot be created below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AnswerDialog(true, m_dir.path() + "/blocker/inside/");
    Answers().ExpectMessage(QStringLiteral("无法在此位置保存文件"), IDOK);
    EXPECT_FALSE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("x.bin", 10), nullptr));
}

TEST_F(NewDownloadFlowTest, ASecondDownloadOfOneNameTakesTheNextFreeName)
{
    const QString folder = Folder("twice");
    QFile existing(folder + "report.bin");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    AnswerDialog(true, folder);
    ASSERT_TRUE(RunNewDownloadFlow(nullptr, *m_queue, *m_config, Request("report.bin", m_body.size()), nullptr));
    // A new QFileInfo for each poll, since one object may go on giving the size it read first.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(folder + "report (1).bin").size() == m_body.size(); }));
    QFile kept(folder + "report.bin");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
}

} // namespace
