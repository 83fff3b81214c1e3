/*
 * Shuts the window down in a fixed order. closeEvent records the open addresses while the tabs
 * still exist, then ReleaseEverything takes apart the shortcuts, tabs, boss key and downloads, and
 * closes the stores last. Standard exceptions are logged, so such a failure does not keep the
 * window from closing.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/BossKey.h"
#include "app/ui/DownloadRequests.h"
#include "app/ui/EventHook.h"
#include "app/ui/ShortcutHook.h"
#include "browser/ui/TabManager.h"
#include "common/Log.h"
#include "download/DownloadQueue.h"
#include "history/HistoryRecorder.h"
#include "history/PageLog.h"
#include "storage/Config.h"

#include <QApplication>
#include <QCloseEvent>
#include <exception>

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Set before anything else, because handlers all over the window test this flag to ignore
    // events that arrive during the teardown.
    m_closing = true;
    if (m_tabs)
        m_tabs->BeginShutdown();
    try {
        if (m_stores.PageLog() && m_tabs)
            m_stores.PageLog()->ReplaceWithOpenPages(m_tabs->OpenAddresses());
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Exception: ") + QString::fromLocal8Bit(error.what()));
    }
    ReleaseEverything();
    event->accept();
}

void TFormMain::ReleaseEverything()
{
    if (m_released)
        return;
    // Set before the work, so a second or nested call returns at once, even if the first one ended
    // in an exception.
    m_released = true;
    try {
        qApp->removeEventFilter(m_shortcuts);
        // The boxes still get focus events while the window is taken apart; their handlers
        // would read what is already gone.
        qDeleteAll(findChildren<TEventHook*>());
        if (m_tabs)
            m_tabs->ReleaseAll();
        if (m_bossKey)
            m_bossKey->Unregister();
        m_bossKey.reset();
        setAcceptDrops(false);
        if (m_downloads)
            m_downloads->Release();
        m_stores.Close();
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Exception: ") + QString::fromLocal8Bit(error.what()));
    }
}
