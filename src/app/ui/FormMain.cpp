#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/BossKey.h"
#include "app/ui/ChromeIcons.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/DownloadRequests.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/FullScreen.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/MainTools.h"
#include "app/ui/ScriptDialogGuard.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Product.h"
#include "download/DownloadQueue.h"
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
    , m_commandLineAddress(std::move(commandLineAddress))
    , m_stores(stores)
{
    setObjectName(QStringLiteral("FormMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(640, 480);
    resize(1100, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new TFrameBrowser2(this);
    layout->addWidget(m_frame, 1);
    m_statusBar = new TMainStatusBar(this);
    layout->addWidget(m_statusBar);
    m_overlays = new TMainOverlays(this);
    connect(m_overlays, &TMainOverlays::RestoreRequested, this, &TFormMain::RestoreLastPages);
    connect(m_overlays, &TMainOverlays::SkinChosen, this, [this](int index) { ApplySkin(index, true); });
    FormCreate();
}

TFormMain::~TFormMain()
{
    m_closing = true;
    ReleaseEverything();
}

bool TFormMain::IsFullScreen() const
{
    return m_fullScreen && m_fullScreen->IsOn();
}

TConfig& TFormMain::Config() const
{
    return *m_stores.Config();
}

TDownloadQueue* TFormMain::DownloadQueue() const
{
    return m_stores.Downloads();
}

void TFormMain::ConnectDownloads()
{
    m_downloads = new TDownloadRequests(this, m_stores);
    connect(m_frame->MainMenu->NDownManage, &QAction::triggered, this, &TFormMain::ShowDownloadManagerWindow);
    connect(m_statusBar, &TMainStatusBar::DownloadsClicked, this, &TFormMain::ShowDownloadManagerWindow);
    // Queued: the engine raises the request inside its own download callback, where no
    // message box may run its event loop.
    connect(m_tabs, &TTabManager::DownloadRequested, m_downloads, &TDownloadRequests::Offered, Qt::QueuedConnection);
    connect(m_tabs, &TTabManager::ViewGone, m_downloads, &TDownloadRequests::ForgetSource);
}

void TFormMain::ShowDownloadManagerWindow()
{
    if (!m_closing)
        m_downloads->ShowManager();
}

TFormDownload* TFormMain::DownloadManager() const
{
    return m_downloads->Manager();
}

TFinishSound* TFormMain::FinishSound() const
{
    return m_downloads->FinishSound();
}

QString TFormMain::FormatWindowCaption(const QString& title)
{
    return QStringLiteral("%1 - %2 %3").arg(title, QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion));
}

void TFormMain::ConnectFrame()
{
    TFrameBrowser2* f = m_frame;
    TMainMenu* menu = f->MainMenu;
    menu->DisableMissingWindows();
    connect(menu->NNewTab, &QAction::triggered, this, &TFormMain::NewTab);
    connect(menu->NNewTabWindows, &QAction::triggered, this, &TFormMain::NewWindow);
    connect(menu->NCloseTab, &QAction::triggered, this, &TFormMain::CloseActiveTab);
    connect(menu->NFullScreen, &QAction::triggered, this, [this] { m_fullScreen->Toggle(); });
    connect(menu->NZoomIn, &QAction::triggered, this, &TFormMain::ZoomIn);
    connect(menu->NZoomOut, &QAction::triggered, this, &TFormMain::ZoomOut);
    connect(menu->NZoomRestore, &QAction::triggered, this, &TFormMain::ZoomReset);
    connect(menu->NFavView, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    connect(menu->NFavViewHide, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    const auto toggleSkins = [this] {
        m_overlays->bsSkinPanelChangeSkin->raise();
        m_overlays->bsSkinPanelChangeSkin->setVisible(m_overlays->bsSkinPanelChangeSkin->isHidden());
    };
    connect(menu->NChangeSkin, &QAction::triggered, this, toggleSkins);
    connect(f->bsSkinSpeedButtonChangeSkin, &QToolButton::clicked, this, toggleSkins);
    connect(menu->NOption, &QAction::triggered, this, [this] { m_tabs->OpenOptionsPage(); });

    connect(f->bsSkinSpeedButtonMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(f->bsSkinSpeedButtonMax, &QToolButton::clicked, this, [this] {
        m_frame->SetMaximisedButtons(true);
        showMaximized();
    });
    connect(f->bsSkinSpeedButtonRestore, &QToolButton::clicked, this, [this] {
        m_frame->SetMaximisedButtons(false);
        showNormal();
    });
    connect(f->bsSkinSpeedButtonClose, &QToolButton::clicked, this, &QWidget::close);

    connect(f->bsSkinSpeedButtonBack, &QToolButton::clicked, this, &TFormMain::GoBack);
    connect(f->bsSkinSpeedButtonForward, &QToolButton::clicked, this, &TFormMain::GoForward);
    connect(f->bsSkinSpeedButtonRefresh, &QToolButton::clicked, this, &TFormMain::Refresh);
    connect(f->bsSkinSpeedButtonStop, &QToolButton::clicked, this, &TFormMain::StopLoading);
    connect(f->bsSkinSpeedButtonHome, &QToolButton::clicked, this, &TFormMain::GoHome);
    const auto openTyped = [this] {
        const QString text = m_frame->EditUrl->text().trimmed();
        if (!text.isEmpty())
            m_tabs->NavigateCurrent(text);
    };
    connect(f->bsSkinSpeedButtonOpenUrl, &QToolButton::clicked, this, openTyped);
    connect(f->EditUrl, &QLineEdit::returnPressed, this, openTyped);
    connect(f->SpeedButtonGame, &QToolButton::clicked, this, [this] { m_tabs->OpenInNewTab(m_gamesAddress); });
    connect(m_statusBar, &TMainStatusBar::AdClicked, this, [this](const QString& address) {
        if (!m_closing)
            m_tabs->OpenInNewTab(address);
    });
    new TMainTools(*this, m_stores);

    TTabStrip* strip = f->PageControl1->Strip();
    connect(strip, &TTabStrip::NewTabClicked, this, &TFormMain::NewTab);
    connect(m_tabs, &TTabManager::CurrentTabChanged, this, &TFormMain::OnCurrentTabChanged);
    connect(m_tabs, &TTabManager::ActiveTitleChanged, this,
            [this](const QString& title) { setWindowTitle(FormatWindowCaption(title)); });
    connect(m_tabs, &TTabManager::StatusTextChanged, m_statusBar, &TMainStatusBar::SetStatus);
    connect(m_tabs, &TTabManager::ActiveLoadingChanged, this, &TFormMain::OnActiveLoadingChanged);
    connect(m_tabs, &TTabManager::LastTabClosed, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_tabs, &TTabManager::PageLoadFinished, this, &TFormMain::OnPageLoadFinished);
    connect(m_tabs, &TTabManager::PopupTabShown, this, [this](TBrowserTab* tab) { m_fullScreen->TakeOver(tab); });
    ConnectDownloads();
}

void TFormMain::paintEvent(QPaintEvent*)
{
    // A hairline frame: the window has no system border.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!isMaximized() && !isFullScreen()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
