/*
 * Builds the fixed parts of the main window and wires their signals to the objects that do the
 * work. The constructor stacks the frame above the status bar, adds the overlays and hands over to
 * FormCreate(). ConnectFrame() joins menu, buttons, tabs and downloads and needs m_tabs to exist.
 * ConnectBrowsing() adds the address box, search box and page commands, and uses the m_commands
 * that ConnectFrame() made, so it must come second. On the way down m_closing is set before
 * anything is released.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/BuiltIns.h"
#include "app/ui/AddressBox.h"
#include "app/ui/BossKey.h"
#include "app/ui/ChromeIcons.h"
#include "app/ui/ChromeSync.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/DownloadRequests.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/FullScreen.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/MainTools.h"
#include "app/ui/NavigationCommands.h"
#include "app/ui/PageCommands.h"
#include "app/ui/PopupMenuBrowser.h"
#include "app/ui/SearchBox.h"
#include "app/ui/ViewEvents.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "history/HistoryRecorder.h"
#include "storage/Config.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

TFormMain::TFormMain(TBrowserStores& stores, std::optional<QString> commandLineAddress, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_stores(stores)
    , m_commandLineAddress(std::move(commandLineAddress))
{
    setObjectName(QStringLiteral("FormMain"));
    // Closing deletes the window, so it has to be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(640, 480);
    resize(1100, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new TFrameBrowser2(this);
    // The stretch of 1 gives the frame the height that the status bar leaves over.
    layout->addWidget(m_frame, 1);
    m_statusBar = new TMainStatusBar(this);
    layout->addWidget(m_statusBar);
    // The overlays get no place in the layout, so showing one does not move the other parts.
    m_overlays = new TMainOverlays(this);
    connect(m_overlays, &TMainOverlays::RestoreRequested, this, &TFormMain::RestoreLastPages);
    connect(m_overlays, &TMainOverlays::SkinChosen, this, [this](int index) { ApplySkin(index, true); });
    // Comes last, when the frame, the status bar and the overlays exist.
    FormCreate();
}

TFormMain::~TFormMain()
{
    // Set first, so that slots reached during the release see it and return early.
    m_closing = true;
    ReleaseEverything();
}

bool TFormMain::IsFullScreen() const
{
    // Also answers false while there is no full-screen object, before it is made or after it is
    // gone.
    return m_fullScreen && m_fullScreen->IsOn();
}

TConfig& TFormMain::Config() const
{
    // The pointer is dereferenced unchecked: call this only while the stores hold a configuration.
    return *m_stores.Config();
}

void TFormMain::ConnectFrame()
{
    TFrameBrowser2* f = m_frame;
    TMainMenu* menu = f->MainMenu;
    menu->DisableMissingWindows();
    // The function reads m_homeAddress at each call, so a home address that changes later is used
    // without building the commands anew.
    m_commands = new TNavigationCommands(*m_tabs, m_stores.HistoryRecorder(), [this] { return m_homeAddress; }, this);
    TNavigationCommands* commands = m_commands;
    connect(menu->NNewTab, &QAction::triggered, commands, &TNavigationCommands::NewTab);
    connect(menu->NNewTabWindows, &QAction::triggered, commands, &TNavigationCommands::NewWindow);
    connect(menu->NCloseTab, &QAction::triggered, commands, &TNavigationCommands::CloseActiveTab);
    // m_fullScreen is looked up when the action fires, not when it is connected; it must exist by
    // then.
    connect(menu->NFullScreen, &QAction::triggered, this, [this] { m_fullScreen->Toggle(); });
    connect(menu->NZoomIn, &QAction::triggered, commands, &TNavigationCommands::ZoomIn);
    connect(menu->NZoomOut, &QAction::triggered, commands, &TNavigationCommands::ZoomOut);
    connect(menu->NZoomRestore, &QAction::triggered, commands, &TNavigationCommands::ZoomReset);
    connect(menu->NFavView, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    connect(menu->NFavViewHide, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    const auto toggleSkins = [this] {
        // Raised before it is shown, so that it lies above its sibling widgets. isHidden() asks
        // for the panel's own state, whether or not its parents are visible.
        m_overlays->bsSkinPanelChangeSkin->raise();
        m_overlays->bsSkinPanelChangeSkin->setVisible(m_overlays->bsSkinPanelChangeSkin->isHidden());
    };
    connect(menu->NChangeSkin, &QAction::triggered, this, toggleSkins);
    connect(f->bsSkinSpeedButtonChangeSkin, &QToolButton::clicked, this, toggleSkins);
    connect(menu->NOption, &QAction::triggered, this, [this] { m_tabs->OpenOptionsPage(); });

    connect(f->bsSkinSpeedButtonMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    // The frameless window has no system buttons, so the maximise and restore buttons are switched
    // by hand together with the window state.
    connect(f->bsSkinSpeedButtonMax, &QToolButton::clicked, this, [this] {
        m_frame->SetMaximisedButtons(true);
        showMaximized();
    });
    connect(f->bsSkinSpeedButtonRestore, &QToolButton::clicked, this, [this] {
        m_frame->SetMaximisedButtons(false);
        showNormal();
    });
    connect(f->bsSkinSpeedButtonClose, &QToolButton::clicked, this, &QWidget::close);

    connect(f->bsSkinSpeedButtonBack, &QToolButton::clicked, commands, &TNavigationCommands::GoBack);
    connect(f->bsSkinSpeedButtonForward, &QToolButton::clicked, commands, &TNavigationCommands::GoForward);
    connect(f->bsSkinSpeedButtonRefresh, &QToolButton::clicked, commands, &TNavigationCommands::Refresh);
    connect(f->bsSkinSpeedButtonStop, &QToolButton::clicked, commands, &TNavigationCommands::StopLoading);
    connect(f->bsSkinSpeedButtonHome, &QToolButton::clicked, commands, &TNavigationCommands::GoHome);
    // Shared by the open button and the box's returnPressed. Spaces around the text are cut, and a
    // blank box does nothing.
    const auto openTyped = [this] {
        const QString text = m_frame->EditUrl->text().trimmed();
        if (!text.isEmpty())
            m_tabs->NavigateCurrent(text);
    };
    connect(f->bsSkinSpeedButtonOpenUrl, &QToolButton::clicked, this, openTyped);
    connect(f->EditUrl, &QLineEdit::returnPressed, this, openTyped);
    connect(f->SpeedButtonGame, &QToolButton::clicked, this, [this] { m_tabs->OpenInNewTab(GamesAddress()); });
    connect(m_statusBar, &TMainStatusBar::AdClicked, this, [this](const QString& address) {
        if (!m_closing)
            m_tabs->OpenInNewTab(address);
    });
    new TMainTools(*this, m_stores);

    TTabStrip* strip = f->PageControl1->Strip();
    connect(strip, &TTabStrip::NewTabClicked, commands, &TNavigationCommands::NewTab);
    connect(m_tabs, &TTabManager::StatusTextChanged, m_statusBar, &TMainStatusBar::SetStatus);
    // Queued, so the window closes only after the tab manager has returned from the call that
    // emitted the signal.
    connect(m_tabs, &TTabManager::LastTabClosed, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_tabs, &TTabManager::PageLoadFinished, this, [this] {
        // Later loads, in whatever tab, find the flag set. It is set before the signal goes out,
        // so a load that ends inside a connected slot cannot emit it twice.
        if (!m_firstLoadSeen) {
            m_firstLoadSeen = true;
            Q_EMIT FirstPageLoaded();
        }
    });
    connect(m_tabs, &TTabManager::PopupTabShown, this, [this](TBrowserTab* tab) { m_fullScreen->TakeOver(tab); });

    m_downloads = new TDownloadRequests(this, m_stores);
    const auto showDownloads = [this] {
        if (!m_closing)
            m_downloads->ShowManager();
    };
    connect(menu->NDownManage, &QAction::triggered, this, showDownloads);
    connect(m_statusBar, &TMainStatusBar::DownloadsClicked, this, showDownloads);
    // Queued: the engine raises the request inside its own download callback, where no
    // message box may run its event loop.
    connect(m_tabs, &TTabManager::DownloadRequested, m_downloads, &TDownloadRequests::Offered, Qt::QueuedConnection);
    // Not queued, unlike the offer above: within one thread it runs at once, so the end of a view
    // can overtake an offer of that view still waiting in the event queue.
    connect(m_tabs, &TTabManager::ViewGone, m_downloads, &TDownloadRequests::ForgetSource);
}

void TFormMain::ConnectBrowsing()
{
    m_addressBox = new TAddressBox(this, m_frame, m_overlays->bsSkinListBoxHistory, *m_tabs, m_stores);
    connect(m_tabs, &TTabManager::ShowAddress, m_addressBox, &TAddressBox::Show);
    m_searchBox = new TSearchBox(m_frame, *m_tabs);
    // Takes the address box by reference, so the box has to be made first.
    m_chrome = new TChromeSync(*this, *m_frame, *m_statusBar, *m_tabs, *m_addressBox);
    connect(m_commands, &TNavigationCommands::ZoomChanged, m_chrome, &TChromeSync::UpdateZoomLabels);

    TMainMenu* menu = m_frame->MainMenu;
    m_pageCommands = new TPageCommands(this, *m_tabs);
    // Enables an action together with its connection, so none of these entries can be clicked
    // before a command stands behind it. The commands take no arguments, and the checked flag of
    // triggered is dropped.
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
    m_pageMenu = new TPopupMenuBrowser(menu, this);
    // Made last because it takes references to the page commands and the address box created
    // above.
    m_viewEvents = new TViewEvents(*this, *m_tabs, *m_pageCommands, *m_addressBox);
}

void TFormMain::paintEvent(QPaintEvent*)
{
    // A hairline frame: the window has no system border.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Maximised or full screen, the window goes without the line.
    if (!isMaximized() && !isFullScreen()) {
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom edges at x + width and y + height. In a
        // window of 1100 by 720 the shrunk rectangle puts them on pixels 1099 and 719, the last
        // visible ones; the full rectangle would lose both.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
