/*
 * Opens the two history dialogs from menu and status bar, and clears the traces at exit. A request
 * only queues a call; the Run method then checks again, shows the dialog modally and deletes it.
 * m_requested and m_open together keep this to one dialog at a time.
 */
#include "app/ui/HistoryWindows.h"

#include "app/BrowserStores.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "browser/ui/EngineStores.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Messages.h"
#include "history/ui/ClearCache.h"
#include "history/ui/ClearOnExit.h"
#include "history/ui/ManageHistory.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

THistoryWindows::THistoryWindows(QWidget& window, TBrowserStores& stores, TTabManager& tabs, TMainMenu& menu,
                                 TMainStatusBar& statusBar)
    : QObject(&window)
    , m_window(window)
    , m_stores(stores)
    , m_tabs(tabs)
    , m_chromium(CreateEngineStores(EngineKind::Chromium))
    , m_ie(CreateEngineStores(EngineKind::Ie))
{
    connect(menu.NViewHistory, &QAction::triggered, this, &THistoryWindows::ShowHistoryManager);
    connect(menu.NDeleteCache, &QAction::triggered, this, &THistoryWindows::ShowClearTraces);
    connect(statusBar.SpeedButton(), &QToolButton::clicked, this, &THistoryWindows::ShowClearTraces);
    // Enabled only now that the actions have something to call.
    menu.NViewHistory->setEnabled(true);
    menu.NDeleteCache->setEnabled(true);
    statusBar.SpeedButton()->setEnabled(true);
}

THistoryWindows::~THistoryWindows() = default;

QList<TEngineStores*> THistoryWindows::Engines() const
{
    // Borrowed pointers: this object keeps ownership, so they must not outlive it.
    return { m_chromium.get(), m_ie.get() };
}

void THistoryWindows::ShowHistoryManager()
{
    // m_requested covers the gap before the queued call, when m_open is still null. Pressing the
    // key twice quickly thus opens one window.
    if (m_open || m_requested || m_tabs.IsClosing() || !m_stores.History())
        return;
    m_requested = true;
    QMetaObject::invokeMethod(this, &THistoryWindows::RunHistoryManager, Qt::QueuedConnection);
}

void THistoryWindows::ShowClearTraces()
{
    if (m_open || m_requested || m_tabs.IsClosing() || !m_stores.History())
        return;
    m_requested = true;
    QMetaObject::invokeMethod(this, &THistoryWindows::RunClearTraces, Qt::QueuedConnection);
}

void THistoryWindows::RunHistoryManager()
{
    // Reset before the checks, so that an early return does not block later requests. The checks
    // are repeated because the state may have changed while the call was queued.
    m_requested = false;
    if (m_open || m_tabs.IsClosing() || !m_stores.History())
        return;
    auto* form = new TFormManageHistory(*m_stores.History(), &m_window);
    m_open = form;
    connect(form, &TFormManageHistory::OpenInNewTab, this, [this](const QString& address) {
        if (!m_tabs.IsClosing())
            m_tabs.OpenInNewTab(address, EngineKind::Chromium);
    });
    // exec runs its own event loop, in which this object may be destroyed. No member may be
    // touched after that, so the guard is asked first.
    const QPointer<THistoryWindows> alive(this);
    form->exec();
    if (alive)
        delete m_open.data();
}

void THistoryWindows::RunClearTraces()
{
    m_requested = false;
    if (m_open || m_tabs.IsClosing() || !m_stores.History())
        return;
    auto* form = new TFormClearCache(*m_stores.History(), *m_stores.PageLog(), m_stores.Downloads(), *m_stores.Config(),
                                     Engines(), &m_window);
    m_open = form;
    bool cleared = false;
    // Captures a local by reference, which works because the form is deleted before this method
    // returns normally.
    connect(form, &TFormClearCache::Completed, this, [&cleared] { cleared = true; });
    const QPointer<THistoryWindows> alive(this);
    form->exec();
    if (!alive)
        return;
    // Does nothing if ClearAtExit has already deleted the form, as the QPointer is then null.
    delete m_open.data();
    if (!cleared || m_tabs.IsClosing())
        return;
    // The icon files may be gone: the tabs and the favorites bar show what is left.
    m_tabs.Pages()->Strip()->update();
    QCoreApplication::postEvent(&m_window, new MessageEvent(WM_REFRESH_FAVORITES));
}

void THistoryWindows::ClearAtExit()
{
    // An open window ends first: its worker stops and returns before the stores go.
    delete m_open.data();
    // The three stores that are dereferenced must exist; the downloads are passed on as they are.
    if (m_stores.History() && m_stores.PageLog() && m_stores.Config())
        ClearTracesOnExit(*m_stores.History(), *m_stores.PageLog(), m_stores.Downloads(), *m_stores.Config(), Engines());
}
