#pragma once

#include "history/ClearTraces.h"

#include <QList>

class TConfig;
class TDownloadQueue;
class TEngineStores;
class THistory;
class TPageLog;

// What "退出浏览器时全部清理勾选痕迹" clears when the browser closes: the items the clear-traces
// window ticks when it opens (the ticks themselves are not kept), that is history and the
// address bar's list, download records not in progress, the engines' caches, visited links
// and the cached site icons. Cookies stay, as that window advises.
TClearItems ExitClearItems();

// Clears ExitClearItems when config.ClearOnExit is on; nothing otherwise. To be called on the
// interface thread during the close request, once the closing flag is set (no page records
// history any more) and BEFORE the open pages are saved to the page log and running
// downloads are set back to paused: the save then writes this run's pages afresh for the next
// start's restore offer, and interrupted downloads, still marked running, keep their rows.
// Returns within about budgetMs: a clear still running then stops before its next file.
// True when everything was cleared.
bool ClearTracesOnExit(THistory& history, TPageLog& pageLog, TDownloadQueue* downloads, const TConfig& config,
                       const QList<TEngineStores*>& engines, int budgetMs = 1500);
