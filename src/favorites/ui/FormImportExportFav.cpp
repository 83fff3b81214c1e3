/*
 * Exports the favorites to an HTML file and imports them from one, in a single non-modal window
 * that is reused while it exists. An export runs directly in the click handler, an import on a
 * worker thread started by StartImport. The worker reports through queued calls to ImportProgress
 * and ImportFinished, so widgets are touched on the window's own thread. A non-null m_worker marks
 * a running import; either ImportFinished or StopWorker ends it and clears the pointer. The main
 * window hears of results through posted messages.
 */
#include "favorites/ui/FormImportExportFav.h"

#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Questions.h"
#include "favorites/Bookmarks.h"
#include "favorites/Favorites.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// Turns null by itself when the window is deleted, so the next Open creates a new one.
QPointer<TFormImportExportFav> g_importExportWindow;

const char* const kFilter = "*.htm;*.html (*.htm *.html)";

} // namespace

// Shared by the window and the worker through a shared_ptr, so neither depends on the other to
// keep it alive. Both fields are atomic because the two threads use them without a lock.
struct TFormImportExportFav::Job {
    std::atomic<bool> cancel { false };
    std::atomic<int> added { 0 };
};

// An idle window takes over the new store, main window and parent. While an import runs, only the
// main window is replaced and the store and parent stay as they are.
TFormImportExportFav* TFormImportExportFav::Open(TFavorites& store, QObject* mainWindow, QWidget* parent)
{
    if (g_importExportWindow && !g_importExportWindow->IsImporting()) {
        g_importExportWindow->m_store = &store;
        g_importExportWindow->m_mainWindow = mainWindow;
        // Opened again from the modal organiser, it must be that window's child to be usable.
        if (g_importExportWindow->parentWidget() != parent) {
            g_importExportWindow->hide();
            // Passing the flags keeps it a separate dialog window. Changing the parent also hides
            // a widget, so the show() below is needed on this path too.
            g_importExportWindow->setParent(parent, g_importExportWindow->windowFlags());
        }
    } else if (g_importExportWindow) {
        g_importExportWindow->m_mainWindow = mainWindow;
    } else {
        g_importExportWindow = new TFormImportExportFav(store, mainWindow, parent);
    }
    g_importExportWindow->show();
    g_importExportWindow->raise();
    g_importExportWindow->activateWindow();
    return g_importExportWindow;
}

void TFormImportExportFav::SetProgressDelay(int ms)
{
    m_progressDelay->setInterval(ms);
}

TFormImportExportFav* TFormImportExportFav::Instance()
{
    return g_importExportWindow;
}

TFormImportExportFav::TFormImportExportFav(TFavorites& store, QObject* mainWindow, QWidget* parent)
    : QDialog(parent)
    , m_store(&store)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("FormImportExportFav"));
    setWindowTitle(QStringLiteral("导入/导出收藏夹"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing deletes the window, and the destructor then calls StopWorker once more, which finds
    // nothing left to stop.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(299, 180);

    LinkLabelManage = new QPushButton(QStringLiteral("整理收藏夹"), this);
    LinkLabelManage->setObjectName(QStringLiteral("LinkLabelManage"));
    LinkLabelManage->setAccessibleName(LinkLabelManage->text());
    LinkLabelManage->setFlat(true);
    LinkLabelManage->setCursor(Qt::PointingHandCursor);
    LinkLabelManage->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; }"));
    LinkLabelManage->setGeometry(24, 16, 80, 22);
    LinkLabelManage->setAutoDefault(false);

    bsSkinButtonExport = new QPushButton(QStringLiteral("导出至HTML文件"), this);
    bsSkinButtonExport->setObjectName(QStringLiteral("bsSkinButtonExport"));
    bsSkinButtonExport->setAccessibleName(bsSkinButtonExport->text());
    bsSkinButtonExport->setGeometry(64, 50, 171, 30);
    bsSkinButtonExport->setAutoDefault(false);

    bsSkinButtonImport = new QPushButton(QStringLiteral("从HTML文件导入"), this);
    bsSkinButtonImport->setObjectName(QStringLiteral("bsSkinButtonImport"));
    bsSkinButtonImport->setAccessibleName(bsSkinButtonImport->text());
    bsSkinButtonImport->setGeometry(64, 92, 171, 30);
    bsSkinButtonImport->setAutoDefault(false);

    LabelProgress = new QLabel(QStringLiteral("正在导入收藏夹..."), this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setTextFormat(Qt::PlainText);
    LabelProgress->setGeometry(24, 130, 251, 18);
    LabelProgress->hide();
    ProgressBarImport = new QProgressBar(this);
    ProgressBarImport->setObjectName(QStringLiteral("ProgressBarImport"));
    ProgressBarImport->setAccessibleName(LabelProgress->text());
    ProgressBarImport->setGeometry(24, 150, 251, 18);
    ProgressBarImport->setFormat(QStringLiteral("%v / %m"));
    ProgressBarImport->hide();

    // An import that ends before this delay stops the timer, so the label and bar don't flash up
    // for a short file.
    m_progressDelay = new QTimer(this);
    m_progressDelay->setSingleShot(true);
    m_progressDelay->setInterval(kProgressDelayMs);
    connect(m_progressDelay, &QTimer::timeout, this, [this] {
        LabelProgress->show();
        ProgressBarImport->show();
    });

    connect(LinkLabelManage, &QPushButton::clicked, this, &TFormImportExportFav::LinkLabelManageClick);
    connect(bsSkinButtonExport, &QPushButton::clicked, this, &TFormImportExportFav::bsSkinButtonExportClick);
    connect(bsSkinButtonImport, &QPushButton::clicked, this, &TFormImportExportFav::bsSkinButtonImportClick);
}

TFormImportExportFav::~TFormImportExportFav()
{
    StopWorker();
}

// The event must be on the heap, since postEvent takes ownership. It is handled later from the
// event loop, so callers can post and then close the window.
void TFormImportExportFav::Post(int message)
{
    if (m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new MessageEvent(static_cast<MessageId>(message)));
}

void TFormImportExportFav::LinkLabelManageClick()
{
    Post(WM_MANAGE_FAVORITES);
    close();
}

void TFormImportExportFav::bsSkinButtonExportClick()
{
    // The desktop's dialog asks before replacing a file.
    const QString path = AskSaveFileName(this, QStringLiteral("导出至HTML文件"), QDir::homePath() + "/bookmarks.html",
                                         QString::fromLatin1(kFilter), QStringLiteral("html"));
    if (path.isEmpty())
        return;
    // Runs on the calling thread, so the window doesn't respond until the file is written. After a
    // failure it stays open.
    if (m_store->ExportBookmarks(path)) {
        ShowMessageBox(QStringLiteral("收藏夹导出成功！"), MB_ICONINFORMATION, this);
        close();
    } else {
        ShowMessageBox(QStringLiteral("收藏夹导出失败！"), MB_ICONWARNING, this);
    }
}

void TFormImportExportFav::bsSkinButtonImportClick()
{
    if (m_worker)
        return;
    const QString path = AskOpenFileName(this, QStringLiteral("从HTML文件导入"), QDir::homePath(), QString::fromLatin1(kFilter));
    if (path.isEmpty())
        return;
    StartImport(path);
}

void TFormImportExportFav::StartImport(const QString& path)
{
    bsSkinButtonExport->setEnabled(false);
    bsSkinButtonImport->setEnabled(false);
    LinkLabelManage->setEnabled(false);
    ProgressBarImport->setRange(0, 0); // reading and parsing: no count yet
    m_progressDelay->start();

    m_job = std::make_shared<Job>();
    // The worker gets its own copies of the job, store and path, so it doesn't read members that
    // this thread may change meanwhile.
    std::shared_ptr<Job> job = m_job;
    TFavorites* store = m_store;
    // The worker reports through queued calls on this window; the window waits for the
    // worker before it goes away, so they never reach a deleted window.
    m_worker = QThread::create([this, job, store, path] {
        TBookmarkDocument document;
        bool ok = LoadBookmarkFile(path, &document);
        // A file that can't be loaded leaves ok false and nothing added. The cancel test covers a
        // window closed during parsing.
        if (ok && !job->cancel) {
            int added = 0;
            ok = store->ImportBookmarks(
                document,
                [this, job, &added](int done, int total) {
                    // The running count is published at each report. The return value turns false
                    // once the window asks to stop.
                    job->added = added;
                    QMetaObject::invokeMethod(this, [this, done, total] { ImportProgress(done, total); }, Qt::QueuedConnection);
                    return !job->cancel;
                },
                &added);
            // Also picks up what was added after the last report.
            job->added = added;
        }
        const int added = job->added;
        QMetaObject::invokeMethod(this, [this, ok, added] { ImportFinished(ok, added); }, Qt::QueuedConnection);
    });
    m_worker->setObjectName(QStringLiteral("BookmarkImport"));
    m_worker->start();
}

void TFormImportExportFav::ImportProgress(int done, int total)
{
    // A report still queued when the import was stopped is dropped here.
    if (!m_worker)
        return;
    // Replaces the busy display with a real count: done = 50 and total = 200 read "50 / 200".
    ProgressBarImport->setRange(0, total);
    ProgressBarImport->setValue(done);
}

void TFormImportExportFav::ImportFinished(bool ok, int added)
{
    if (!m_worker)
        return; // stopped by closing the window; StopWorker has reported
    // This call was queued from inside the thread, which may not have ended yet, and a QThread
    // must not be deleted while it runs.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_job.reset();
    // Otherwise a delay still pending would show the label and bar after the import is over.
    m_progressDelay->stop();
    LabelProgress->hide();
    ProgressBarImport->hide();
    bsSkinButtonExport->setEnabled(true);
    bsSkinButtonImport->setEnabled(true);
    LinkLabelManage->setEnabled(true);
    // A failed import keeps the rows it stored; the bar shows them too.
    if (ok || added > 0)
        Post(WM_REFRESH_FAVORITES);
    if (ok) {
        ShowMessageBox(QStringLiteral("收藏夹导入成功！"), MB_ICONINFORMATION, this);
        // With m_worker already null, closing doesn't post the refresh a second time.
        close();
    } else {
        ShowMessageBox(QStringLiteral("收藏夹导入失败！"), MB_ICONWARNING, this);
    }
}

// Blocks the window's thread until the worker has noticed the cancel flag and ended. Repeated
// calls do nothing, so closeEvent and the destructor can both use it.
void TFormImportExportFav::StopWorker()
{
    if (!m_worker)
        return;
    // Set before the wait, which would otherwise last for the whole import.
    m_job->cancel = true;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Read after the wait, when the count is final. Closing during parsing leaves it at 0 and
    // posts nothing.
    if (m_job->added > 0)
        Post(WM_REFRESH_FAVORITES);
    m_job.reset();
}

void TFormImportExportFav::closeEvent(QCloseEvent* event)
{
    // Closing stops an import at its next batch; what it stored stays. QDialog's own
    // handler would go through reject() and back here.
    StopWorker();
    event->accept();
}

// Escape arrives here. Going through close() makes it run closeEvent, so it stops a running import
// just as the title bar's button does.
void TFormImportExportFav::reject()
{
    close();
}
