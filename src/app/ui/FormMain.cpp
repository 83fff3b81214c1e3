#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/BossKey.h"
#include "app/ui/ChromeIcons.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainMenu.h"
#include "browser/DomainKernel.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Product.h"
#include "download/DownloadQueue.h"
#include "favorites/Favorites.h"
#include "history/History.h"
#include "history/HistoryRecorder.h"
#include "history/PageLog.h"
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
    BuildStatusBar();
    layout->addWidget(bsSkinPanelBottom);
    BuildOverlays();
    BuildSkinChooser();
    FormCreate();
}

TFormMain::~TFormMain()
{
    m_closing = true;
    ReleaseEverything();
}

TConfig& TFormMain::Config() const
{
    return *m_stores.Config();
}

TDownloadQueue* TFormMain::DownloadQueue() const
{
    return m_stores.Downloads();
}

QString TFormMain::FormatWindowCaption(const QString& title)
{
    return QStringLiteral("%1 - %2 %3").arg(title, QString::fromUtf8(ProductDisplayName), QString::fromUtf8(ProductVersion));
}

void TFormMain::BuildStatusBar()
{
    bsSkinPanelBottom = new QWidget(this);
    bsSkinPanelBottom->setObjectName(QStringLiteral("bsSkinPanelBottom"));
    bsSkinPanelBottom->setAttribute(Qt::WA_StyledBackground);
    bsSkinPanelBottom->setFixedHeight(26);
    auto* row = new QHBoxLayout(bsSkinPanelBottom);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    LabelAd = new TClickLabel(bsSkinPanelBottom);
    LabelAd->setTextFormat(Qt::PlainText);
    LabelAd->setObjectName(QStringLiteral("LabelAd"));
    LabelAd->setCursor(Qt::PointingHandCursor);
    bsSkinPanelStatus = new QWidget(bsSkinPanelBottom);
    bsSkinPanelStatus->setObjectName(QStringLiteral("bsSkinPanelStatus"));
    auto* status = new QHBoxLayout(bsSkinPanelStatus);
    status->setContentsMargins(0, 0, 0, 0);
    LabelStatus = new QLabel(bsSkinPanelStatus);
    LabelStatus->setTextFormat(Qt::PlainText);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setTextFormat(Qt::PlainText);
    status->addWidget(LabelStatus);

    const auto button = [this](const char* name, const QString& caption) {
        auto* result = new QToolButton(bsSkinPanelBottom);
        result->setObjectName(QString::fromLatin1(name));
        result->setText(caption);
        result->setAutoRaise(true);
        result->setFocusPolicy(Qt::NoFocus);
        result->setFixedHeight(22);
        return result;
    };
    bsSkinSpeedButtonDownload = button("bsSkinSpeedButtonDownload", QStringLiteral("下载"));
    bsSkinSpeedButtonSpeed = button("bsSkinSpeedButtonSpeed", QStringLiteral("加速"));
    // The clear-traces window is not part of the program yet.
    bsSkinSpeedButtonSpeed->setEnabled(false);
    LabelScale = new QLabel(QStringLiteral("100%"), bsSkinPanelBottom);
    LabelScale->setObjectName(QStringLiteral("LabelScale"));
    LabelScale->setMinimumWidth(40);
    LabelScale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row->addWidget(LabelAd);
    row->addWidget(bsSkinPanelStatus, 1);
    row->addWidget(bsSkinSpeedButtonDownload);
    row->addWidget(bsSkinSpeedButtonSpeed);
    row->addWidget(LabelScale);
}

void TFormMain::ConnectFrame()
{
    TFrameBrowser2* f = m_frame;
    TMainMenu* menu = f->MainMenu;
    menu->DisableMissingWindows();
    connect(menu->NNewTab, &QAction::triggered, this, &TFormMain::NewTab);
    connect(menu->NNewTabWindows, &QAction::triggered, this, &TFormMain::NewWindow);
    connect(menu->NCloseTab, &QAction::triggered, this, &TFormMain::CloseActiveTab);
    connect(menu->NFullScreen, &QAction::triggered, this, &TFormMain::ToggleFullScreen);
    connect(menu->NZoomIn, &QAction::triggered, this, &TFormMain::ZoomIn);
    connect(menu->NZoomOut, &QAction::triggered, this, &TFormMain::ZoomOut);
    connect(menu->NZoomRestore, &QAction::triggered, this, &TFormMain::ZoomReset);
    connect(menu->NFavView, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    connect(menu->NFavViewHide, &QAction::triggered, this, &TFormMain::ToggleFavoritesBar);
    const auto toggleSkins = [this] {
        bsSkinPanelChangeSkin->raise();
        bsSkinPanelChangeSkin->setVisible(bsSkinPanelChangeSkin->isHidden());
    };
    connect(menu->NChangeSkin, &QAction::triggered, this, toggleSkins);
    connect(f->bsSkinSpeedButtonChangeSkin, &QToolButton::clicked, this, toggleSkins);
    connect(menu->NOption, &QAction::triggered, this, [this] { m_tabs->OpenOptionsPage(); });
    connect(menu->NOfficialWebsite, &QAction::triggered, this, [this] { m_tabs->OpenInNewTab(m_homeAddress); });
    connect(menu->NTieba, &QAction::triggered, this, [this] { m_tabs->OpenInNewTab(m_tiebaAddress); });

    connect(f->bsSkinSpeedButtonMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(f->bsSkinSpeedButtonMax, &QToolButton::clicked, this, [this] {
        SetMaximisedButtons(true);
        showMaximized();
    });
    connect(f->bsSkinSpeedButtonRestore, &QToolButton::clicked, this, [this] {
        SetMaximisedButtons(false);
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
    connect(LabelAd, &TClickLabel::Clicked, this, [this] {
        if (!m_adAddress.isEmpty())
            m_tabs->OpenInNewTab(m_adAddress);
    });
    // Their windows are not part of the program yet.
    for (QToolButton* button : { f->SpeedButtonNetBank, f->SpeedButtonWrite, f->SpeedButtonCalc,
                                 f->SpeedButtonTranslate, f->SpeedButtonScreenshot, f->SpeedButtonCourier })
        button->setEnabled(false);

    TTabStrip* strip = f->PageControl1->Strip();
    connect(strip, &TTabStrip::NewTabClicked, this, &TFormMain::NewTab);
    connect(m_tabs, &TTabManager::CurrentTabChanged, this, &TFormMain::OnCurrentTabChanged);
    connect(m_tabs, &TTabManager::ShowAddress, this, &TFormMain::ShowAddress);
    connect(m_tabs, &TTabManager::ActiveTitleChanged, this,
            [this](const QString& title) { setWindowTitle(FormatWindowCaption(title)); });
    connect(m_tabs, &TTabManager::StatusTextChanged, LabelStatus, &QLabel::setText);
    connect(m_tabs, &TTabManager::ActiveLoadingChanged, this, &TFormMain::OnActiveLoadingChanged);
    connect(m_tabs, &TTabManager::LastTabClosed, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_tabs, &TTabManager::PageLoadFinished, this, &TFormMain::OnPageLoadFinished);
    connect(m_tabs, &TTabManager::PopupTabShown, this, &TFormMain::TakeOverFullScreen);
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
