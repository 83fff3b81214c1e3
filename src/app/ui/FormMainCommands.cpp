/*
 * Carries out the menu and shortcut commands: opening and closing tabs, zooming, navigating and
 * reopening. The current tab is looked up afresh for each command, and the navigation commands do
 * nothing without a tab that has a view. Zooming keeps a step count on the tab beside the engine's
 * own zoom, and the labels are refreshed after each attempt.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "app/ui/PageCommands.h"
#include "app/ui/PopupMenuBrowser.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/Zoom.h"
#include "common/Process.h"
#include "history/HistoryRecorder.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcess>

void TFormMain::NewTab()
{
    m_tabs->OpenInNewTab(m_homeAddress);
}

void TFormMain::NewWindow()
{
    // An independent browser: our own executable, no argument, the program folder as
    // working folder.
    StartNewBrowserWindow();
}

void TFormMain::CloseActiveTab()
{
    m_tabs->PostClose(m_tabs->Pages()->ActivePageIndex());
}

namespace {

// Moves the tab's stored step first and then asks the engine to follow by the difference. If
// ZoomStepAfter turns 2 into 3, StepBy gets 1, and a false result puts the 2 back. Without a view
// the new step is kept on the tab alone.
void Zoom(TBrowserTab* tab, ZoomCommand command)
{
    if (!tab || !ZoomCommandApplies(tab->zoomStep, command))
        return;
    const int before = tab->zoomStep;
    tab->zoomStep = ZoomStepAfter(before, command);
    TabView* view = tab->View();
    if (!view)
        return;
    if (command == ZoomCommand::Reset)
        view->Zoom().Reset();
    else if (!view->Zoom().StepBy(tab->zoomStep - before))
        tab->zoomStep = before; // the engine's limit: the labels stay with the page
}

} // namespace

void TFormMain::ZoomIn()
{
    Zoom(m_tabs->CurrentTab(), ZoomCommand::In);
    UpdateZoomLabels();
}

void TFormMain::ZoomOut()
{
    Zoom(m_tabs->CurrentTab(), ZoomCommand::Out);
    UpdateZoomLabels();
}

void TFormMain::ZoomReset()
{
    Zoom(m_tabs->CurrentTab(), ZoomCommand::Reset);
    UpdateZoomLabels();
}

void TFormMain::GoBack()
{
    if (TBrowserTab* tab = m_tabs->CurrentTab(); tab && tab->View())
        tab->View()->Navigation().Back();
}

void TFormMain::GoForward()
{
    if (TBrowserTab* tab = m_tabs->CurrentTab(); tab && tab->View())
        tab->View()->Navigation().Forward();
}

void TFormMain::Refresh()
{
    if (TBrowserTab* tab = m_tabs->CurrentTab(); tab && tab->View())
        tab->View()->Navigation().Reload();
}

void TFormMain::StopLoading()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (!tab || !tab->View())
        return;
    tab->View()->Navigation().Stop();
    m_tabs->SetTabLoading(tab, true);
}

void TFormMain::GoHome()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (!tab)
        return;
    TabView* view = tab->View();
    // A blank page is reused; any other page, or a tab without a view, stays as it is and the home
    // page opens in a new tab. The address is lowercased first, so "About:Blank" counts as blank
    // too.
    if (view && view->Url().toLower() == QLatin1String("about:blank"))
        view->Navigation().Load(m_homeAddress);
    else
        m_tabs->OpenInNewTab(m_homeAddress);
}

void TFormMain::ReopenClosedTab()
{
    if (m_closing || !m_stores.HistoryRecorder())
        return;
    // An empty optional means there is no closed address to offer, and the command then does
    // nothing.
    if (const std::optional<QString> address = m_stores.HistoryRecorder()->NextClosed())
        m_tabs->OpenInNewTab(*address);
}

// Creates m_pageCommands, which HandleShortcutKey uses without a null test and BuildFavoritesBar
// connects to, so this has to run before either of them.
void TFormMain::ConnectPageCommands()
{
    TMainMenu* menu = m_frame->MainMenu;
    m_pageCommands = new TPageCommands(this, *m_tabs);
    // An action is enabled in the same step that gives it its handler, so the two cannot drift
    // apart.
    const auto wire = [this](QAction* action, void (TPageCommands::*command)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, m_pageCommands, command);
    };
    wire(menu->NSave, &TPageCommands::SavePage);
    wire(menu->NSaveImage, &TPageCommands::SavePageAsImage);
    wire(menu->NPrint, &TPageCommands::PrintPage);
    wire(menu->NPrintPreview, &TPageCommands::PrintPreview);
    wire(menu->NPageSetup, &TPageCommands::PageSetup);
    wire(menu->NFind, &TPageCommands::FindInPage);
    wire(menu->NDevelopTool, &TPageCommands::ToggleDevTools);
    bsSkinPopupMenuBrowser1 = new TPopupMenuBrowser(menu, this);
}
