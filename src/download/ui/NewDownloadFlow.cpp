#include "download/ui/NewDownloadFlow.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "download/DownloadFolder.h"
#include "download/DownloadQueue.h"
#include "download/ui/DownloadSave.h"
#include "download/ui/ManageDownload.h"
#include "storage/Config.h"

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

    const QString fullPath = dialog.FullPath();
    // Only the table: the folder offered next changes at the next start of the program.
    config.WriteValue(TConfig::KeyLastDownloadFolder, FolderOfPath(fullPath));
    // The queue refuses an address or path longer than its record holds; no row then.
    if (!queue.StartDownload(request.Url, fullPath, request.TotalSize)) {
        WriteLog(QStringLiteral("Download not started: ") + fullPath);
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
