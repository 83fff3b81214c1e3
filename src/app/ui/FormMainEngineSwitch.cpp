#include "app/ui/FormMain.h"

#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"

void TFormMain::ImageKernelClick()
{
    if (m_closing)
        return;
    // The options page and a Chromium tab without a browser stay as they are.
    m_tabs->SwitchEngine(m_tabs->CurrentTab());
}

void TFormMain::OnEngineSwitched(TBrowserTab* tab)
{
    if (m_closing || tab != m_tabs->CurrentTab())
        return;
    UpdateEngineIcon();
    UpdateIeOnlyCaptions(tab->Engine() == EngineKind::Ie);
    UpdateZoomLabels();
}
