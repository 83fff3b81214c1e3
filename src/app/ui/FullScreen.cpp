/*
 * Lends one tab's view to a panel that covers the window, and gives it back afterwards. m_tab
 * names the tab whose view is in the panel; TakeOver swaps it for another without leaving full
 * screen. The panel must already have a layout.
 */
#include "app/ui/FullScreen.h"

#include "app/ui/FrameBrowser2.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"

#include <QVBoxLayout>

TFullScreen::TFullScreen(QWidget* window, TFrameBrowser2* frame, QWidget* bottomBar, QWidget* panel, TTabManager& tabs)
    : m_window(window)
    , m_frame(frame)
    , m_bottomBar(bottomBar)
    , m_panel(panel)
    , m_tabs(tabs)
{
}

void TFullScreen::Toggle()
{
    if (m_on)
        Leave();
    else
        Enter();
}

void TFullScreen::Enter()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    QWidget* view = tab ? tab->ShownWidget() : nullptr;
    // Tested before anything changes, so a refused request leaves the window as it was.
    if (!view || m_tabs.IsClosing())
        return;
    m_on = true;
    m_tab = tab;
    m_bottomBar->hide();
    m_panel->setGeometry(m_window->rect());
    m_panel->show();
    m_panel->raise();
    if (!m_window->isMaximized()) {
        // Remembered so that Leave shrinks only a window that Enter enlarged.
        m_restoreSize = true;
        m_frame->SetMaximisedButtons(true);
        m_window->showMaximized();
    } else {
        m_restoreSize = false;
    }
    // Adding the view to this layout moves it out of its tab's page. Changing parents hides a
    // widget, hence the show call.
    m_panel->layout()->addWidget(view);
    view->show();
    view->setFocus();
}

void TFullScreen::Leave()
{
    if (!m_on)
        return;
    m_on = false;
    m_bottomBar->show();
    m_panel->hide();
    m_tabs.MarkAllForLayout();
    if (m_restoreSize) {
        m_restoreSize = false;
        m_frame->SetMaximisedButtons(false);
        m_window->showNormal();
    }
    ReturnView();
}

void TFullScreen::ReturnView()
{
    TBrowserTab* tab = m_tab;
    m_tab = nullptr;
    // The tab may have closed meanwhile: only a live record gets its view back.
    for (const auto& entry : m_tabs.Tabs()) {
        // The remembered pointer is only compared until a live tab matches, since it may point to
        // a deleted one.
        if (entry.second.get() != tab)
            continue;
        if (QWidget* view = tab->ShownWidget()) {
            tab->Page()->Layout()->insertWidget(0, view);
            view->show();
            view->setFocus();
        }
        m_tabs.LayoutTab(tab);
    }
}

void TFullScreen::TakeOver(TBrowserTab* tab)
{
    if (!m_on || !tab || tab == m_tab || !tab->ShownWidget())
        return;
    // The old view goes home first, so the panel holds one view at a time.
    ReturnView();
    QWidget* view = tab->ShownWidget();
    m_tab = tab;
    m_panel->layout()->addWidget(view);
    view->show();
    view->setFocus();
}
