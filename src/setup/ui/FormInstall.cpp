/*
 * Builds and drives the installer's window through its states, from Preparing to Finished. The
 * constructor settles the folder, builds the controls and starts a worker that reads the archive;
 * a second worker installs it once LabelSetupClick allows it. Workers touch no widget: each posts
 * an event, which event() hands to OnReady or OnFinished on the window's thread. Of the fields,
 * they use only the atomic m_workers and m_cancel, and the destructor waits for m_workers to reach
 * zero. OnFinished is the one way into Finished, on success and on failure alike.
 */
#include "setup/ui/FormInstall.h"

#include "common/CommonThread.h"
#include "common/Endpoints.h"
#include "common/Log.h"
#include "common/Paths.h"
#include "common/Product.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SelectFolder.h"
#include "setup/Archive.h"
#include "setup/InstallFolder.h"
#include "setup/Installer.h"
#include "setup/Payload.h"
#include "history/ui/BusyIndicator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace {

constexpr int FormWidth = 500;
constexpr int FormHeight = 400;
constexpr int FormHeightAdvanced = 444;

// Carries the outcome of reading the archive to the window's thread. An empty Payload means
// failure, and Error then holds the reason. Qt deletes the event after delivery, so the receiver
// copies what it wants to keep.
class ReadyEvent : public QEvent {
public:
    ReadyEvent(QByteArray payload, QString error)
        : QEvent(static_cast<QEvent::Type>(WM_SETUP_READY))
        , Payload(std::move(payload))
        , Error(std::move(error))
    {
    }
    QByteArray Payload;
    QString Error;
};

// Carries the outcome of the installation. event() casts by the type number alone, so no other
// class may be posted with this number.
class FinishedEvent : public QEvent {
public:
    FinishedEvent(bool ok, QString error)
        : QEvent(static_cast<QEvent::Type>(WM_SETUP_FINISHED))
        , Ok(ok)
        , Error(std::move(error))
    {
    }
    bool Ok;
    QString Error;
};

// The 500 x 400 background: a blue band with the product's mark over white.
QPixmap BackgroundPicture()
{
    // The picture has the opened height of 444, so its white part also lies behind Panel1 when the
    // window grows.
    QPixmap picture(FormWidth, FormHeightAdvanced);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, FormWidth, 200);
    band.setColorAt(0, QColor(0x1E, 0x6F, 0xD9));
    band.setColorAt(1, QColor(0x35, 0xA4, 0xF4));
    painter.fillRect(QRect(0, 0, FormWidth, 200), band);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QPoint(410, 120), 70, 70);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(QPoint(410, 120), 42, 42);
    painter.setBrush(QColor(0x1E, 0x6F, 0xD9));
    painter.drawEllipse(QPoint(410, 120), 26, 26);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(QPoint(410, 120), 14, 14);
    painter.save();
    painter.translate(430, 140);
    painter.rotate(45);
    painter.fillRect(QRectF(-6, -4, 26, 8), QColor(255, 255, 255, 230));
    painter.restore();
    return picture;
}

// The stored pictures "Check" and "Uncheck" of the agreement mark.
QIcon CheckPicture(bool checked)
{
    QPixmap picture(17, 17);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2D, 0x8C, 0xF0));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 16, 16), 3, 3);
        QPen pen(Qt::white, 2);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({ QPointF(4, 8.5), QPointF(7.5, 12), QPointF(13, 5) }));
    } else {
        painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 16, 16), 3, 3);
    }
    return QIcon(picture);
}

// The size is in pixels, like the fixed geometry of the controls, so the text keeps its proportion
// to them whatever the screen's DPI.
QFont YaHei(int pixels)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixels);
    return font;
}

QPushButton* LinkButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #2D8CF0; border: none; background: transparent; padding: 0; }"
                                         "QPushButton:focus { text-decoration: underline; }"));
    return button;
}

// Runs the task on a thread of its own. The settings are made before Start, and no pointer to the
// thread is kept, so callers count their tasks in m_workers to know when they end.
void RunOnce(std::function<void()> task)
{
    auto* worker = new TCommonThread;
    worker->RepeatCount = 1;
    worker->Interval = 0;
    worker->Synchronized = false;
    worker->SetTask(std::move(task));
    worker->Start();
}

} // namespace

// m_installDir is set before BuildControls, which shows it in EditPath, and StartPreparing comes
// last, when the widgets that OnReady changes exist. The worker's event waits for the event loop,
// so a caller can still connect InstallFinished after construction.
TFormInstall::TFormInstall(const TSetupArguments& arguments, const QString& programFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_silent(arguments.Silent)
    , m_programFile(programFile)
{
    m_installDir = arguments.Folder.isEmpty()
        ? GetProgramFilesDir() + QString::fromUtf8(ProductId) + QLatin1Char('/')
        : NormalInstallFolder(arguments.Folder);
    setObjectName(QStringLiteral("FormInstall"));
    setWindowTitle(QStringLiteral("Quorvane浏览器安装"));
    setAccessibleName(windowTitle());
    BuildControls();
    setFixedSize(FormWidth, FormHeight);
    // Centres the window on the part of the screen that panels leave free. With 1920 x 1080 free,
    // the centres are (959, 539) and (249, 199), so the window goes to (710, 340).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    StartPreparing();
}

// Blocks until the workers have left this object. m_cancel only reaches an installation; a running
// read of the archive is waited for to its end.
TFormInstall::~TFormInstall()
{
    // The workers post to this window; it stays until they are done.
    m_cancel = true;
    while (m_workers.load() > 0)
        QThread::msleep(10);
}

QString TFormInstall::ProgramPath() const
{
    return TInstaller(m_installDir).ProgramPath();
}

QString TFormInstall::UninstallerPath() const
{
    return TInstaller(m_installDir).UninstallerPath();
}

// Lays the controls out at fixed pixel positions. Later children lie above earlier ones, so
// ImageBackground must be created first. The children belong to the window and are deleted with
// it.
void TFormInstall::BuildControls()
{
    ImageBackground = new QLabel(this);
    ImageBackground->setObjectName(QStringLiteral("ImageBackground"));
    ImageBackground->setGeometry(0, 0, FormWidth, FormHeightAdvanced);
    ImageBackground->setPixmap(BackgroundPicture());
    ImageBackground->installEventFilter(this);

    LabelTitle = new QLabel(QString::fromUtf8(ProductDisplayName), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setFont(YaHei(19));
    LabelTitle->setStyleSheet(QStringLiteral("color: white;"));
    LabelTitle->setGeometry(30, 70, 300, 30);
    LabelTitle->installEventFilter(this);

    LabelVersion = new QLabel(QStringLiteral("版本号 V%1").arg(QString::fromUtf8(ProductVersion)), this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setStyleSheet(QStringLiteral("color: white;"));
    LabelVersion->setGeometry(30, 104, 300, 20);
    LabelVersion->installEventFilter(this);

    for (QLabel* label : { LabelTitle, LabelVersion })
        label->setTextFormat(Qt::PlainText);

    LabelSetup = new QPushButton(QStringLiteral("请稍候"), this);
    LabelSetup->setObjectName(QStringLiteral("LabelSetup"));
    LabelSetup->setAccessibleName(QStringLiteral("安装"));
    LabelSetup->setFont(YaHei(21));
    LabelSetup->setCursor(Qt::PointingHandCursor);
    LabelSetup->setEnabled(false);
    LabelSetup->setGeometry(150, 240, 200, 52);
    LabelSetup->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #2D8CF0; border: none; border-radius: 4px; }"
        "QPushButton:disabled { background: #9CC8F7; }"
        "QPushButton:focus { border: 2px solid #1E6FD9; }"));
    connect(LabelSetup, &QPushButton::clicked, this, &TFormInstall::LabelSetupClick);

    LabelPrompt = new QLabel(QStringLiteral("Quorvane浏览器正在安装中，请勿关闭！"), this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    LabelPrompt->setTextFormat(Qt::PlainText);
    LabelPrompt->setStyleSheet(QStringLiteral("color: #2D8CF0;"));
    LabelPrompt->setAlignment(Qt::AlignCenter);
    LabelPrompt->setGeometry(60, 305, 400, 20);
    LabelPrompt->hide();

    ImageLoading = new TBusyIndicator(this);
    ImageLoading->setObjectName(QStringLiteral("ImageLoading"));
    ImageLoading->move(110, 307);
    ImageLoading->hide();

    ImageLicense = new QToolButton(this);
    ImageLicense->setObjectName(QStringLiteral("ImageLicense"));
    ImageLicense->setAccessibleName(QStringLiteral("阅读并接受使用许可协议"));
    ImageLicense->setAutoRaise(true);
    ImageLicense->setIconSize(QSize(17, 17));
    ImageLicense->setGeometry(28, 361, 21, 21);
    ImageLicense->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(ImageLicense, &QToolButton::clicked, this, [this] { CheckBoxLicense->toggle(); });

    // The box itself is drawn by ImageLicense; the check box keeps the state and the text.
    CheckBoxLicense = new QCheckBox(QStringLiteral("阅读并接受"), this);
    CheckBoxLicense->setObjectName(QStringLiteral("CheckBoxLicense"));
    CheckBoxLicense->setAccessibleName(QStringLiteral("阅读并接受"));
    CheckBoxLicense->setChecked(true);
    CheckBoxLicense->setStyleSheet(QStringLiteral("QCheckBox { color: #666666; background: transparent; }"
                                                  "QCheckBox::indicator { width: 0; height: 0; }"));
    CheckBoxLicense->setGeometry(52, 361, 80, 21);
    connect(CheckBoxLicense, &QCheckBox::toggled, this, &TFormInstall::CheckBoxLicenseChange);
    // setChecked above ran before the connection was made, so the first picture has to be set by a
    // direct call.
    CheckBoxLicenseChange();

    LabelLicense = LinkButton(this, QStringLiteral("LabelLicense"), QStringLiteral("使用许可协议"));
    LabelLicense->setGeometry(128, 361, 90, 21);
    connect(LabelLicense, &QPushButton::clicked, this, &TFormInstall::LabelLicenseClick);

    LabelAdvanced = LinkButton(this, QStringLiteral("LabelAdvanced"), QStringLiteral("自定义"));
    LabelAdvanced->setGeometry(410, 361, 60, 21);
    LabelAdvanced->setProperty("tag", 0);
    connect(LabelAdvanced, &QPushButton::clicked, this, &TFormInstall::LabelAdvancedClick);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // At y = 400 the row lies just below the closed window; it comes into view when
    // LabelAdvancedClick raises the height to 444.
    Panel1->setGeometry(0, FormHeight, FormWidth, FormHeightAdvanced - FormHeight);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(28, 6, 28, 10);
    auto* labelTo = new QLabel(QStringLiteral("安装到："), Panel1);
    labelTo->setTextFormat(Qt::PlainText);
    EditPath = new QLineEdit(m_installDir, Panel1);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setAccessibleName(QStringLiteral("安装到"));
    EditPath->setReadOnly(true);
    labelTo->setBuddy(EditPath);
    ImageSelPath = new QToolButton(Panel1);
    ImageSelPath->setObjectName(QStringLiteral("ImageSelPath"));
    ImageSelPath->setAccessibleName(QStringLiteral("选择安装目录"));
    ImageSelPath->setToolTip(QStringLiteral("选择安装目录"));
    ImageSelPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(ImageSelPath, &QToolButton::clicked, this, &TFormInstall::ImageSelPathClick);
    row->addWidget(labelTo);
    row->addWidget(EditPath, 1);
    row->addWidget(ImageSelPath);

    SpeedButtonMin = new QToolButton(this);
    SpeedButtonMin->setObjectName(QStringLiteral("SpeedButtonMin"));
    SpeedButtonMin->setText(QStringLiteral("—"));
    SpeedButtonMin->setAccessibleName(QStringLiteral("最小化"));
    SpeedButtonMin->setGeometry(440, 4, 26, 24);
    connect(SpeedButtonMin, &QToolButton::clicked, this, &QWidget::showMinimized);
    SpeedButtonClose = new QToolButton(this);
    SpeedButtonClose->setObjectName(QStringLiteral("SpeedButtonClose"));
    SpeedButtonClose->setText(QStringLiteral("✕"));
    SpeedButtonClose->setAccessibleName(QStringLiteral("关闭"));
    SpeedButtonClose->setGeometry(468, 4, 26, 24);
    connect(SpeedButtonClose, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton* button : { SpeedButtonMin, SpeedButtonClose })
        button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"
                                             "QToolButton:hover, QToolButton:focus { background: rgba(255,255,255,60); }"));

    setTabOrder(LabelSetup, ImageLicense);
    setTabOrder(ImageLicense, CheckBoxLicense);
    setTabOrder(CheckBoxLicense, LabelLicense);
    setTabOrder(LabelLicense, LabelAdvanced);
    setTabOrder(LabelAdvanced, ImageSelPath);
    setTabOrder(ImageSelPath, SpeedButtonMin);
    setTabOrder(SpeedButtonMin, SpeedButtonClose);
}

// Reads and checks the archive on a worker. A payload that fails the check is emptied, so OnReady
// has one test for both kinds of failure.
void TFormInstall::StartPreparing()
{
    m_state = Preparing;
    const QString file = m_programFile;
    // Counted before the thread starts. Counted inside it, the destructor could see zero and let
    // the window go while the worker was about to begin.
    ++m_workers;
    RunOnce([this, file] {
        QString error;
        QByteArray payload = ReadPayload(file, &error);
        if (!payload.isEmpty() && !CheckArchive(payload, &error))
            payload.clear();
        QCoreApplication::postEvent(this, new ReadyEvent(std::move(payload), error));
        // This must be the last step, after the event is posted: once the count is zero the
        // destructor may let the window go.
        --m_workers;
    });
}

// Takes the workers' events on the window's thread, where widgets may be changed, and passes other
// events to QWidget. The numbers 0x7E9 and 0x7EA are 2025 and 2026, above QEvent::User (1000), so
// they meet none of Qt's own types.
bool TFormInstall::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_SETUP_READY)) {
        auto* ready = static_cast<ReadyEvent*>(event);
        OnReady(ready->Payload, ready->Error);
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(WM_SETUP_FINISHED)) {
        auto* finished = static_cast<FinishedEvent*>(event);
        OnFinished(finished->Ok, finished->Error);
        return true;
    }
    return QWidget::event(event);
}

// Ends the Preparing state. Without a payload it goes straight to OnFinished: the log gets the
// exact reason, the user the text of SetupText::BrokenPayload(). With one, silent mode installs at
// once, since there is no visible button to click.
void TFormInstall::OnReady(const QByteArray& payload, const QString& error)
{
    if (payload.isEmpty()) {
        WriteLog(QStringLiteral("Setup: ") + error);
        OnFinished(false, SetupText::BrokenPayload());
        return;
    }
    m_payload = payload;
    m_state = Ready;
    LabelSetup->setText(QStringLiteral("安装"));
    LabelSetup->setEnabled(true);
    if (m_silent)
        LabelSetupClick();
    else
        LabelSetup->setFocus();
}

// Starts the installation. The state test makes a second click, or a call before the archive is
// ready, do nothing. Silent mode passes the licence test because BuildControls checks the box.
void TFormInstall::LabelSetupClick()
{
    if (m_state != Ready)
        return;
    if (!CheckBoxLicense->isChecked()) {
        ShowMessageBox(QStringLiteral("请先勾选使用许可协议！"), 0, this);
        return;
    }
    // Set before the worker starts, so that from here on closeEvent asks for a cancel and
    // SetInstallDir refuses a new folder.
    m_state = Installing;
    ImageLoading->Start();
    LabelSetup->setText(QStringLiteral("安装中"));
    LabelSetup->setEnabled(false);
    LabelPrompt->setText(QStringLiteral("Quorvane浏览器正在安装中，请勿关闭！"));
    LabelPrompt->show();
    ImageSelPath->setEnabled(false);

    // The worker gets copies, as it must not read fields that the window's thread may change.
    // QByteArray shares its data, so the archive itself is not duplicated.
    const QString folder = m_installDir;
    const QByteArray payload = m_payload;
    ++m_workers;
    RunOnce([this, folder, payload] {
        TInstaller installer(folder);
        QString error;
        const bool ok = installer.Install(payload, &m_cancel, &error);
        QCoreApplication::postEvent(this, new FinishedEvent(ok, error));
        --m_workers;
    });
}

// Ends with InstallFinished and close(), also when the archive was never usable. The state must
// change before close(), since closeEvent refuses while it is Installing. After a cancel
// (m_closeWhenDone) it neither starts the browser nor reports an error, even if the installation
// was complete before it saw the request.
void TFormInstall::OnFinished(bool ok, const QString& error)
{
    m_state = Finished;
    m_succeeded = ok;
    m_payload.clear();
    ImageLoading->Stop();
    if (ok) {
        if (!m_closeWhenDone && !QProcess::startDetached(ProgramPath(), {}, m_installDir))
            WriteLog(QStringLiteral("Setup: cannot start ") + ProgramPath());
    } else if (!m_closeWhenDone) {
        WriteLog(QStringLiteral("Setup: ") + error);
        if (!m_silent)
            ShowMessageBox(error, 0, this);
    }
    Q_EMIT InstallFinished(ok, error);
    close();
}

void TFormInstall::closeEvent(QCloseEvent* event)
{
    // An installation cut off half-way would leave files without a manifest: it is asked to
    // stop, takes back what it laid down, and the window closes then.
    if (m_state == Installing) {
        m_cancel = true;
        m_closeWhenDone = true;
        LabelPrompt->setText(QStringLiteral("正在取消安装…"));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The property "tag" holds the state of the row, 0 for closed and 1 for open, and each call flips
// it. The window's size is fixed, so setFixedSize is what moves it from 400 to 444 and back.
void TFormInstall::LabelAdvancedClick()
{
    const int tag = LabelAdvanced->property("tag").toInt() == 0 ? 1 : 0;
    LabelAdvanced->setProperty("tag", tag);
    LabelAdvanced->setText(tag == 1 ? QStringLiteral("收起") : QStringLiteral("自定义"));
    LabelAdvanced->setAccessibleName(LabelAdvanced->text());
    setFixedSize(FormWidth, tag == 1 ? FormHeightAdvanced : FormHeight);
}

// An empty folder changes nothing. A change is also refused in Installing and Finished, where the
// worker already has its copy and ProgramPath must keep naming the folder that was installed to.
void TFormInstall::SetInstallDir(const QString& folder)
{
    if (folder.isEmpty() || m_state == Installing || m_state == Finished)
        return;
    m_installDir = NormalInstallFolder(folder);
    EditPath->setText(m_installDir);
}

void TFormInstall::ImageSelPathClick()
{
    SetInstallDir(SelectFolder(this, EditPath->text()));
}

void TFormInstall::CheckBoxLicenseChange()
{
    ImageLicense->setIcon(CheckPicture(CheckBoxLicense->isChecked()));
}

void TFormInstall::LabelLicenseClick()
{
    QDesktopServices::openUrl(QUrl(ServiceRoot() + QStringLiteral("xy.htm")));
}

// The frameless window has no title bar to drag, so a left press hands the move to the window
// system. windowHandle() is null until the native window exists.
void TFormInstall::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

// Gives the same drag to presses on the background and the two title labels, which cover the
// window. Returning true ends the press here, so it does not travel on to mousePressEvent and
// start a second move.
bool TFormInstall::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
