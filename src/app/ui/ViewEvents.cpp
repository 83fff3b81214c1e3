/*
 * Connects each newly attached view to the part of the window that answers it: menus, log-ins,
 * script dialogs, external links and the address box. Requests arrive as signals or through the
 * script dialog handler, while HandleMessage takes the messages posted to the window. Several
 * answers open modal boxes that run a nested event loop, so the handlers check IsClosing before
 * they start.
 */
#include "app/ui/ViewEvents.h"

#include "app/ui/AddressBox.h"
#include "app/ui/LoginPrompts.h"
#include "app/ui/PageCommands.h"
#include "app/ui/ScriptDialogGuard.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/DesktopEntry.h"
#include "common/Messages.h"
#include "common/ui/MessageBox.h"
#include "service/AuthRequest.h"

#include <QAction>
#include <QAuthenticator>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>

TViewEvents::TViewEvents(QWidget& window, TTabManager& tabs, TPageCommands& pageCommands, TAddressBox& addressBox)
    : QObject(&window)
    , m_window(window)
    , m_tabs(tabs)
    , m_pageCommands(pageCommands)
    , m_addressBox(addressBox)
    , m_logins(new TLoginPrompts(&window, tabs))
    , m_scriptDialogs(std::make_unique<TScriptDialogGuard>(&window, tabs))
{
    // Views attached earlier are not visited, so this object has to exist before the first view is
    // attached.
    connect(&tabs, &TTabManager::ViewAttached, this, &TViewEvents::OnViewAttached);
}

TViewEvents::~TViewEvents() = default;

void TViewEvents::OnViewAttached(TabView* view)
{
    connect(view, &TabView::ContextMenuRequested, this, [this, view](const QPoint& pos, const ContextMenuData& data) {
        if (m_tabs.IsClosing())
            return;
        // The view or window may go away while the menu is open and take the menu with it; the
        // QPointer prevents a second delete.
        QPointer<QMenu> menu = m_pageCommands.BuildContextMenu(view, data);
        menu->exec(pos);
        delete menu.data();
    });
    connect(view->ViewSourceAction(), &QAction::triggered, this, [this, view] {
        if (!m_tabs.IsClosing())
            m_tabs.OpenInNewTab(QStringLiteral("view-source:") + view->Url());
    });
    // The engine waits for the answer: fill the authenticator now or leave it empty, which
    // cancels this request; the prompt follows through WM_AUTH_REQUIRED.
    connect(
        view, &TabView::AuthenticationRequired, this,
        [this](const QUrl& address, const QString& realm, QAuthenticator* authenticator) {
            // The authenticator has to be filled before the signal returns, so a queued connection
            // would come too late. While the tabs are closing it stays empty.
            if (!m_tabs.IsClosing())
                m_logins->Answer(address, realm, authenticator);
        },
        Qt::DirectConnection);
    // By the time destroyed is emitted the TabView part is already gone, so the pointer may only
    // identify the view, not be used to call it.
    connect(view, &QObject::destroyed, this, [this, view] { m_scriptDialogs->Forget(view); });
    connect(view, &TabView::ExternalSchemeRequested, this, &TViewEvents::OnExternalScheme);
    // Shows the address again so that the box reflects the new certificate state, but only for the
    // view on screen; a background page must not overwrite the current address.
    connect(view, &TabView::CertificateFailedChanged, this, [this, view] {
        TBrowserTab* tab = m_tabs.CurrentTab();
        if (!m_tabs.IsClosing() && tab && tab->View() == view)
            m_addressBox.Show(view->Url());
    });
    view->SetScriptDialogHandler([this, view](ScriptDialogKind kind, const QString& message) {
        return m_scriptDialogs->Show(view, kind, message);
    });
}

void TViewEvents::OnExternalScheme(const QUrl& address)
{
    if (m_tabs.IsClosing())
        return;
    // A page may not start a desktop program behind the user's back: ask, name the
    // program, and make "否" the answer of Enter and of closing the box.
    const QString scheme = address.scheme();
    const QString program = SchemeHandlerName(scheme);
    // Only the displayed text is cut to 200 characters, to keep the box readable; openUrl below
    // gets the full address.
    const QString shown = address.toDisplayString().left(200);
    if (program.isEmpty()) {
        // Both values go into one arg() call, so a "%2" inside the inserted text is not taken for
        // a placeholder.
        ShowMessageBox(QStringLiteral("没有可以打开“%1:”链接的程序：\n%2").arg(scheme, shown), MB_ICONINFORMATION, &m_window);
        return;
    }
    const QString question = QStringLiteral("此网页要用外部程序“%1”打开“%2:”链接：\n%3\n\n是否打开？")
                                 .arg(program, scheme, shown);
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, &m_window) == IDYES)
        QDesktopServices::openUrl(address);
}

bool TViewEvents::HandleMessage(QEvent* event)
{
    // The cast is unchecked: the caller may pass only MessageEvent objects, and the id alone
    // decides which payload type is assumed below.
    auto* message = static_cast<MessageEvent*>(event);
    switch (message->Id()) {
    case WM_AUTH_REQUIRED:
        // TakePayload hands over ownership, so the request is freed after the prompt. An empty
        // payload is skipped but still counts as handled.
        if (std::unique_ptr<TAuthRequest> request = static_cast<PayloadEvent<TAuthRequest>*>(event)->TakePayload())
            m_logins->Prompt(*request);
        return true;
    case WM_FIND_IN_PAGE:
        if (std::unique_ptr<TFindInfo> find = static_cast<PayloadEvent<TFindInfo>*>(event)->TakePayload())
            m_pageCommands.RunFind(*find);
        return true;
    case WM_STOP_FIND:
        // Without a current tab or view there is no search to stop, and the message is still
        // handled.
        if (TBrowserTab* tab = m_tabs.CurrentTab(); tab && tab->View())
            tab->View()->Find().StopFind();
        return true;
    default:
        return false;
    }
}
