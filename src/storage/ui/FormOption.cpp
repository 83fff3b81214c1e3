/*
 * Builds a three-page settings form and keeps a TConfig in step with it. The constructor creates
 * the selectors and the pages, FormShow then fills the controls from m_config with their signals
 * blocked, and SelectPage brings up the first page. From then on data flows the other way: Watch
 * routes focus loss and toggles to StoreControl, which updates the matching m_config member and
 * writes it through WriteValue. The download folder takes its own path through
 * ButtonChangeFolderClick. All pages must exist before FormShow runs, since it touches controls on
 * each of them.
 */
#include "storage/ui/FormOption.h"

#include "common/Messages.h"
#include "common/Paths.h"
#include "common/ui/SelectFolder.h"
#include "storage/Config.h"
#include "storage/ui/HotKeyEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the page is destroyed, so Instance() returns null and not a
// dangling address once the tab is gone.
QPointer<TFormOption> g_optionsPage;

// Selectors start at x = 20 and are 140 wide, so they end at 160, short of the panel's 180. With a
// step of 44 and a height of 34 their tops are 40, 84 and 128, leaving gaps of 10.
constexpr int kPanelWidth = 180;
constexpr int kSelectorTop = 40;
constexpr int kSelectorStep = 44;
const QSize kSelectorSize(140, 34);

struct ShortcutRow {
    const char* group;
    const char* caption;
    const char* keys;
};

// Rows of one group must stay together: BuildHotKeysPage opens a new box whenever the group
// differs from the row before, so a stray row would give a second box with the same title. A
// caption may repeat, as the Ctrl + R and F5 rows do. This is display text; changing it rebinds no
// key.
const ShortcutRow kShortcuts[] = {
    { "浏览类", "弹出地址栏下拉列表", "F4" },
    { "浏览类", "刷新（重新载入）", "Ctrl + R" },
    { "浏览类", "刷新（重新载入）", "F5" },
    { "浏览类", "停止", "Esc" },
    { "浏览类", "全屏显示", "F11" },
    { "浏览类", "开发人员选项", "F12" },
    { "浏览类", "查找", "Ctrl + F" },
    { "浏览类", "页面放大", "Ctrl + +" },
    { "浏览类", "页面缩小", "Ctrl + -" },
    { "浏览类", "恢复页面到100%", "Ctrl + 0" },
    { "浏览类", "选中地址栏", "Alt + D" },
    { "浏览类", "后退", "Alt + ←" },
    { "浏览类", "前进", "Alt + →" },
    { "标签类", "新建主页标签", "Alt + Home" },
    { "标签类", "打开新窗口", "Ctrl + N" },
    { "标签类", "新建标签", "Ctrl + T" },
    { "标签类", "关闭当前标签", "Ctrl + W" },
    { "标签类", "切换到下一标签", "Ctrl + Tab" },
    { "标签类", "切换到上一标签", "Ctrl + Shift + Tab" },
    { "标签类", "切换到指定标签", "Ctrl + 标签索引（0~9）" },
    { "工具类", "添加收藏", "Ctrl + D" },
    { "工具类", "显示/隐藏收藏栏", "Ctrl + B" },
    { "工具类", "整理收藏夹", "Ctrl + M" },
    { "工具类", "浏览历史管理", "Ctrl + H" },
    { "工具类", "清除上网痕迹", "Ctrl + Shift + Delete" },
    { "工具类", "打开最后关闭标签页", "Ctrl + Shift + T" },
    { "工具类", "翻译", "Alt + T" },
};

// Fixing the format stops QLabel from guessing whether a text is rich text, so a character such as
// < would be shown as it is.
QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Returns the widget in its own type, so that creating it, naming it and assigning it to a typed
// member fit in one expression.
template <typename T>
T* Named(T* widget, const char* name, const QString& accessible)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

// Shown only: the folder is made when a download needs it.
QString BuiltInDownloadFolder()
{
    // A non-empty DownloadDir wins. Otherwise the folder name is appended without a separator, so
    // GetXdgDownloadDir() has to end in a slash for the result to be a subfolder.
    return DownloadDir.isEmpty() ? GetXdgDownloadDir() + QStringLiteral("Quorvane浏览器下载/") : DownloadDir;
}

} // namespace

// config is held by reference and must outlive the page, including its destructor, which can still
// write to it.
TFormOption::TFormOption(TConfig& config, const QString& homePage, QObject* mainWindow, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
    , m_homePage(homePage)
    , m_mainWindow(mainWindow)
{
    g_optionsPage = this;
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(QStringLiteral("选项设置"));

    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    // The panel lies over the left 20 pixels of the page stack. A plain child widget paints no
    // background of its own, so without this the page would show through.
    PanelLeft->setAutoFillBackground(true);
    // The position in this list is the page number. It has to match names, the m_selectors.at()
    // calls below and the order of the addWidget calls on bsSkinPageControl.
    const QStringList captions = { QStringLiteral("基本设置"), QStringLiteral("下载设置"), QStringLiteral("快捷键设置") };
    const char* const names[] = { "LabelBasic", "LabelDownload", "LabelHotKeys" };
    for (int page = 0; page < captions.size(); ++page) {
        auto* selector = Named(new QPushButton(captions.at(page), PanelLeft), names[page], captions.at(page));
        selector->setFlat(true);
        selector->setProperty("tag", page);
        selector->setGeometry(QRect(QPoint(20, kSelectorTop + page * kSelectorStep), kSelectorSize));
        selector->installEventFilter(this);
        connect(selector, &QPushButton::clicked, this, [this, page] { SelectPage(page); });
        m_selectors << selector;
    }
    LabelBasic = m_selectors.at(0);
    LabelDownload = m_selectors.at(1);
    LabelHotKeys = m_selectors.at(2);
    // This button gets no click handler. SelectPage lays it over the chosen selector and gives it
    // that selector's text, which is why its accessible name starts out empty.
    bsSkinButtonSel = Named(new QPushButton(PanelLeft), "bsSkinButtonSel", QString());
    bsSkinButtonSel->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; }"));

    bsSkinPageControl = new QStackedWidget(this);
    bsSkinPageControl->setObjectName(QStringLiteral("bsSkinPageControl"));
    bsSkinPageControl->addWidget(BuildBasicPage());
    bsSkinPageControl->addWidget(BuildDownloadPage());
    bsSkinPageControl->addWidget(BuildHotKeysPage());
    // Below the panel's edge, so the selection button stays in view.
    bsSkinPageControl->lower();
    PanelLeft->raise();

    FormShow();
    SelectPage(0);
    resize(900, 600);
}

// The child widgets are still alive here, because ~QWidget deletes them after this body, so
// StoreControl can read them. focusWidget() gives the child that last took the focus inside this
// page, even when another window is active.
TFormOption::~TFormOption()
{
    // Closing the tab (Ctrl+W) takes the page away without a focus change: the value being
    // typed is kept all the same.
    if (QWidget* focused = focusWidget())
        StoreControl(focused);
}

TFormOption* TFormOption::Instance()
{
    return g_optionsPage;
}

// The page is created without a parent and belongs to bsSkinPageControl once the constructor adds
// it. No values are set here; FormShow does that for all pages together.
QWidget* TFormOption::BuildBasicPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 24, 24, 24);
    layout->setSpacing(14);

    auto* startup = new QGroupBox(QStringLiteral("启动时打开"), page);
    auto* startupLayout = new QVBoxLayout(startup);
    RadioButtonLastPages = Named(new QRadioButton(QStringLiteral("上次退出时未关闭的页面"), startup), "RadioButtonLastPages",
        QStringLiteral("上次退出时未关闭的页面"));
    RadioButtonHomePage = Named(new QRadioButton(QStringLiteral("主页"), startup), "RadioButtonHomePage", QStringLiteral("主页"));
    EditHomePage = Named(new QLineEdit(startup), "EditHomePage", QStringLiteral("主页"));
    auto* homeRow = new QHBoxLayout;
    homeRow->addWidget(RadioButtonHomePage);
    homeRow->addWidget(EditHomePage, 1);
    startupLayout->addWidget(RadioButtonLastPages);
    startupLayout->addLayout(homeRow);
    // Checking one button of the group unchecks the other, so a single choice fires toggled on
    // both.
    auto* startupGroup = new QButtonGroup(startup);
    startupGroup->addButton(RadioButtonLastPages);
    startupGroup->addButton(RadioButtonHomePage);

    auto* ads = new QGroupBox(QStringLiteral("过滤广告"), page);
    auto* adsLayout = new QVBoxLayout(ads);
    CheckBoxFilterPopups = Named(new QCheckBox(QStringLiteral("过滤弹出窗口"), ads), "CheckBoxFilterPopups",
        QStringLiteral("过滤弹出窗口"));
    adsLayout->addWidget(CheckBoxFilterPopups);

    auto* boss = new QGroupBox(QStringLiteral("老板键"), page);
    auto* bossLayout = new QGridLayout(boss);
    CheckBoxBossKey = Named(new QCheckBox(QStringLiteral("启用老板键"), boss), "CheckBoxBossKey", QStringLiteral("启用老板键"));
    HotKeyBossKey = Named(new THotKeyEdit(boss), "HotKeyBossKey", QStringLiteral("老板键"));
    HotKeyBossKey->setMaximumWidth(200);
    bossLayout->addWidget(CheckBoxBossKey, 0, 0);
    bossLayout->addWidget(HotKeyBossKey, 0, 1);
    bossLayout->addWidget(PlainLabel(QStringLiteral("例如：Alt + X"), boss), 0, 2);
    bossLayout->addWidget(PlainLabel(QStringLiteral("按下Backspace可以清除老板键设置"), boss), 1, 1, 1, 2);
    // The empty column 3 takes the spare width, which keeps the check box, the key field and the
    // hints together on the left.
    bossLayout->setColumnStretch(3, 1);

    auto* browser = new QGroupBox(QStringLiteral("默认浏览器"), page);
    auto* browserLayout = new QVBoxLayout(browser);
    CheckBoxDefaultBrowser = Named(new QCheckBox(QStringLiteral("是否默认浏览器"), browser), "CheckBoxDefaultBrowser",
        QStringLiteral("是否默认浏览器"));
    browserLayout->addWidget(CheckBoxDefaultBrowser);

    // The casts give the braced list one element type; with mixed pointer types the range-for
    // could not deduce it.
    for (QWidget* group : { static_cast<QWidget*>(startup), static_cast<QWidget*>(ads), static_cast<QWidget*>(boss),
             static_cast<QWidget*>(browser) })
        layout->addWidget(group);
    layout->addStretch(1);

    for (QWidget* control : { static_cast<QWidget*>(RadioButtonLastPages), static_cast<QWidget*>(RadioButtonHomePage),
             static_cast<QWidget*>(EditHomePage), static_cast<QWidget*>(CheckBoxFilterPopups),
             static_cast<QWidget*>(CheckBoxBossKey), static_cast<QWidget*>(HotKeyBossKey),
             static_cast<QWidget*>(CheckBoxDefaultBrowser) })
        Watch(control);
    // Enter stores the address while the focus stays in the field; leaving the field afterwards
    // stores it again through eventFilter.
    connect(EditHomePage, &QLineEdit::returnPressed, this, [this] { StoreControl(EditHomePage); });
    return page;
}

QWidget* TFormOption::BuildDownloadPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 24, 24, 24);
    layout->setSpacing(14);

    auto* place = new QGroupBox(QStringLiteral("下载内容保存位置"), page);
    auto* placeLayout = new QGridLayout(place);
    RadioButtonLastFolder = Named(new QRadioButton(QStringLiteral("使用上次下载目录"), place), "RadioButtonLastFolder",
        QStringLiteral("使用上次下载目录"));
    RadioButtonSetFolder = Named(new QRadioButton(QStringLiteral("设置保存目录"), place), "RadioButtonSetFolder",
        QStringLiteral("设置保存目录"));
    EditDownloadFolder = Named(new QLineEdit(place), "EditDownloadFolder", QStringLiteral("下载内容保存位置"));
    // A path cannot be typed here. It comes from ButtonChangeFolderClick, which stores it itself,
    // so the field is left out of the Watch loop below.
    EditDownloadFolder->setReadOnly(true);
    ButtonChangeFolder = Named(new QPushButton(QStringLiteral("更改..."), place), "ButtonChangeFolder", QStringLiteral("更改..."));
    placeLayout->addWidget(RadioButtonLastFolder, 0, 0, 1, 3);
    placeLayout->addWidget(RadioButtonSetFolder, 1, 0);
    placeLayout->addWidget(EditDownloadFolder, 1, 1);
    placeLayout->addWidget(ButtonChangeFolder, 1, 2);
    placeLayout->setColumnStretch(1, 1);
    auto* folderGroup = new QButtonGroup(place);
    folderGroup->addButton(RadioButtonLastFolder);
    folderGroup->addButton(RadioButtonSetFolder);

    auto* other = new QWidget(page);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    CheckBoxPlaySound = Named(new QCheckBox(QStringLiteral("任务下载完后播放提示音"), other), "CheckBoxPlaySound",
        QStringLiteral("任务下载完后播放提示音"));
    CheckBoxConfirmDelete = Named(new QCheckBox(QStringLiteral("删除下载任务时，显示删除确认提示"), other),
        "CheckBoxConfirmDelete", QStringLiteral("删除下载任务时，显示删除确认提示"));
    otherLayout->addWidget(CheckBoxPlaySound);
    otherLayout->addWidget(CheckBoxConfirmDelete);

    layout->addWidget(place);
    layout->addWidget(other);
    layout->addStretch(1);

    for (QWidget* control : { static_cast<QWidget*>(RadioButtonLastFolder), static_cast<QWidget*>(RadioButtonSetFolder),
             static_cast<QWidget*>(CheckBoxPlaySound), static_cast<QWidget*>(CheckBoxConfirmDelete) })
        Watch(control);
    connect(ButtonChangeFolder, &QPushButton::clicked, this, &TFormOption::ButtonChangeFolderClick);
    return page;
}

// Returns the scroll area, not the inner page, because the scroll area is what the stack has to
// hold; it owns the inner page after setWidget.
QWidget* TFormOption::BuildHotKeysPage()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 24, 24, 24);
    layout->setSpacing(14);
    QGroupBox* group = nullptr;
    QFormLayout* rows = nullptr;
    for (const ShortcutRow& row : kShortcuts) {
        const QString title = QString::fromUtf8(row.group);
        // The null test covers the first row. Later a changed title simply replaces group and
        // rows, and the following rows go into the new form.
        if (!group || group->title() != title) {
            group = new QGroupBox(title, page);
            rows = new QFormLayout(group);
            rows->setLabelAlignment(Qt::AlignRight);
            layout->addWidget(group);
        }
        auto* keys = new QLineEdit(QString::fromUtf8(row.keys), group);
        keys->setReadOnly(true);
        keys->setMaximumWidth(220);
        keys->setAccessibleName(QString::fromUtf8(row.caption));
        rows->addRow(PlainLabel(QString::fromUtf8(row.caption), group), keys);
    }
    CheckBoxDisableHotKeys = Named(new QCheckBox(QStringLiteral("禁用所有快捷键"), page), "CheckBoxDisableHotKeys",
        QStringLiteral("禁用所有快捷键"));
    layout->addWidget(CheckBoxDisableHotKeys);
    layout->addStretch(1);
    Watch(CheckBoxDisableHotKeys);
    // This comes last, when the page already has its layout; a layout added afterwards could leave
    // the page invisible.
    scroll->setWidget(page);
    return scroll;
}

// A check box stores on both changes, a radio button only when it is turned on, so switching
// between two radio buttons writes the mode once and not twice. The line edits are no
// QAbstractButton, so for them only the focus filter applies.
void TFormOption::Watch(QWidget* control)
{
    control->installEventFilter(this);
    // A tick stored at once is not lost if the tab closes while the box has the focus.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
            if (on || qobject_cast<QCheckBox*>(button))
                StoreControl(button);
        });
    }
}

// The toggled connections made by Watch already exist, so without the blockers a setChecked that
// changes a button could write the value straight back to the configuration. The blockers end when
// the function returns. EditHomePage and HotKeyBossKey need none, as filling them triggers no
// store.
void TFormOption::FormShow()
{
    const QSignalBlocker blockers[] = { QSignalBlocker(RadioButtonLastPages), QSignalBlocker(RadioButtonHomePage),
        QSignalBlocker(CheckBoxFilterPopups), QSignalBlocker(CheckBoxBossKey), QSignalBlocker(CheckBoxDefaultBrowser),
        QSignalBlocker(RadioButtonLastFolder), QSignalBlocker(RadioButtonSetFolder), QSignalBlocker(CheckBoxPlaySound),
        QSignalBlocker(CheckBoxConfirmDelete), QSignalBlocker(CheckBoxDisableHotKeys) };
    RadioButtonLastPages->setChecked(m_config.StartupMode == 0);
    RadioButtonHomePage->setChecked(m_config.StartupMode == 1);
    EditHomePage->setText(m_config.HomePage.isEmpty() ? m_homePage : m_config.HomePage);
    CheckBoxFilterPopups->setChecked(m_config.FilterPopups);
    CheckBoxBossKey->setChecked(m_config.BossKeyEnabled);
    HotKeyBossKey->SetCode(m_config.BossKey);
    CheckBoxDefaultBrowser->setChecked(m_config.DefaultBrowserCheck);
    RadioButtonLastFolder->setChecked(m_config.DownloadFolderMode == 0);
    RadioButtonSetFolder->setChecked(m_config.DownloadFolderMode == 1);
    EditDownloadFolder->setText(m_config.DownloadFolder.isEmpty() ? BuiltInDownloadFolder() : m_config.DownloadFolder);
    CheckBoxPlaySound->setChecked(m_config.PlaySoundOnFinish);
    CheckBoxConfirmDelete->setChecked(m_config.ConfirmDownloadDelete);
    CheckBoxDisableHotKeys->setChecked(m_config.DisableHotKeys);
}

// A page outside the range is ignored before at() is reached. bsSkinButtonSel takes the geometry
// of the chosen selector and is raised above it, so that selector gets no clicks while its page is
// shown.
void TFormOption::SelectPage(int page)
{
    if (page < 0 || page >= m_selectors.size())
        return;
    QPushButton* selector = m_selectors.at(page);
    bsSkinButtonSel->setGeometry(selector->geometry());
    bsSkinButtonSel->setText(selector->text());
    bsSkinButtonSel->setAccessibleName(selector->text());
    bsSkinButtonSel->raise();
    bsSkinPageControl->setCurrentIndex(selector->property("tag").toInt());
}

int TFormOption::CurrentPage() const
{
    return bsSkinPageControl->currentIndex();
}

// Serves the watched controls and the selectors alike; StoreControl ignores a selector because no
// branch matches it. The base class returns false, so the event still reaches its control, after
// the value has been stored.
bool TFormOption::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        StoreControl(watched);
    } else if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // Hovering a selector draws it with a shadow; leaving it removes every shadow.
        for (QPushButton* selector : m_selectors) {
            // The widget owns its effect and deletes the previous one when it is replaced or set
            // to null, so shadows do not pile up. Enter on a watched control matches no selector
            // and also clears them all.
            if (selector == watched && event->type() == QEvent::Enter) {
                auto* shadow = new QGraphicsDropShadowEffect(selector);
                shadow->setBlurRadius(8);
                shadow->setOffset(2, 2);
                selector->setGraphicsEffect(shadow);
            } else {
                selector->setGraphicsEffect(nullptr);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormOption::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PanelLeft->setGeometry(0, 0, kPanelWidth, height());
    // At a width of 900 the stack starts at 160 and is 740 wide, which reaches the right edge. The
    // pages' left margin of 40 puts their content at 200, clear of the panel that ends at 180.
    bsSkinPageControl->setGeometry(kPanelWidth - 20, 0, width() - kPanelWidth + 20, height());
}

// The explicit store is needed because no FocusOut arrives while the window is inactive. It must
// come before setFocus, after which focusWidget() would be the button.
void TFormOption::StoreFocusedControl()
{
    if (QWidget* focused = focusWidget())
        StoreControl(focused);
    bsSkinButtonSel->setFocus();
}

// field must be the m_config member that belongs to key; nothing here checks the pair.
void TFormOption::StoreSwitch(bool* field, int key, bool value)
{
    *field = value;
    m_config.WriteValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Unlike StoreSwitch this does not touch the m_config member, so the caller has to set it as well.
void TFormOption::StoreNumber(int key, int value)
{
    m_config.WriteValue(key, QString::number(value));
}

// The setting is picked by comparing addresses, which is also what makes the casts to QRadioButton
// valid. An object that matches no branch is ignored, so callers may pass whatever has the focus.
// The old value is not compared: each call for a known control writes again.
void TFormOption::StoreControl(QObject* control)
{
    if (control == RadioButtonLastPages || control == RadioButtonHomePage) {
        const bool selected = static_cast<QRadioButton*>(control)->isChecked();
        // Either radio button can report the state of the pair. RadioButtonHomePage checked gives
        // 1, and RadioButtonLastPages unchecked gives 1 too, since its partner is then the chosen
        // one.
        const quint8 mode = control == RadioButtonLastPages ? (selected ? 0 : 1) : (selected ? 1 : 0);
        m_config.StartupMode = mode;
        StoreNumber(TConfig::KeyStartupMode, mode);
    } else if (control == EditHomePage) {
        // The field is rewritten only if trimming changed the text, because setText drops the undo
        // history and moves the cursor. An emptied field is stored as empty, and FormShow then
        // shows m_homePage the next time the page is built.
        const QString text = EditHomePage->text().trimmed();
        if (text != EditHomePage->text())
            EditHomePage->setText(text);
        m_config.HomePage = text;
        m_config.WriteValue(TConfig::KeyHomePage, text);
    } else if (control == CheckBoxFilterPopups) {
        StoreSwitch(&m_config.FilterPopups, TConfig::KeyFilterPopups, CheckBoxFilterPopups->isChecked());
    } else if (control == CheckBoxBossKey) {
        StoreSwitch(&m_config.BossKeyEnabled, TConfig::KeyBossKeyEnabled, CheckBoxBossKey->isChecked());
    } else if (control == HotKeyBossKey) {
        m_config.BossKey = HotKeyBossKey->Code();
        StoreNumber(TConfig::KeyBossKey, HotKeyBossKey->Code());
        // m_config already holds the new code when the event is queued, and postEvent takes
        // ownership of the event. The QPointer is null if the main window object has been
        // destroyed.
        if (m_mainWindow)
            QCoreApplication::postEvent(m_mainWindow, new MessageEvent(WM_BOSS_KEY_CHANGED));
    } else if (control == CheckBoxDefaultBrowser) {
        StoreSwitch(&m_config.DefaultBrowserCheck, TConfig::KeyDefaultBrowserCheck, CheckBoxDefaultBrowser->isChecked());
    } else if (control == RadioButtonLastFolder || control == RadioButtonSetFolder) {
        const bool selected = static_cast<QRadioButton*>(control)->isChecked();
        const quint8 mode = control == RadioButtonLastFolder ? (selected ? 0 : 1) : (selected ? 1 : 0);
        m_config.DownloadFolderMode = mode;
        StoreNumber(TConfig::KeyDownloadFolderMode, mode);
    } else if (control == CheckBoxPlaySound) {
        StoreSwitch(&m_config.PlaySoundOnFinish, TConfig::KeyPlaySoundOnFinish, CheckBoxPlaySound->isChecked());
    } else if (control == CheckBoxConfirmDelete) {
        StoreSwitch(&m_config.ConfirmDownloadDelete, TConfig::KeyConfirmDownloadDelete, CheckBoxConfirmDelete->isChecked());
    } else if (control == CheckBoxDisableHotKeys) {
        StoreSwitch(&m_config.DisableHotKeys, TConfig::KeyDisableHotKeys, CheckBoxDisableHotKeys->isChecked());
    }
}

// An empty result leaves the field and the configuration untouched. DownloadFolderMode is not
// changed here: the folder and the choice to use it are stored separately.
void TFormOption::ButtonChangeFolderClick()
{
    const QString folder = SelectFolder(this, EditDownloadFolder->text());
    if (folder.isEmpty())
        return;
    EditDownloadFolder->setText(folder);
    m_config.DownloadFolder = folder;
    m_config.WriteValue(TConfig::KeyDownloadFolder, folder);
}
