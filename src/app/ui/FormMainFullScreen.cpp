/*
 * Shows a page full screen by moving the tab's own view widget into an overlay panel, and puts it
 * back into the tab's page on leaving. m_fullScreenTab remembers whose view was moved.
 * m_fullScreenTag is 1 only when entering had to maximise the window, so leaving restores the
 * normal size just in that case. TakeOverFullScreen exchanges the view for another tab's without
 * leaving the mode.
 */
#include "app/ui/FormMain.h"

#include "app/ui/MainOverlays.h"

#include "app/ui/MainStatusBar.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"

#include <QVBoxLayout>

void TFormMain::ToggleFullScreen()
{
    if (m_fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void TFormMain::EnterFullScreen()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    QWidget* view = tab ? tab->ShownWidget() : nullptr;
    if (!view || m_closing)
        return;
    m_fullScreen = true;
    m_fullScreenTab = tab;
    m_statusBar->hide();
    m_overlays->bsSkinPanelFullScreen->setGeometry(rect());
    m_overlays->bsSkinPanelFullScreen->show();
    m_overlays->bsSkinPanelFullScreen->raise();
    if (!isMaximized()) {
        m_fullScreenTag = 1;
        SetMaximisedButtons(true);
        showMaximized();
    } else {
        m_fullScreenTag = 0;
    }
    // Adding the view to this layout gives it a new parent and takes it out of the tab page;
    // ReturnFullScreenView reverses that.
    m_overlays->bsSkinPanelFullScreen->layout()->addWidget(view);
    view->show();
    view->setFocus();
}

void TFormMain::LeaveFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    m_statusBar->show();
    m_overlays->bsSkinPanelFullScreen->hide();
    m_tabs->MarkAllForLayout();
    if (m_fullScreenTag == 1) {
        m_fullScreenTag = 0;
        SetMaximisedButtons(false);
        showNormal();
    }
    ReturnFullScreenView();
}

void TFormMain::ReturnFullScreenView()
{
    TBrowserTab* tab = m_fullScreenTab;
    m_fullScreenTab = nullptr;
    // The tab may have closed meanwhile: only a live record gets its view back.
    for (const auto& entry : m_tabs->Tabs()) {
        // The remembered pointer is only compared until a live record matches; following it
        // earlier could touch a deleted tab.
        if (entry.second.get() != tab)
            continue;
        if (QWidget* view = tab->ShownWidget()) {
            tab->Page()->Layout()->insertWidget(0, view);
            view->show();
            view->setFocus();
        }
        m_tabs->LayoutTab(tab);
    }
}

void TFormMain::TakeOverFullScreen(TBrowserTab* tab)
{
    if (!m_fullScreen || !tab || tab == m_fullScreenTab || !tab->ShownWidget())
        return;
    // The previous tab gets its view back first, because this call reads and clears
    // m_fullScreenTab, which is set anew below.
    ReturnFullScreenView();
    QWidget* view = tab->ShownWidget();
    m_fullScreenTab = tab;
    m_overlays->bsSkinPanelFullScreen->layout()->addWidget(view);
    view->show();
    view->setFocus();
}
