/*
 * Carries out the browser commands on whichever tab is current at the moment of the call; no tab
 * is remembered between calls. Commands on a page go through the tab's view, and a missing tab or
 * view turns them into a no-op, except that GoHome then opens a new tab if there is a tab without
 * a view. Zooming keeps a step on the tab in line with the engine and then announces ZoomChanged,
 * so that labels can read it again.
 */
#include "app/ui/NavigationCommands.h"

#include "browser/Zoom.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "common/Process.h"
#include "history/HistoryRecorder.h"

#include <optional>

namespace {

// Writes the new step to the tab first, then moves the engine by the difference between new and
// old. If the engine refuses, the old step is put back. A tab without a view keeps the new step
// with no page to apply it to.
void Zoom(TBrowserTab* tab, ZoomCommand command)
{
    if (!tab || !ZoomCommandApplies(tab->zoomStep, command))
        return;
    const int before = tab->zoomStep;
    tab->zoomStep = ZoomStepAfter(before, command);
    TabView* view = tab->View();
    if (!view)
        return;
    // A reset goes straight to the engine's default instead of counting steps back.
    if (command == ZoomCommand::Reset)
        view->Zoom().Reset();
    else if (!view->Zoom().StepBy(tab->zoomStep - before))
        tab->zoomStep = before; // the engine's limit: the labels stay with the page
}

TabView* CurrentView(TTabManager& tabs)
{
    TBrowserTab* tab = tabs.CurrentTab();
    return tab ? tab->View() : nullptr;
}

} // namespace

// home is called each time an address is needed, so a changed home page takes effect at once. It
// must hold a callable: calling an empty std::function throws.
TNavigationCommands::TNavigationCommands(TTabManager& tabs, THistoryRecorder* recorder, HomeAddress home,
                                         QObject* parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_recorder(recorder)
    , m_home(std::move(home))
{
}

void TNavigationCommands::NewTab()
{
    m_tabs.OpenInNewTab(m_home());
}

void TNavigationCommands::NewWindow()
{
    // An independent browser: our own executable, no argument, the program folder as
    // working folder.
    StartNewBrowserWindow();
}

void TNavigationCommands::CloseActiveTab()
{
    m_tabs.PostClose(m_tabs.Pages()->ActivePageIndex());
}

void TNavigationCommands::ReopenClosedTab()
{
    if (m_tabs.IsClosing() || !m_recorder)
        return;
    // An empty result means there is no closed page left to reopen, and nothing happens.
    if (const std::optional<QString> address = m_recorder->NextClosed())
        m_tabs.OpenInNewTab(*address);
}

void TNavigationCommands::ZoomIn()
{
    Zoom(m_tabs.CurrentTab(), ZoomCommand::In);
    // Sent even when the step did not change or there is no tab, so receivers must cope with both.
    Q_EMIT ZoomChanged();
}

void TNavigationCommands::ZoomOut()
{
    Zoom(m_tabs.CurrentTab(), ZoomCommand::Out);
    Q_EMIT ZoomChanged();
}

void TNavigationCommands::ZoomReset()
{
    Zoom(m_tabs.CurrentTab(), ZoomCommand::Reset);
    Q_EMIT ZoomChanged();
}

void TNavigationCommands::GoBack()
{
    if (TabView* view = CurrentView(m_tabs))
        view->Navigation().Back();
}

void TNavigationCommands::GoForward()
{
    if (TabView* view = CurrentView(m_tabs))
        view->Navigation().Forward();
}

void TNavigationCommands::Refresh()
{
    if (TabView* view = CurrentView(m_tabs))
        view->Navigation().Reload();
}

void TNavigationCommands::StopLoading()
{
    TabView* view = CurrentView(m_tabs);
    if (!view)
        return;
    view->Navigation().Stop();
    m_tabs.SetTabLoading(m_tabs.CurrentTab(), true);
}

void TNavigationCommands::GoHome()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab)
        return;
    TabView* view = tab->View();
    // A blank page is reused for the home page; any other page is kept and home opens in a new
    // tab. The address is lowered first, so "About:Blank" counts as blank too.
    if (view && view->Url().toLower() == QLatin1String("about:blank"))
        view->Navigation().Load(m_home());
    else
        m_tabs.OpenInNewTab(m_home());
}
