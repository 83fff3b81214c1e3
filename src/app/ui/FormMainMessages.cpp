/*
 * Receives the program's own messages as Qt events and routes them to the part that acts on them.
 * The event override picks out the ids from WM_OPEN_IN_NEW_TAB to WM_AUTH_REQUIRED and leaves the
 * rest to QWidget. HandleMessage offers each one to m_viewEvents before its own switch, and during
 * closing it swallows them without acting.
 */
#include "app/ui/FormMain.h"

#include "app/ui/DownloadRequests.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/ViewEvents.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "download/DownloadInfo.h"
#include "favorites/ui/FavoritesBar.h"

bool TFormMain::event(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type >= WM_OPEN_IN_NEW_TAB && type <= WM_AUTH_REQUIRED)
        return HandleMessage(event);
    return QWidget::event(event);
}

bool TFormMain::HandleMessage(QEvent* event)
{
    // The cast relies on every event type in this range being posted as a MessageEvent. The
    // PayloadEvent casts below likewise rely on the sender using the payload type that belongs to
    // the id.
    auto* message = static_cast<MessageEvent*>(event);
    if (m_closing || m_viewEvents->HandleMessage(event))
        return true;
    switch (message->Id()) {
    case WM_STARTUP_CONTINUE:
        StartupContinue();
        break;
    case WM_OPEN_IN_NEW_TAB:
        // The engine is in the low byte of LParam: 0x102 passes 2 to EngineFromStored.
        if (QString* address = static_cast<PayloadEvent<QString>*>(event)->Payload())
            m_tabs->OpenInNewTab(*address, EngineFromStored(static_cast<int>(message->LParam() & 0xFF)));
        break;
    case WM_SERVICE_CONFIG:
        if (QString* json = static_cast<PayloadEvent<QString>*>(event)->Payload())
            ApplyServiceConfig(*json);
        break;
    case WM_BOSS_KEY_CHANGED:
        RegisterBossKey();
        break;
    case WM_NEW_DOWNLOAD:
        if (TDownloadInfo* request = static_cast<PayloadEvent<TDownloadInfo>*>(event)->Payload())
            m_downloads->NewDownload(*request);
        break;
    case WM_DOWNLOAD_FINISHED:
        m_downloads->Finished();
        break;
    case WM_FAVICON_READY:
        // A WParam of 1 repaints the tab strip; any other value is for the favorites bar, which
        // may not have been built yet.
        if (message->WParam() == 1)
            m_frame->PageControl1->Strip()->update();
        else if (m_favoritesBar)
            m_favoritesBar->IconArrived();
        break;
    case WM_REFRESH_FAVORITES:
        if (m_favoritesBar)
            m_favoritesBar->Rebuild();
        break;
    default:
        // The windows these messages serve are not part of the program yet.
        WriteLog(QStringLiteral("Message 0x%1 received").arg(static_cast<int>(message->Id()), 0, 16));
        break;
    }
    return true;
}
