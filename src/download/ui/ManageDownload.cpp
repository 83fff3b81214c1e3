#include "download/ui/ManageDownload.h"

#include "common/Files.h"
#include "common/Text.h"
#include "common/ui/MessageBox.h"
#include "download/DownloadFolder.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadDeleteConfirm.h"
#include "download/ui/DownloadGrid.h"
#include "download/ui/DownloadPictures.h"
#include "storage/Config.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor Silver(192, 192, 192);
const QColor BarBrush(0, 128, 0);
const QColor BarPen(48, 199, 108);
const QColor SelectedRow(204, 228, 247);

QString PlainFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The text cut from its end, one character at a time, until it fits; no ellipsis.
QString CutToWidth(QString text, int width, const QFontMetrics& metrics)
{
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > width) {
        text.chop(1);
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// A rectangle from (left, top) to (right, bottom), right and bottom excluded, filled with
// the brush and outlined with the pen, as the grid's canvas draws one.
void DrawBox(QPainter& painter, int left, int top, int right, int bottom, const QColor& brush, const QColor& pen)
{
    if (right <= left || bottom <= top)
        return;
    painter.fillRect(QRect(left, top, right - left, bottom - top), pen);
    if (right - left > 2 && bottom - top > 2)
        painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), brush);
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

void OpenWithDesktop(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

QString DownloadRowRightText(const TDownloadInfo& info)
{
    if (info.State == StatePaused)
        return FormatFileSize(info.TotalSize) + QStringLiteral(" - 0K/S");
    return info.SpeedText;
}

int ProgressBarEdge(int barLeft, int barRight, qint64 position, qint64 totalSize)
{
    // Without an announced size the proportion has no value: the bar stays empty.
    if (totalSize <= 0 || position <= 0)
        return barLeft;
    qint64 edge = static_cast<qint64>(static_cast<double>(barRight) * position / totalSize);
    if (edge < barLeft)
        edge = barLeft + edge;
    return static_cast<int>(qMin<qint64>(edge, barRight));
}

TFormDownload::TFormDownload(TDownloadQueue& queue, TConfig& config, CertificationLookup certification,
    QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_pictures(std::make_unique<TDownloadPictures>())
    , m_openPath(&OpenWithDesktop)
    , m_now(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("FormDownload"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("下载"));
    setFixedSize(644, 612);
    SetStores(queue, config, std::move(certification));

    StringGrid1 = new TDownloadGrid(this);
    QPalette palette = StringGrid1->palette();
    palette.setColor(QPalette::Highlight, SelectedRow);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    StringGrid1->setPalette(palette);
    StringGrid1->SetDrawCell([this](QPainter& painter, const QRect& cell, int row, bool selected) {
        StringGrid1DrawCell(painter, cell, row, selected);
    });
    connect(StringGrid1, &TDownloadGrid::MouseMoved, this, &TFormDownload::StringGrid1MouseMove);
    connect(StringGrid1, &TDownloadGrid::MouseReleased, this, &TFormDownload::StringGrid1MouseUp);
    connect(StringGrid1, &TDownloadGrid::DoubleClicked, this, &TFormDownload::StringGrid1DblClick);
    connect(StringGrid1, &TDownloadGrid::ContextMenuRequested, this, &TFormDownload::StringGrid1ContextPopup);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1);
    CreateMenu();
}

TFormDownload::~TFormDownload()
{
    if (m_queue) {
        m_queue->OnProgress = nullptr;
        m_queue->OnFinished = nullptr;
    }
}

void TFormDownload::SetStores(TDownloadQueue& queue, TConfig& config, CertificationLookup certification)
{
    m_queue = &queue;
    m_config = &config;
    m_certification = std::move(certification);
}

void TFormDownload::CreateMenu()
{
    bsSkinPopupMenu1 = new QMenu(this);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    auto add = [this](const char* name, const QString& caption, void (TFormDownload::*handler)()) {
        QAction* action = bsSkinPopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    NStartDownload = add("NStartDownload", QStringLiteral("开始下载"), &TFormDownload::NStartDownloadClick);
    NDeleteDownload = add("NDeleteDownload", QStringLiteral("删除任务"), &TFormDownload::NDeleteDownloadClick);
    bsSkinPopupMenu1->addSeparator();
    NReDownload = add("NReDownload", QStringLiteral("重新下载"), &TFormDownload::NReDownloadClick);
    NCopyDownloadUrl = add("NCopyDownloadUrl", QStringLiteral("复制下载地址"), &TFormDownload::NCopyDownloadUrlClick);
    bsSkinPopupMenu1->addSeparator();
    NOpenFile = add("NOpenFile", QStringLiteral("打开文件"), &TFormDownload::NOpenFileClick);
    NOpenDirectory = add("NOpenDirectory", QStringLiteral("打开所在目录"), &TFormDownload::NOpenDirectoryClick);
}

void TFormDownload::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormDownload::FormShow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_records.clear();
    m_rowMap.clear();
    for (const TDownloadInfo& info : m_queue->LoadDownloads())
        m_records.append(info);
    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects })
        list->clear();
    StringGrid1->setRowCount(qMax(1, m_records.size()));
    SetCellText(0, QString());
    for (int row = 0; row < m_records.size(); ++row) {
        m_rowMap.insert(Md5Hex(m_records[row].Url), row);
        SetCellText(row, PlainFileName(m_records[row].FileName));
    }
    StringGrid1->setCurrentCell(0, 0);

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
    return m_rowMap.value(Md5Hex(url), -1);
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
    if (!(StringGrid1->rowCount() == 1 && (!first || first->text().isEmpty()) && m_records.isEmpty())) {
        row = StringGrid1->rowCount();
        StringGrid1->insertRow(row);
    }
    m_records.append(info);
    m_rowMap.insert(Md5Hex(info.Url), m_records.size() - 1);
    SetCellText(row, PlainFileName(info.FileName));
    Repaint();
}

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
    Repaint();
    m_lastRefresh = now;
}

void TFormDownload::MarkFinished(const TDownloadInfo& info)
{
    const int row = RowOfUrl(info.Url);
    if (!IsRecordRow(row) || row >= StringGrid1->rowCount())
        return;
    m_records[row].State = StateFinished;
    Repaint();
}

void TFormDownload::ToggleTask(int row)
{
    if (!IsRecordRow(row))
        return;
    TDownloadInfo& record = m_records[row];
    if (record.State != StatePaused) {
        m_queue->StopDownload(record.Url);
        record.State = StatePaused;
    } else {
        m_queue->StartDownload(record.Url, record.FileName, 0);
        record.State = StateDownloading;
    }
    Repaint();
}

void TFormDownload::DeleteTask(int row)
{
    if (!IsRecordRow(row))
        return;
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
    const TDownloadInfo record = m_records[row];
    if (record.State == StateDownloading)
        m_queue->StopDownload(record.Url);
    m_queue->DeleteDownload(record.Url);
    if (deleteFile && QFileInfo::exists(record.FileName))
        QFile::remove(record.FileName);

    m_rowMap.remove(Md5Hex(record.Url));
    for (auto it = m_rowMap.begin(); it != m_rowMap.end(); ++it) {
        if (it.value() > row)
            --it.value();
    }
    m_records.removeAt(row);
    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects }) {
        if (row < list->size())
            list->removeAt(row);
    }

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

void TFormDownload::StringGrid1DrawCell(QPainter& painter, const QRect& cell, int row, bool selected)
{
    if (!IsRecordRow(row))
        return;
    const TDownloadInfo& record = m_records[row];
    const QTableWidgetItem* item = StringGrid1->item(row, 0);
    const QString cellText = item ? item->text() : QString();
    const int L = cell.left();
    const int T = cell.top();
    const int W = StringGrid1->width();
    const int H = TDownloadGrid::RowHeight;
    painter.setFont(StringGrid1->font());
    const QFontMetrics metrics = painter.fontMetrics();
    const int textHeight = metrics.height();
    const int deleteHeight = m_pictures->Picture(TDownloadPictures::Delete).height();

    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects }) {
        if (list->size() <= row)
            list->resize(row + 1);
    }

    const int certification = m_certification ? m_certification(record.Url) : 2;

    painter.fillRect(cell, selected ? StringGrid1->palette().color(QPalette::Highlight)
                                    : StringGrid1->palette().color(QPalette::Base));
    painter.setPen(StringGrid1->palette().color(QPalette::Text));

    const int dot = cellText.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? cellText.mid(dot) : QString();
    painter.drawPixmap(L + 2, T + 3, m_pictures->Picture(FileTypeIconIndex(extension)));

    if (record.State == StatePaused || record.State == StateDownloading) {
        DrawTextAt(painter, L + 40, T + 5, CutToWidth(cellText, 380, metrics));
        const int barLeft = L + 40;
        const int barTop = T + 5 + textHeight + 8;
        const int barRight = W - 90;
        const QString right = DownloadRowRightText(record);
        DrawTextAt(painter, W - 90 - metrics.horizontalAdvance(right), T + 5, right);
        DrawBox(painter, barLeft, barTop, barRight, barTop + 3, Silver, Silver);
        DrawBox(painter, barLeft, barTop, ProgressBarEdge(barLeft, barRight, record.Position, record.TotalSize),
            barTop + 3, BarBrush, BarPen);
        const int buttonY = T + (H - deleteHeight) / 2;
        painter.drawPixmap(W - 75, buttonY,
            m_pictures->Picture(record.State == StatePaused ? TDownloadPictures::Continue : TDownloadPictures::Pause));
        m_toggleRects[row] = QRect(W - 75, buttonY, 20, 20);
        m_openFileRects[row] = QRect();
        m_openFolderRects[row] = QRect();
    } else {
        DrawTextAt(painter, L + 40, T + 5, CutToWidth(cellText, 420, metrics));
        const QString size = FormatFileSize(record.TotalSize);
        const int sizeY = T + textHeight + 9;
        DrawTextAt(painter, L + 40, sizeY, size);
        const int badgeX = L + 40 + metrics.horizontalAdvance(size) + 6;
        if (certification == 0)
            painter.drawPixmap(badgeX, sizeY, m_pictures->Picture(TDownloadPictures::Safe));
        else if (certification == 1)
            painter.drawPixmap(badgeX, sizeY, m_pictures->Picture(TDownloadPictures::UnSafe));

        const int y = T + (H - textHeight) / 2;
        const QPixmap& file = m_pictures->Picture(TDownloadPictures::File);
        painter.drawPixmap(470, y, file);
        DrawTextAt(painter, 470 + file.width() + 2, y + 2, QStringLiteral("打开"));
        m_openFileRects[row] = QRect(QPoint(470, y), QPoint(509, y + 19));
        const QPixmap& folder = m_pictures->Picture(TDownloadPictures::Path);
        painter.drawPixmap(520, y, folder);
        DrawTextAt(painter, 520 + folder.width() + 2, y + 1, QStringLiteral("文件夹"));
        m_openFolderRects[row] = QRect(QPoint(520, y), QPoint(579, y + 19));
        m_toggleRects[row] = QRect();
    }

    const int deleteY = T + (H - deleteHeight) / 2;
    painter.drawPixmap(W - 50, deleteY, m_pictures->Picture(TDownloadPictures::Delete));
    m_deleteRects[row] = QRect(W - 50, deleteY, 20, 20);
}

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

void TFormDownload::StringGrid1DblClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        OpenFile(row);
}

void TFormDownload::OpenFile(int row)
{
    m_openPath(m_records[row].FileName);
}

void TFormDownload::OpenFolder(int row)
{
    m_openPath(FolderOfPath(m_records[row].FileName));
}

int TFormDownload::CurrentRecordRow() const
{
    const int row = StringGrid1->currentRow();
    return IsRecordRow(row) ? row : -1;
}

void TFormDownload::StringGrid1ContextPopup(const QPoint& globalPos)
{
    bsSkinPopupMenu1Popup();
    bsSkinPopupMenu1->exec(globalPos);
}

void TFormDownload::bsSkinPopupMenu1Popup()
{
    const int row = CurrentRecordRow();
    const QList<QAction*> commands { NStartDownload, NDeleteDownload, NReDownload, NCopyDownloadUrl, NOpenFile,
        NOpenDirectory };
    if (row < 0) {
        for (QAction* action : commands)
            action->setEnabled(false);
        return;
    }
    const int state = m_records[row].State;
    NStartDownload->setText(state == StateDownloading ? QStringLiteral("暂停下载") : QStringLiteral("开始下载"));
    NStartDownload->setEnabled(state != StateFinished);
    NDeleteDownload->setEnabled(true);
    NCopyDownloadUrl->setEnabled(true);
    NOpenDirectory->setEnabled(true);
    NReDownload->setEnabled(state == StateFinished);
    NOpenFile->setEnabled(state == StateFinished);
}

void TFormDownload::NStartDownloadClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        ToggleTask(row);
}

void TFormDownload::NDeleteDownloadClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        DeleteTask(row);
}

void TFormDownload::NReDownloadClick()
{
    const int row = CurrentRecordRow();
    if (row < 0 || m_records[row].State == StatePaused)
        return;
    if (ShowMessageBox(QStringLiteral("重新下载将清除已下载的文件，确定要重新下载吗？"), 36, this) != IDYES)
        return;
    if (!IsRecordRow(row))
        return;
    TDownloadInfo& record = m_records[row];
    if (QFileInfo::exists(record.FileName))
        QFile::remove(record.FileName);
    m_queue->StartDownload(record.Url, record.FileName, 0);
    record.State = StateDownloading;
    record.Position = 0;
    Repaint();
}

void TFormDownload::NCopyDownloadUrlClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        QApplication::clipboard()->setText(m_records[row].Url);
}

void TFormDownload::NOpenFileClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        OpenFile(row);
}

void TFormDownload::NOpenDirectoryClick()
{
    const int row = CurrentRecordRow();
    if (row >= 0)
        OpenFolder(row);
}

TFormDownload* ShowDownloadManager(QPointer<TFormDownload>& window, TDownloadQueue& queue, TConfig& config,
    CertificationLookup certification, QWidget* parent)
{
    if (!window)
        window = new TFormDownload(queue, config, certification, parent);
    else
        window->SetStores(queue, config, std::move(certification));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
