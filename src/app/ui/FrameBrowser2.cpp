/*
 * Builds the window's content as a column of title strip, toolbar and pages, and later slips the
 * favorites bar in between toolbar and pages. Local helpers make the buttons, labels and rows, and
 * the two build methods store the results in public members that other classes use directly. Qt
 * parents own the widgets, so those members are borrowed pointers. Whether the window counts as
 * maximised is kept nowhere but in which of two title buttons is hidden.
 */
#include "app/ui/FrameBrowser2.h"

#include "app/ui/ChromeIcons.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/MainMenu.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabIcons.h"
#include "favorites/ui/FavoritesBar.h"
#include "service/ui/SiteBadge.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a button with either an icon or a caption. A caption switches the style to text only, so
// an icon passed along with it would not show. The caller sets the size and puts the button into a
// row.
QToolButton* Button(QWidget* parent, const char* name, const QString& hint, const QString& icon, const QString& caption = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    // Its hint or caption is what a screen reader says; Tab reaches it, a click leaves the
    // keyboard where it was.
    button->setAccessibleName(hint.isEmpty() ? caption : hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // The tool buttons pass no icon name, and no icon is looked up for them.
    if (!icon.isEmpty())
        button->setIcon(ChromeIcon(icon));
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return button;
}

// The label starts without text or picture; the caller fills it in. The object name lets style
// sheets and findChild pick it out.
TClickLabel* Label(QWidget* parent, const char* name, const QString& hint = {})
{
    auto* label = new TClickLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(hint);
    return label;
}

// Constructing the layout with the panel installs it there, so a panel can have just one Row.
// There is no margin above or below: in the 30 pixel title strip a 26 pixel button has 4 pixels to
// spare.
QHBoxLayout* Row(QWidget* panel, int left, int right, int spacing)
{
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(left, 0, right, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The order of the addWidget calls is the order from top to bottom, and SetFavoritesBar relies on
// the toolbar standing directly before the pages.
TFrameBrowser2::TFrameBrowser2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameBrowser2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildTitleStrip());
    layout->addWidget(BuildToolbar());
    PageControl1 = new TPageControl(this);
    // The stretch of 1 gives the pages all the height left over. In a frame 800 high, 30 for the
    // title and 38 for the toolbar leave 732, less the favorites bar once it is in.
    layout->addWidget(PageControl1, 1);
}

QWidget* TFrameBrowser2::BuildTitleStrip()
{
    bsSkinPanelTitle = new QWidget(this);
    bsSkinPanelTitle->setObjectName(QStringLiteral("bsSkinPanelTitle"));
    bsSkinPanelTitle->setFixedHeight(30);
    // Has Qt paint this widget's background through the style, so a style sheet can colour the
    // strip.
    bsSkinPanelTitle->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* row = Row(bsSkinPanelTitle, 8, 2, 4);

    ImageLogo = Label(bsSkinPanelTitle, "ImageLogo");
    ImageLogo->setPixmap(ChromeIcon(QStringLiteral("logo")).pixmap(18, 18));
    LabelTitle = Label(bsSkinPanelTitle, "LabelTitle");
    bsSkinMainMenuBar = new QMenuBar(bsSkinPanelTitle);
    bsSkinMainMenuBar->setObjectName(QStringLiteral("bsSkinMainMenuBar"));
    // Keeps the menu inside the title strip. On desktops with a global menu bar Qt would otherwise
    // move it out of the window.
    bsSkinMainMenuBar->setNativeMenuBar(false);
    MainMenu = new TMainMenu(bsSkinMainMenuBar);

    bsSkinSpeedButtonChangeSkin = Button(bsSkinPanelTitle, "bsSkinSpeedButtonChangeSkin", QStringLiteral("换肤"), QStringLiteral("skin"));
    bsSkinSpeedButtonMin = Button(bsSkinPanelTitle, "bsSkinSpeedButtonMin", QStringLiteral("最小化"), QStringLiteral("min"));
    bsSkinSpeedButtonMax = Button(bsSkinPanelTitle, "bsSkinSpeedButtonMax", QStringLiteral("最大化"), QStringLiteral("max"));
    bsSkinSpeedButtonRestore = Button(bsSkinPanelTitle, "bsSkinSpeedButtonRestore", QStringLiteral("恢复"), QStringLiteral("restore"));
    bsSkinSpeedButtonClose = Button(bsSkinPanelTitle, "bsSkinSpeedButtonClose", QStringLiteral("关闭"), QStringLiteral("close"));
    // The window shows maximised first: restore is the visible one.
    bsSkinSpeedButtonMax->hide();

    row->addWidget(ImageLogo);
    row->addWidget(LabelTitle);
    row->addSpacing(12);
    row->addWidget(bsSkinMainMenuBar);
    // Takes up the free width, which pushes the window buttons to the right edge.
    row->addStretch(1);
    // A hidden widget takes no room in a row. Maximise and restore are neighbours of equal size
    // and one of them is hidden, so swapping them does not shift the others.
    for (QToolButton* button : { bsSkinSpeedButtonChangeSkin, bsSkinSpeedButtonMin, bsSkinSpeedButtonMax,
                                 bsSkinSpeedButtonRestore, bsSkinSpeedButtonClose }) {
        button->setFixedSize(30, 26);
        row->addWidget(button);
    }
    return bsSkinPanelTitle;
}

// Widgets are created first and added to their rows afterwards; the adding order decides where
// they appear.
QWidget* TFrameBrowser2::BuildToolbar()
{
    bsSkinPanelNavigate = new QWidget(this);
    bsSkinPanelNavigate->setObjectName(QStringLiteral("bsSkinPanelNavigate"));
    bsSkinPanelNavigate->setFixedHeight(38);
    bsSkinPanelNavigate->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* row = Row(bsSkinPanelNavigate, 6, 6, 2);

    bsSkinSpeedButtonBack = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonBack", QStringLiteral("后退"), QStringLiteral("back"));
    bsSkinSpeedButtonForward = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonForward", QStringLiteral("前进"), QStringLiteral("forward"));
    bsSkinSpeedButtonRefresh = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonRefresh", QStringLiteral("刷新"), QStringLiteral("refresh"));
    bsSkinSpeedButtonStop = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonStop", QStringLiteral("停止"), QStringLiteral("stop"));
    bsSkinSpeedButtonHome = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonHome", QStringLiteral("访问主页"), QStringLiteral("home"));
    // Still added to the row below, so showing it later opens a place between refresh and home.
    bsSkinSpeedButtonStop->hide();
    for (QToolButton* button : { bsSkinSpeedButtonBack, bsSkinSpeedButtonForward, bsSkinSpeedButtonRefresh,
                                 bsSkinSpeedButtonStop, bsSkinSpeedButtonHome }) {
        button->setFixedSize(30, 28);
        row->addWidget(button);
    }
    row->addSpacing(4);

    // This panel supplies the background behind the icons and the address field, so that they read
    // as one box.
    PanelUrl = new QWidget(bsSkinPanelNavigate);
    PanelUrl->setObjectName(QStringLiteral("PanelUrl"));
    PanelUrl->setAttribute(Qt::WA_StyledBackground);
    PanelUrl->setFixedHeight(28);
    QHBoxLayout* url = Row(PanelUrl, 6, 4, 4);
    ImageUrl = Label(PanelUrl, "ImageUrl");
    ImageUrl->setPixmap(PngImage(QStringLiteral("UrlEarth")));
    EditUrl = new QLineEdit(PanelUrl);
    // The field has no visible caption, so a screen reader needs a name of its own for it.
    EditUrl->setAccessibleName(QStringLiteral("地址栏"));
    EditUrl->setObjectName(QStringLiteral("EditUrl"));
    // Without its own border the field blends into PanelUrl; the search field does the same in
    // PanelSearch.
    EditUrl->setFrame(false);
    ImageKernel = Label(PanelUrl, "ImageKernel", QStringLiteral("ie内核"));
    ImageKernel->setPixmap(KernelIcon(0));
    // A label keeps the plain arrow by default; the hand marks it as something to click.
    ImageKernel->setCursor(Qt::PointingHandCursor);
    SiteBadge = new TSiteBadge(PanelUrl);
    ImageFavAdd = Label(PanelUrl, "ImageFavAdd", QStringLiteral("添加到收藏夹"));
    ImageFavAdd->setPixmap(ChromeIcon(QStringLiteral("star"), QColor(0xe0, 0xa0, 0x10)).pixmap(18, 18));
    url->addWidget(ImageUrl);
    // Both this field and PanelUrl in the outer row have stretch 1, while their neighbours have
    // none. A window 200 pixels wider therefore makes the address field 200 wider.
    url->addWidget(EditUrl, 1);
    url->addWidget(SiteBadge);
    url->addWidget(ImageKernel);
    url->addWidget(ImageFavAdd);
    row->addWidget(PanelUrl, 1);

    bsSkinSpeedButtonOpenUrl = Button(bsSkinPanelNavigate, "bsSkinSpeedButtonOpenUrl", QStringLiteral("打开网址"), QStringLiteral("go"));
    bsSkinSpeedButtonOpenUrl->setFixedSize(30, 28);
    row->addWidget(bsSkinSpeedButtonOpenUrl);
    row->addSpacing(6);

    PanelSearch = new QWidget(bsSkinPanelNavigate);
    PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
    PanelSearch->setAttribute(Qt::WA_StyledBackground);
    // The fixed width keeps the search box from competing with the address box. Of the 230 pixels,
    // margins take 8, gaps 8 and the button 26, leaving 188 for the label and the field.
    PanelSearch->setFixedSize(230, 28);
    QHBoxLayout* search = Row(PanelSearch, 6, 2, 4);
    ImageSearch = Label(PanelSearch, "ImageSearch");
    ImageSearch->setText(QStringLiteral("百度"));
    ImageSearch->setCursor(Qt::PointingHandCursor);
    EditSearch = new QLineEdit(PanelSearch);
    EditSearch->setAccessibleName(QStringLiteral("搜索框"));
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setFrame(false);
    BitmapButtonSearch = Button(PanelSearch, "BitmapButtonSearch", QStringLiteral("搜索"), QStringLiteral("search"));
    BitmapButtonSearch->setFixedSize(26, 24);
    search->addWidget(ImageSearch);
    search->addWidget(EditSearch, 1);
    search->addWidget(BitmapButtonSearch);
    row->addWidget(PanelSearch);
    row->addSpacing(6);

    bsSkinPanelTools = new QWidget(bsSkinPanelNavigate);
    bsSkinPanelTools->setObjectName(QStringLiteral("bsSkinPanelTools"));
    QHBoxLayout* tools = Row(bsSkinPanelTools, 0, 0, 0);
    // With an empty hint, Button uses the caption as the accessible name. That holds for this
    // whole group, which has no tooltips.
    SpeedButtonNetBank = Button(bsSkinPanelTools, "SpeedButtonNetBank", QString(), QString(), QStringLiteral("网银"));
    SpeedButtonWrite = Button(bsSkinPanelTools, "SpeedButtonWrite", QString(), QString(), QStringLiteral("手写"));
    SpeedButtonCalc = Button(bsSkinPanelTools, "SpeedButtonCalc", QString(), QString(), QStringLiteral("计算"));
    SpeedButtonTranslate = Button(bsSkinPanelTools, "SpeedButtonTranslate", QString(), QString(), QStringLiteral("翻译"));
    SpeedButtonGame = Button(bsSkinPanelTools, "SpeedButtonGame", QString(), QString(), QStringLiteral("游戏"));
    SpeedButtonScreenshot = Button(bsSkinPanelTools, "SpeedButtonScreenshot", QString(), QString(), QStringLiteral("截图"));
    SpeedButtonCourier = Button(bsSkinPanelTools, "SpeedButtonCourier", QString(), QString(), QStringLiteral("快递"));
    for (QToolButton* button : { SpeedButtonNetBank, SpeedButtonWrite, SpeedButtonCalc, SpeedButtonTranslate,
                                 SpeedButtonGame, SpeedButtonScreenshot, SpeedButtonCourier }) {
        // Only the height is fixed, so each button is as wide as its caption needs.
        button->setFixedHeight(28);
        tools->addWidget(button);
    }
    row->addWidget(bsSkinPanelTools);
    bsSkinPanelManageSoftware = new QWidget(bsSkinPanelNavigate);
    bsSkinPanelManageSoftware->setObjectName(QStringLiteral("bsSkinPanelManageSoftware"));
    // This panel is in no row, so it takes no space in the toolbar, and it has no position managed
    // for it either.
    bsSkinPanelManageSoftware->hide();
    return bsSkinPanelNavigate;
}

// Needs a bar that is not null, and expects to be called once: an earlier bar is not taken out of
// the column.
void TFrameBrowser2::SetFavoritesBar(TFavoritesBar* bar)
{
    bsSkinPanelFav = bar;
    bar->setAttribute(Qt::WA_StyledBackground);
    // The cast holds because the constructor installed a QVBoxLayout. Replacing that layout with
    // another type would break this line.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The title is at 0, the toolbar at 1 and the pages at 2. The bar goes in at 2 and the pages
    // move to 3. Inserting also makes the frame the bar's parent.
    column->insertWidget(column->indexOf(bsSkinPanelNavigate) + 1, bar);
}

// Switches the buttons only. Callers change the window's state themselves, as TFullScreen does
// around showMaximized and showNormal.
void TFrameBrowser2::SetMaximisedButtons(bool maximised)
{
    bsSkinSpeedButtonMax->setVisible(!maximised);
    bsSkinSpeedButtonRestore->setVisible(maximised);
}

bool TFrameBrowser2::ShowsMaximised() const
{
    // isHidden reports the button's own setting. isVisible would also be false whenever the whole
    // window is hidden, and so give the wrong answer then.
    return !bsSkinSpeedButtonRestore->isHidden();
}
