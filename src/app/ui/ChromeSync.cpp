/*
 * Carries the current tab's state into the window around it, driven by the tab manager's signals.
 * A change of tab refreshes all the parts, while loading, title and engine changes touch only
 * their own. No copy of the state is kept: the engine and zoom updates read it from the tab each
 * time. In the other direction, a click on the engine picture asks the manager for a switch, and
 * the picture follows once the manager reports it.
 */
#include "app/ui/ChromeSync.h"

#include "app/ui/AddressBox.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "browser/Zoom.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabIcons.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Product.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

QString FormatWindowCaption(const QString& title)
{
    return QStringLiteral("%1 - %2 %3").arg(title, QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion));
}

TChromeSync::TChromeSync(QWidget& window, TFrameBrowser2& frame, TMainStatusBar& statusBar, TTabManager& tabs,
                         TAddressBox& addressBox)
    : QObject(&window)
    , m_window(window)
    , m_frame(frame)
    , m_statusBar(statusBar)
    , m_tabs(tabs)
    , m_addressBox(addressBox)
{
    connect(&tabs, &TTabManager::CurrentTabChanged, this, &TChromeSync::OnCurrentTabChanged);
    connect(&tabs, &TTabManager::ActiveLoadingChanged, this, &TChromeSync::OnActiveLoadingChanged);
    connect(&tabs, &TTabManager::ActiveTitleChanged, this,
            [this](const QString& title) { m_window.setWindowTitle(FormatWindowCaption(title)); });
    connect(&tabs, &TTabManager::EngineSwitched, this, [this](TBrowserTab* tab) {
        // A switch in a background tab changes nothing on show; OnCurrentTabChanged catches up
        // when that tab becomes current.
        if (m_tabs.IsClosing() || tab != m_tabs.CurrentTab())
            return;
        UpdateEngineIcon();
        UpdateIeOnlyCaptions(tab->Engine() == EngineKind::Ie);
        UpdateZoomLabels();
    });
    connect(frame.ImageKernel, &TClickLabel::Clicked, this, [this] {
        // The options page and a Chromium tab without a browser stay as they are.
        if (!m_tabs.IsClosing())
            m_tabs.SwitchEngine(m_tabs.CurrentTab());
    });
}

void TChromeSync::OnCurrentTabChanged()
{
    if (m_tabs.IsClosing())
        return;
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab)
        return;
    m_window.setWindowTitle(FormatWindowCaption(TTabStrip::ShownCaption(tab->Caption())));
    OnActiveLoadingChanged(tab->loaded);
    // The options page has no engine view to ask, so its address is fixed text.
    if (tab->IsOptions()) {
        m_addressBox.Show(QStringLiteral("about:config"));
    } else {
        UpdateIeOnlyCaptions(tab->Engine() == EngineKind::Ie);
        if (TabView* view = tab->View())
            m_addressBox.Show(view->Url());
    }
    UpdateZoomLabels();
    UpdateEngineIcon();
}

void TChromeSync::OnActiveLoadingChanged(bool loaded)
{
    // Exactly one of the two is set visible: Refresh once the page has loaded, Stop until then.
    m_frame.bsSkinSpeedButtonRefresh->setVisible(loaded);
    m_frame.bsSkinSpeedButtonStop->setVisible(!loaded);
}

void TChromeSync::UpdateZoomLabels()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    // Without a tab the labels fall back to step 0.
    const int step = tab ? tab->zoomStep : 0;
    m_frame.MainMenu->NPageZoom->setTitle(ZoomMenuCaption(step));
    m_statusBar.SetZoom(ZoomStatusLabel(step));
}

void TChromeSync::UpdateEngineIcon()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    const bool ie = tab && tab->Engine() == EngineKind::Ie;
    m_frame.ImageKernel->setPixmap(KernelIcon(ie ? 1 : 0));
    // The tooltip names the engine a click would switch to, while the picture shows the one in
    // use.
    m_frame.ImageKernel->setToolTip(ie ? QStringLiteral("Chrome内核") : QStringLiteral("ie内核"));
}

void TChromeSync::UpdateIeOnlyCaptions(bool ie)
{
    TMainMenu* menu = m_frame.MainMenu;
    // The captions are built anew from their fixed words each time, so the suffix cannot pile up
    // over repeated calls.
    const QString suffix = ie ? QString() : QStringLiteral("（请切换到IE内核）");
    menu->NSaveImage->setText(QStringLiteral("保存网页为图片") + suffix);
    menu->NPrintPreview->setText(QStringLiteral("打印预览") + suffix);
    menu->NPageSetup->setText(QStringLiteral("页面设置") + suffix);
}
