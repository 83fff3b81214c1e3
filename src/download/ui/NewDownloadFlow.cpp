#include "download/ui/NewDownloadFlow.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "download/DownloadFolder.h"
#include "common/ui/MessageBox.h"
#include "download/DownloadQueue.h"
#include "download/NewFile.h"
#include "download/ui/DownloadSave.h"
#include "download/ui/ManageDownload.h"
#include "storage/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

bool RunNewDownloadFlow(QWidget* parent, TDownloadQueue& queue, TConfig& config, const TDownloadInfo& request,
    TFormDownload* openManager)
{
    TFormDownloadSave dialog(parent);
    dialog.bsSkinEditUrl->setText(request.Url);
    dialog.bsSkinEditFileName->setText(request.FileName);
    dialog.bsSkinLabelFileSize->setText(FormatFileSize(request.TotalSize));
    dialog.bsSkinEditSavePath->setText(OfferedDownloadFolder(config, DownloadDir));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    const QString chosenPath = dialog.FullPath();
    // Only the table: the folder offered next changes at the next start of the program.
    config.WriteValue(TConfig::KeyLastDownloadFolder, FolderOfPath(chosenPath));
    // A file of that name stays as it is: the download takes the next free name.
    const QFileInfo chosen(chosenPath);
    const QString fullPath = chosen.fileName().isEmpty() || !QDir().mkpath(chosen.absolutePath())
        ? QString()
        : CreateFreeFile(chosenPath);
    if (fullPath.isEmpty()) {
        WriteLog(QStringLiteral("Download file cannot be created: ") + chosenPath);
        ShowMessageBox(QStringLiteral("无法在此位置保存文件：\n%1").arg(chosenPath), MB_ICONWARNING, parent);
        return false;
    }
    // The queue refuses an address or path longer than its record holds; no row then.
    if (!queue.StartDownload(request.Url, fullPath, request.TotalSize)) {
        WriteLog(QStringLiteral("Download not started: ") + fullPath);
        QFile::remove(fullPath);
        ShowMessageBox(QStringLiteral("无法开始下载：下载地址或保存路径太长。"), MB_ICONWARNING, parent);
        return false;
    }
    if (openManager) {
        TDownloadInfo record;
        record.FileName = fullPath;
        record.Url = request.Url;
        record.Position = 0;
        record.TotalSize = request.TotalSize;
        record.State = StateDownloading;
        openManager->AddRow(record);
    }
    return true;
}
