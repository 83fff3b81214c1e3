/*
 * Shows the download records as grid rows and keeps them in step with the queue. One row number is
 * the index into the records, the grid and the four lists of hit rectangles, and m_rowMap leads
 * from a URL's key to it, so adding or deleting must keep them all aligned. Showing the window
 * loads the records and hooks the queue's callbacks, which change a record and ask for a repaint;
 * clicks are matched against the rectangles and lead back to the queue. An empty list still has
 * one blank grid row, so a row must pass IsRecordRow() before its record is read.
 */
#include "download/ui/ManageDownload.h"

#include "common/Text.h"
#include "download/DownloadFolder.h"
#include "download/DownloadKey.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadDeleteConfirm.h"
#include "download/ui/DownloadGrid.h"
#include "download/ui/DownloadPictures.h"
#include "storage/Config.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor SelectedRow(204, 228, 247);

// Without a slash lastIndexOf() gives -1, and mid(0) returns the whole text. For "a/b.zip" the
// slash is at 1 and mid(2) gives "b.zip".
QString PlainFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void OpenWithDesktop(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

TFormDownload::TFormDownload(TDownloadQueue& queue, TConfig& config, CertificationLookup certification,
    QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_pictures(std::make_unique<TDownloadPictures>())
    , m_openPath(&OpenWithDesktop)
    , m_now(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("FormDownload"));
    // Closing deletes the object, so the window must be created with new; pointers to it have to
    // notice, as the QPointer in ShowDownloadManager() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("下载"));
    setFixedSize(644, 612);
    SetStores(queue, config, std::move(certification));

    StringGrid1 = new TDownloadGrid(this);
    QPalette palette = StringGrid1->palette();
    palette.setColor(QPalette::Highlight, SelectedRow);
    // The highlight is pale, so selected rows keep the normal text colour.
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    StringGrid1->setPalette(palette);
    StringGrid1->SetDrawCell([this](QPainter& painter, const QRect& cell, int row, bool selected) {
        StringGrid1DrawCell(painter, cell, row, selected);
    });
    connect(StringGrid1, &TDownloadGrid::MouseMoved, this, &TFormDownload::StringGrid1MouseMove);
    connect(StringGrid1, &TDownloadGrid::MouseReleased, this, &TFormDownload::StringGrid1MouseUp);
    connect(StringGrid1, &TDownloadGrid::DoubleClicked, this, &TFormDownload::StringGrid1DblClick);
    connect(StringGrid1, &TDownloadGrid::ContextMenuRequested, this, &TFormDownload::StringGrid1ContextPopup);
    connect(StringGrid1, &TDownloadGrid::OpenRequested, this, &TFormDownload::StringGrid1DblClick);
    connect(StringGrid1, &TDownloadGrid::ToggleRequested, this, [this] {
        // As the menu: a finished download has nothing to start or pause.
        const int row = CurrentRecordRow();
        // ToggleTask() takes every state but paused as running, and would turn a finished record
        // into a paused one.
        if (row >= 0 && m_records[row].State != StateFinished)
            ToggleTask(row);
    });
    connect(StringGrid1, &TDownloadGrid::DeleteRequested, this, &TFormDownload::NDeleteDownloadClick);
    StringGrid1->setAccessibleName(windowTitle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    CreateMenu();
}

// The callbacks capture this window, and the queue would call into a destroyed object if they
// stayed. The queue must therefore still exist when the window goes.
TFormDownload::~TFormDownload()
{
    if (m_queue) {
        m_queue->OnProgress = nullptr;
        m_queue->OnFinished = nullptr;
    }
}

// Queue and config are kept as plain pointers, not owned: both must outlive their use here.
void TFormDownload::SetStores(TDownloadQueue& queue, TConfig& config, CertificationLookup certification)
{
    m_queue = &queue;
    m_config = &config;
    m_certification = std::move(certification);
}

void TFormDownload::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Rebuilds everything from the queue at each show, so nothing from an earlier one remains.
void TFormDownload::FormShow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_records.clear();
    m_rowMap.clear();
    for (const TDownloadInfo& info : m_queue->LoadDownloads())
        m_records.append(info);
    // The old rectangles belong to the old rows. Until new ones are drawn, the size check in
    // HitRow() finds no hit.
    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects })
        list->clear();
    // Never below one row: the blank row is what AddRow() looks for when the list is empty.
    StringGrid1->setRowCount(qMax(1, m_records.size()));
    SetCellText(0, QString());
    for (int row = 0; row < m_records.size(); ++row) {
        m_rowMap.insert(DownloadKey(m_records[row].Url), row);
        SetCellText(row, PlainFileName(m_records[row].FileName));
    }
    StringGrid1->setCurrentCell(0, 0);

    // Hooked last, when records and row map are complete and an update can find its row.
    m_queue->OnProgress = [this](const TDownloadInfo& info) { UpdateProgress(info); };
    m_queue->OnFinished = [this](const TDownloadInfo& info) { MarkFinished(info); };
}

void TFormDownload::SetCellText(int row, const QString& fileName)
{
    QTableWidgetItem* item = StringGrid1->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, 0, item);
    }
    item->setText(fileName);
}

int TFormDownload::RowOfUrl(const QString& url) const
{
    return m_rowMap.value(DownloadKey(url), -1);
}

void TFormDownload::AddRow(const TDownloadInfo& info)
{
    // The same URL twice would leave the row map pointing at one of two rows.
    const int existing = RowOfUrl(info.Url);
    if (IsRecordRow(existing)) {
        m_records[existing] = info;
        SetCellText(existing, PlainFileName(info.FileName));
        Repaint();
        return;
    }
    int row = 0;
    const QTableWidgetItem* first = StringGrid1->item(0, 0);
    // The blank row of an empty list is filled rather than kept above the first record. Otherwise
    // the row goes to the end: with 3 records it is row 3, the index that append() gives the
    // record too.
    if (!(StringGrid1->rowCount() == 1 && (!first || first->text().isEmpty()) && m_records.isEmpty())) {
        row = StringGrid1->rowCount();
        StringGrid1->insertRow(row);
    }
    m_records.append(info);
    m_rowMap.insert(DownloadKey(info.Url), m_records.size() - 1);
    SetCellText(row, PlainFileName(info.FileName));
    Repaint();
}

// Lets through at most one refresh a second, with one clock for all rows: after a refresh at 0 ms,
// an update at 400 ms is dropped and one at 1000 ms is taken. The time is noted only at the end,
// so an update for an unknown URL doesn't use up the interval.
void TFormDownload::UpdateProgress(const TDownloadInfo& info)
{
    const QDateTime now = m_now();
    if (m_lastRefresh.isValid() && m_lastRefresh.msecsTo(now) < 1000)
        return;
    const int row = RowOfUrl(info.Url);
    if (!IsRecordRow(row) || row >= StringGrid1->rowCount())
        return;
    TDownloadInfo& record = m_records[row];
    record.Position = info.Position;
    record.SpeedText = info.SpeedText;
    record.State = StateDownloading;
    record.Failed = false;
    Repaint();
    m_lastRefresh = now;
}

// Not throttled like UpdateProgress(): a result dropped here would not be reported by a later
// update.
void TFormDownload::MarkFinished(const TDownloadInfo& info)
{
    const int row = RowOfUrl(info.Url);
    if (!IsRecordRow(row) || row >= StringGrid1->rowCount())
        return;
    TDownloadInfo& record = m_records[row];
    if (info.Failed) {
        // The worker gave up: the row is paused where its last progress left it.
        record.State = StatePaused;
        record.Failed = true;
        record.Position = info.Position;
        record.SpeedText.clear();
        Repaint();
        return;
    }
    record.State = StateFinished;
    record.Failed = false;
    // A size nobody announced is known now: the worker reports what the file holds.
    if (record.TotalSize <= 0)
        record.TotalSize = info.TotalSize > 0 ? info.TotalSize : QFileInfo(record.FileName).size();
    Repaint();
}

void TFormDownload::ToggleTask(int row)
{
    if (!IsRecordRow(row))
        return;
    TDownloadInfo& record = m_records[row];
    // Pausing is marked at once, without waiting for the queue; starting is marked only when the
    // queue agrees, so a refused row stays paused.
    if (record.State != StatePaused) {
        m_queue->StopDownload(record.Url);
        record.State = StatePaused;
    } else {
        // Refused while another browser process runs the download.
        if (m_queue->StartDownload(record.Url, record.FileName, 0)) {
            record.State = StateDownloading;
            record.Failed = false;
        }
    }
    Repaint();
}

void TFormDownload::DeleteTask(int row)
{
    if (!IsRecordRow(row))
        return;
    // Stays false when the confirmation is switched off: the task goes, the file remains.
    bool deleteFile = false;
    if (m_config->ConfirmDownloadDelete) {
        TFormDownloadDeleteConfirm confirm(this);
        if (confirm.exec() != QDialog::Accepted)
            return;
        deleteFile = confirm.DeleteFile();
    }
    // The dialog ran an event loop: the row may have gone meanwhile.
    if (!IsRecordRow(row))
        return;
    // A copy, not a reference: URL and file name stay usable whatever happens to m_records during
    // the calls below.
    const TDownloadInfo record = m_records[row];
    // A running download is stopped before its record and then its file are removed.
    if (record.State == StateDownloading)
        m_queue->StopDownload(record.Url);
    m_queue->DeleteDownload(record.Url);
    if (deleteFile && QFileInfo::exists(record.FileName))
        QFile::remove(record.FileName);

    m_rowMap.remove(DownloadKey(record.Url));
    // The rows below move up by one. Deleting row 1 of 0 to 3 turns 2 and 3 into 1 and 2, while 0
    // stays.
    for (auto it = m_rowMap.begin(); it != m_rowMap.end(); ++it) {
        if (it.value() > row)
            --it.value();
    }
    m_records.removeAt(row);
    // A list may be shorter than the records, hence the size check. Removing the entry keeps the
    // later ones at their rows' new numbers.
    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects }) {
        if (row < list->size())
            list->removeAt(row);
    }

    // The last grid row is blanked, not removed, and becomes the empty list's placeholder.
    if (StringGrid1->rowCount() == 1)
        SetCellText(0, QString());
    else
        StringGrid1->removeRow(row);
    Repaint();
}

void TFormDownload::Repaint()
{
    StringGrid1->viewport()->update();
}

// Searches only the rows in view, since a row that was scrolled away may still hold an old
// rectangle under the same point. With no records, last is -1 and nothing is searched. A list's
// position in the array is the number handed back, and StringGrid1MouseUp() switches on it, so the
// two orders must agree.
int TFormDownload::HitRow(const QPoint& pos, int* list) const
{
    const QVector<QRect>* lists[] = { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects };
    const int first = StringGrid1->FirstVisibleRow();
    const int last = qMin(StringGrid1->LastVisibleRow(), m_records.size() - 1);
    for (int i = 0; i < 4; ++i) {
        for (int row = first; row <= last; ++row) {
            if (row < lists[i]->size() && (*lists[i])[row].contains(pos)) {
                if (list)
                    *list = i;
                return row;
            }
        }
    }
    return -1;
}

void TFormDownload::StringGrid1MouseMove(const QPoint& pos)
{
    StringGrid1->viewport()->setCursor(HitRow(pos, nullptr) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormDownload::StringGrid1MouseUp(const QPoint& pos)
{
    int list = -1;
    const int row = HitRow(pos, &list);
    switch (row < 0 ? -1 : list) {
    case 0: OpenFile(row); break;
    case 1: OpenFolder(row); break;
    case 2: ToggleTask(row); break;
    case 3: DeleteTask(row); break;
    default: break;
    }
}

// Serves the Enter key as well as the double click.
void TFormDownload::StringGrid1DblClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        OpenFile(row);
}

// Doesn't check the row: HitRow() and CurrentRecordRow() give out record rows or -1, and the
// caller must rule out the -1.
void TFormDownload::OpenFile(int row)
{
    m_openPath(m_records[row].FileName);
}

void TFormDownload::OpenFolder(int row)
{
    m_openPath(FolderOfPath(m_records[row].FileName));
}

// The blank row of an empty list can be current too, and it counts as no row here.
int TFormDownload::CurrentRecordRow() const
{
    const int row = StringGrid1->currentRow();
    return IsRecordRow(row) ? row : -1;
}

TFormDownload* ShowDownloadManager(QPointer<TFormDownload>& window, TDownloadQueue& queue, TConfig& config,
    CertificationLookup certification, QWidget* parent)
{
    // The stores must be in place before show(), because FormShow() loads the records from the
    // queue.
    if (!window)
        window = new TFormDownload(queue, config, certification, parent);
    else
        window->SetStores(queue, config, std::move(certification));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
