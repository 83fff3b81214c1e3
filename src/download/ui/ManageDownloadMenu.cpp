/*
 * Builds the download list's context menu and carries out its commands on the current row.
 * CreateMenu must run first, because the other methods use the actions it stores. Before the menu
 * opens, bsSkinPopupMenu1Popup sets texts and enabled states from the current record. Each handler
 * then asks for the current row again instead of relying on what the menu saw, and does nothing
 * when there is none.
 */
#include "download/ui/ManageDownload.h"

#include "common/ui/MessageBox.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

void TFormDownload::CreateMenu()
{
    // The form is the menu's parent and deletes it; the actions belong to the menu in turn.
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

void TFormDownload::StringGrid1ContextPopup(const QPoint& globalPos)
{
    // The states are refreshed first, as exec returns only once the menu has closed.
    bsSkinPopupMenu1Popup();
    bsSkinPopupMenu1->exec(globalPos);
}

void TFormDownload::bsSkinPopupMenu1Popup()
{
    const int row = CurrentRecordRow();
    const QList<QAction*> commands { NStartDownload, NDeleteDownload, NReDownload, NCopyDownloadUrl, NOpenFile,
        NOpenDirectory };
    // Without a current record there is no state to read, so every command is disabled before
    // m_records is indexed.
    if (row < 0) {
        for (QAction* action : commands)
            action->setEnabled(false);
        return;
    }
    const int state = m_records[row].State;
    // One action both starts and pauses. Its handler calls ToggleTask in either case, so only the
    // caption has to follow the state.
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
    // The list may have changed while the question was open, so the row is checked again. The
    // reference to the record is taken only afterwards for the same reason: it would dangle if the
    // list had been reallocated.
    if (!IsRecordRow(row))
        return;
    TDownloadInfo& record = m_records[row];
    if (QFileInfo::exists(record.FileName))
        QFile::remove(record.FileName);
    m_queue->StartDownload(record.Url, record.FileName, 0);
    record.State = StateDownloading;
    // With position 0 the row is drawn with an empty bar at the repaint below, rather than with
    // the progress of the earlier download.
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
