#pragma once

#include "download/DownloadInfo.h"

class QWidget;
class TConfig;
class TDownloadQueue;
class TFormDownload;

// The main window's answer to WM_NEW_DOWNLOAD: asks for the file name and folder, and on
// OK records the folder as the last one, starts the download and lists it in the manager
// when that is open. True when a download was started.
bool RunNewDownloadFlow(QWidget* parent, TDownloadQueue& queue, TConfig& config, const TDownloadInfo& request,
    TFormDownload* openManager);
