/*
 * Hosts the software catalogue page in a frameless window with a title bar of its own. Downloads
 * started in the page are checked against the queue and passed on as NewDownloadRequested; this
 * class does not add them itself. The submit button hands its address to a new tab and closes the
 * window.
 */
#include "tools/ui/FormManageSoftware.h"

#include "common/ui/MessageBox.h"
#include "download/DownloadQueue.h"
#include "tools/ServiceBridge.h"
#include "tools/ui/ServiceView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

// The queue is kept by reference and must outlive the dialog.
TFormManageSoftware::TFormManageSoftware(TDownloadQueue& queue, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("FormManageSoftware"));
    setWindowTitle(QStringLiteral("软件市场"));
    resize(1052, 753);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Relies on the resize above. With a free area of 1920 by 1040 at the origin the centres
        // are (959, 519) and (525, 376), so the window goes to (434, 143).
        move(area.center() - rect().center());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    bsSkinPanelTool = new QWidget(this);
    bsSkinPanelTool->setObjectName(QStringLiteral("bsSkinPanelTool"));
    bsSkinPanelTool->setFixedHeight(34);
    bsSkinPanelTool->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(bsSkinPanelTool);
    bar->setContentsMargins(10, 0, 4, 0);
    LabelTitle = new QLabel(QStringLiteral("软件市场"), bsSkinPanelTool);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setTextFormat(Qt::PlainText);
    bar->addWidget(LabelTitle);
    bsSkinButtonSubmitSoftware = new QPushButton(QStringLiteral("提供软件"), bsSkinPanelTool);
    bsSkinButtonSubmitSoftware->setObjectName(QStringLiteral("bsSkinButtonSubmitSoftware"));
    bsSkinButtonSubmitSoftware->setAccessibleName(QStringLiteral("提供软件"));
    // Keeps Enter from pressing this button by way of the dialog.
    bsSkinButtonSubmitSoftware->setAutoDefault(false);
    bar->addWidget(bsSkinButtonSubmitSoftware);
    bar->addStretch(1);
    m_closeButton = new QToolButton(bsSkinPanelTool);
    m_closeButton->setObjectName(QStringLiteral("bsSkinButtonClose"));
    m_closeButton->setText(QStringLiteral("✕"));
    m_closeButton->setToolTip(QStringLiteral("后退"));
    m_closeButton->setAccessibleName(QStringLiteral("关闭"));
    m_closeButton->setAutoRaise(true);
    bar->addWidget(m_closeButton);
    layout->addWidget(bsSkinPanelTool);
    connect(bsSkinButtonSubmitSoftware, &QPushButton::clicked, this, &TFormManageSoftware::bsSkinButtonSubmitSoftwareClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    // The title bar is the window's caption.
    bsSkinPanelTool->installEventFilter(this);
    // The bar's two buttons get no filter, so their clicks still work.
    LabelTitle->installEventFilter(this);

    // The catalogue's dialogs are ordinary ones: it takes no part in the bridge.
    m_view = CreateServiceView(this, {});
    QWidget* view = m_view->Widget();
    view->setObjectName(QStringLiteral("crm"));
    view->setAccessibleName(QStringLiteral("软件市场"));
    view->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(view, 1);
    // Connected before the page loads, so no download request can be missed.
    connect(m_view.get(), &TabView::DownloadRequested, this, &TFormManageSoftware::CatalogueDownload);
    m_view->Navigation().Load(SoftwarePageUrl());
}

TFormManageSoftware::~TFormManageSoftware() = default;

void TFormManageSoftware::bsSkinButtonSubmitSoftwareClick()
{
    Q_EMIT OpenInNewTab(SoftwareSubmitUrl(), 0);
    accept();
}

// An address already in the queue only brings a message. Otherwise a request starting at byte 0
// goes out, with the suggested name and size passed on unchanged. The window stays open in both
// cases, so further downloads can be picked.
void TFormManageSoftware::CatalogueDownload(const QString& address, const QString& suggestedName, qint64 totalBytes)
{
    if (m_queue.DownloadExists(address)) {
        ShowMessageBox(QStringLiteral("文件已经在下载任务中！"), MB_ICONINFORMATION, this);
        return;
    }
    TDownloadInfo request;
    request.FileName = suggestedName;
    request.Url = address;
    request.Position = 0;
    request.TotalSize = totalBytes;
    request.State = 0;
    Q_EMIT NewDownloadRequested(request);
}

// Replaces the system caption the frameless window lacks: a left press on the bar or title starts
// a move run by the window system. windowHandle() is null until the native window exists, hence
// the check. The press is swallowed either way, and other events pass through.
bool TFormManageSoftware::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
