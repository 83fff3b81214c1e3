/*
 * Shows a frameless window that starts the removal, stays open while it runs and reports how it
 * ended. A click, or a queued call in silent mode, takes m_state from Waiting to Removing and
 * gives the work to one worker. The worker posts a FinishedEvent, which event() passes to
 * OnFinished in the GUI thread; that sets Finished, reports and closes. The worker uses the form
 * only for postEvent and m_workers, so the widgets are left to the GUI thread.
 */
#include "uninstall/ui/FormUninstall.h"

#include "common/CommonThread.h"
#include "common/Log.h"
#include "common/ui/MessageBox.h"
#include "history/ui/BusyIndicator.h"
#include "uninstall/Uninstaller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QToolButton>
#include <QWindow>

namespace {

// How long a browser gets to close on SIGTERM before it is killed.
constexpr int GraceMs = 3000;

// Carries the result from the worker to the GUI thread. It is created on the heap because
// postEvent takes ownership.
class FinishedEvent : public QEvent {
public:
    explicit FinishedEvent(int result)
        : QEvent(static_cast<QEvent::Type>(WM_UNINSTALL_FINISHED))
        , Result(result)
    {
    }
    int Result;
};

// The 64 x 64 product picture.
QPixmap ProductPicture()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2D, 0x8C, 0xF0));
    // The discs are painted from large to small, since each covers the one before: radii 30, 17
    // and 9 leave a white ring 8 pixels wide.
    painter.drawEllipse(QPointF(32, 32), 30, 30);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 32), 17, 17);
    painter.setBrush(QColor(0x2D, 0x8C, 0xF0));
    painter.drawEllipse(QPointF(32, 32), 9, 9);
    // Moving the origin first makes (44, 44) the pivot, so the bar runs from there to the lower
    // right.
    painter.translate(44, 44);
    painter.rotate(45);
    painter.fillRect(QRectF(-4, -4, 18, 8), Qt::white);
    return picture;
}

} // namespace

TFormUninstall::TFormUninstall(const QString& installDir, bool silent, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_installDir(installDir)
    , m_silent(silent)
{
    setObjectName(QStringLiteral("FormUninstall"));
    setWindowTitle(QStringLiteral("Quorvane浏览器卸载"));
    setAccessibleName(windowTitle());
    setFixedSize(500, 260);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    ImageBakcground = new QLabel(this);
    ImageBakcground->setObjectName(QStringLiteral("ImageBakcground"));
    ImageBakcground->setPixmap(ProductPicture());
    // The window's size is fixed, so positions are absolute: (500 - 64) / 2 = 218 centres the
    // picture.
    ImageBakcground->setGeometry(218, 40, 64, 64);
    // Presses on the picture go to the form, which can then be dragged from here.
    ImageBakcground->setAttribute(Qt::WA_TransparentForMouseEvents);

    LabelPrompt = new QLabel(UninstallText::Prompt(), this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    LabelPrompt->setTextFormat(Qt::PlainText);
    LabelPrompt->setAlignment(Qt::AlignCenter);
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(20);
    LabelPrompt->setFont(song);
    LabelPrompt->setStyleSheet(QStringLiteral("color: #2D8CF0;"));
    LabelPrompt->setGeometry(20, 120, 460, 32);
    LabelPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);

    ImageLoading = new TBusyIndicator(this);
    ImageLoading->setObjectName(QStringLiteral("ImageLoading"));
    ImageLoading->move(242, 175);
    ImageLoading->hide();

    SpeedButtonUnInstall = new QPushButton(QStringLiteral("开始卸载"), this);
    SpeedButtonUnInstall->setObjectName(QStringLiteral("SpeedButtonUnInstall"));
    SpeedButtonUnInstall->setAccessibleName(QStringLiteral("开始卸载"));
    SpeedButtonUnInstall->setGeometry(212, 200, 75, 26);
    SpeedButtonUnInstall->setDefault(true);
    connect(SpeedButtonUnInstall, &QPushButton::clicked, this, &TFormUninstall::SpeedButtonUnInstallClick);

    SpeedButtonClose = new QToolButton(this);
    SpeedButtonClose->setObjectName(QStringLiteral("SpeedButtonClose"));
    SpeedButtonClose->setText(QStringLiteral("✕"));
    SpeedButtonClose->setAccessibleName(QStringLiteral("关闭"));
    SpeedButtonClose->setAutoRaise(true);
    SpeedButtonClose->setGeometry(470, 4, 26, 24);
    connect(SpeedButtonClose, &QToolButton::clicked, this, &QWidget::close);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    SpeedButtonUnInstall->setFocus();
    // The queued call runs once the event loop does, so the caller has time to connect
    // RemovalFinished after construction.
    if (m_silent)
        QMetaObject::invokeMethod(this, &TFormUninstall::SpeedButtonUnInstallClick, Qt::QueuedConnection);
}

TFormUninstall::~TFormUninstall()
{
    // The worker's task holds a pointer to this form, so the form must not go away before the task
    // has finished with it.
    while (m_workers.load() > 0)
        QThread::msleep(10);
}

void TFormUninstall::SpeedButtonUnInstallClick()
{
    // Only the first call starts a removal; neither a running nor a finished one can be started
    // again.
    if (m_state != Waiting)
        return;
    m_state = Removing;
    ImageLoading->Start();
    SpeedButtonUnInstall->setEnabled(false);
    LabelPrompt->setText(UninstallText::Working());

    const QString folder = m_installDir;
    // Counted before the worker starts, so the destructor cannot see zero while a task is still to
    // run.
    ++m_workers;
    auto* worker = new TCommonThread;
    worker->RepeatCount = 1;
    worker->Interval = 0;
    worker->Synchronized = false;
    worker->SetTask([this, folder] {
        TUninstaller uninstaller(folder);
        TUninstaller::Result result = uninstaller.Check();
        // Programs are ended only after the check has passed, so a folder without a manifest has
        // no process stopped. They end before Remove because a running browser could write new
        // files into folders that must become empty.
        if (result == TUninstaller::Removed) {
            EndRunningPrograms(uninstaller.ProgramPath(), GraceMs);
            result = uninstaller.Remove();
            for (const QString& path : uninstaller.Left())
                WriteLog(QStringLiteral("UnInstall: cannot remove ") + path);
        }
        // Posted before the count drops: once it is zero the destructor may go on, and this
        // pointer could no longer be used.
        QCoreApplication::postEvent(this, new FinishedEvent(static_cast<int>(result)));
        --m_workers;
    });
    worker->Start();
}

bool TFormUninstall::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_UNINSTALL_FINISHED)) {
        OnFinished(static_cast<FinishedEvent*>(event)->Result);
        return true;
    }
    return QWidget::event(event);
}

void TFormUninstall::OnFinished(int result)
{
    // Set before close() below, because closeEvent refuses to close while the state is Removing.
    m_state = Finished;
    m_result = result;
    ImageLoading->Stop();
    QString message;
    if (result == TUninstaller::NoManifest)
        message = UninstallText::NoManifest(m_installDir);
    else if (result == TUninstaller::Refused)
        message = UninstallText::Refused(m_installDir);
    // The message is empty for Removed, even when some paths were left; those are only logged by
    // the worker.
    if (!message.isEmpty()) {
        WriteLog(QStringLiteral("UnInstall: ") + message);
        if (!m_silent && !m_closeWhenDone)
            ShowMessageBox(message, 0, this);
    }
    // State and result are already set here, so a receiver can read both from the form.
    Q_EMIT RemovalFinished(result);
    close();
}

void TFormUninstall::closeEvent(QCloseEvent* event)
{
    // The removal is short and leaves a consistent state only when it completes.
    if (m_state == Removing) {
        // The wish to close is only remembered. OnFinished closes the window in either case; the
        // flag just keeps its message box from appearing.
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFormUninstall::mousePressEvent(QMouseEvent* event)
{
    // A frameless window has no title bar, so the window system is asked to move it. windowHandle
    // is null until the native window exists.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TFormUninstall::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(240, 240, 240));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so 499 x 259
    // keeps the right and bottom edges inside the 500 x 260 window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
