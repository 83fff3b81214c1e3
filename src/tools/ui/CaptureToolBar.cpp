/*
 * Builds a fixed-size tool bar and turns its button clicks into signals, so the owner draws and
 * saves while the bar only holds the choices. The checked state of the tool and width buttons is
 * itself the stored choice: ActiveTool, PenWidth and ArrowWidth scan the buttons when asked. The
 * colour is kept as an index into kColors, and the colour cells merely mirror it. The bar starts
 * one row high and grows when a tool is clicked, which uncovers the width or font panel and the
 * colours.
 */
#include "tools/ui/CaptureToolBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr int kToolBarWidth = 322;
constexpr int kOneRow = 31;
// The second row's panels start at y = 33, below the 31 pixels of kOneRow, so the bar's height
// alone decides whether they can be seen. The lowest of them ends at 33 + 32 = 65, inside these 68
// pixels.
constexpr int kTwoRows = 68;

struct NamedColor {
    // Holds red, green and blue only, with the alpha byte left at 0. Color() and the style sheet
    // both depend on that layout.
    QRgb rgb;
    const char* name;
};
// The order is the grid's order, eight to a row, and m_colorIndex points into it, so moving an
// entry changes the preselected colour. Index 9 is 0xFF0000 and lands in row 9 / 8 = 1, column 9 %
// 8 = 1.
const NamedColor kColors[16] = {
    { 0x000000, "黑色" }, { 0x800000, "栗色" }, { 0x008000, "绿色" }, { 0x808000, "橄榄色" },
    { 0x000080, "藏青色" }, { 0x800080, "紫色" }, { 0x008080, "蓝绿色" }, { 0xC0C0C0, "银色" },
    { 0x808080, "灰色" }, { 0xFF0000, "红色" }, { 0x00FF00, "亮绿色" }, { 0xFFFF00, "黄色" },
    { 0x0000FF, "蓝色" }, { 0xFF00FF, "紫红色" }, { 0x00FFFF, "青色" }, { 0xFFFFFF, "白色" },
};

} // namespace

TCaptureToolBar::TCaptureToolBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelToolBarMain"));
    setAccessibleName(QStringLiteral("截图工具栏"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::ArrowCursor);
    setGeometry(0, 0, kToolBarWidth, kOneRow);
    // An explicit hide also keeps the bar hidden when its parent is shown later; the owner has to
    // show it.
    hide();

    auto* row1 = new QWidget(this);
    row1->setObjectName(QStringLiteral("ToolBar1"));
    row1->setGeometry(1, 1, kToolBarWidth - 2, 29);
    auto* row1Layout = new QHBoxLayout(row1);
    row1Layout->setContentsMargins(0, 0, 0, 0);
    row1Layout->setSpacing(0);
    const struct {
        const char* name;
        const char* glyph;
        const char* hint;
        int tool;
    } tools[] = {
        { "ToolButton1", "□", "矩形", ToolRectangle },
        { "ToolButton2", "○", "椭圆", ToolEllipse },
        { "ToolButton3", "╱", "直线", ToolLine },
        { "ToolButton6", "↗", "箭头", ToolArrow },
        { "ToolButton4", "✎", "画笔", ToolPen },
        { "ToolButton5", "A", "文字", ToolText },
    };
    // The slots are made first because the table below is in display order, not in order of tool
    // number: the arrow is fourth in the row but has number 6 and belongs in slot 5. Each number
    // from 1 to 6 must occur in the table, since ActiveTool and ToolButtonClick use every slot
    // without a null check.
    for (int i = 0; i < 6; ++i)
        m_toolButtons.append(nullptr);
    for (const auto& t : tools) {
        QToolButton* button = AddButton(row1, t.name, QString::fromUtf8(t.glyph), QString::fromUtf8(t.hint));
        button->setCheckable(true);
        button->setProperty("tool", t.tool);
        m_toolButtons[t.tool - 1] = button;
        row1Layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { ToolButtonClick(button); });
    }
    // The ten buttons take 10 * 30 = 300 of the row's 320 pixels. The stretch absorbs the other 20
    // and pushes the last four to the right edge.
    row1Layout->addStretch(1);
    QToolButton* undo = AddButton(row1, "ToolButtonUndo", QStringLiteral("↶"), QStringLiteral("撤销 (Ctrl+Z)"));
    QToolButton* saveFile = AddButton(row1, "ToolButtonSaveFile", QStringLiteral("存"), QStringLiteral("保存为图片文件"));
    QToolButton* close = AddButton(row1, "ToolButtonClose", QStringLiteral("✕"), QStringLiteral("退出截图 (Esc)"));
    QToolButton* save = AddButton(row1, "ToolButtonSave", QStringLiteral("✓"), QStringLiteral("完成并复制到剪贴板"));
    for (QToolButton* b : { undo, saveFile, close, save })
        row1Layout->addWidget(b);
    connect(undo, &QToolButton::clicked, this, &TCaptureToolBar::UndoClicked);
    connect(saveFile, &QToolButton::clicked, this, &TCaptureToolBar::SaveFileClicked);
    connect(close, &QToolButton::clicked, this, &TCaptureToolBar::CloseClicked);
    connect(save, &QToolButton::clicked, this, &TCaptureToolBar::FinishClicked);

    // Second row: line width or font size, then the colours.
    PanelWide = new QFrame(this);
    PanelWide->setObjectName(QStringLiteral("PanelWide"));
    PanelWide->setGeometry(2, 33, 96, 32);
    auto* wideLayout = new QHBoxLayout(PanelWide);
    wideLayout->setContentsMargins(0, 0, 0, 0);
    wideLayout->setSpacing(0);
    const char* wideNames[] = { "ToolButtonWide1", "ToolButtonWide2", "ToolButtonWide3" };
    const char* wideGlyphs[] = { "·", "•", "●" };
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = AddButton(PanelWide, wideNames[i], QString::fromUtf8(wideGlyphs[i]),
            QStringLiteral("线宽 %1 像素").arg(i + 1));
        button->setCheckable(true);
        // The middle width starts checked, so PenWidth() begins at 2 and ArrowWidth() at 8.0.
        button->setChecked(i == 1);
        m_wideButtons.append(button);
        wideLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { WideButtonClick(button); });
    }

    PanelFontSize = new QFrame(this);
    PanelFontSize->setObjectName(QStringLiteral("PanelFontSize"));
    // Same rectangle as PanelWide: the two replace each other, so only one of them may be visible
    // at a time.
    PanelFontSize->setGeometry(2, 33, 96, 32);
    auto* fontLayout = new QHBoxLayout(PanelFontSize);
    fontLayout->setContentsMargins(2, 2, 2, 2);
    ComboBoxFontSize = new QComboBox(PanelFontSize);
    ComboBoxFontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
    ComboBoxFontSize->setAccessibleName(QStringLiteral("字号"));
    ComboBoxFontSize->addItems({ "8", "9", "10", "11", "12", "14", "16", "18", "20" });
    // Selects "9" before the signal is connected below, so building the bar emits no
    // FontSizeChosen. An owner reads the initial size from FontPointSize().
    ComboBoxFontSize->setCurrentIndex(1);
    fontLayout->addWidget(ComboBoxFontSize);
    PanelFontSize->hide();
    connect(ComboBoxFontSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        Q_EMIT FontSizeChosen(size.toInt());
    });

    ColorGrid = new QFrame(this);
    ColorGrid->setObjectName(QStringLiteral("ColorGrid"));
    ColorGrid->setAccessibleName(QStringLiteral("颜色"));
    // Each cell is 14 pixels plus 1 of spacing, hence 15 per column and row.
    ColorGrid->setGeometry(104, 34, 8 * 15, 2 * 15);
    auto* colorLayout = new QGridLayout(ColorGrid);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    colorLayout->setSpacing(1);
    for (int i = 0; i < 16; ++i) {
        auto* cell = new QToolButton(ColorGrid);
        cell->setObjectName(QStringLiteral("ColorGrid%1").arg(i));
        cell->setAccessibleName(QString::fromUtf8(kColors[i].name));
        cell->setToolTip(QString::fromUtf8(kColors[i].name));
        cell->setFixedSize(14, 14);
        cell->setCheckable(true);
        cell->setCursor(Qt::ArrowCursor);
        // Padding to six hex digits matters for dark colours: 0x000080 has to become "000080", as
        // a bare "80" would not be a valid colour in the style sheet.
        cell->setStyleSheet(QStringLiteral("QToolButton { background: #%1; border: 1px solid #808080; }"
                                           "QToolButton:checked { border: 2px solid #000000; }")
                                .arg(kColors[i].rgb, 6, 16, QLatin1Char('0')));
        colorLayout->addWidget(cell, i / 8, i % 8);
        m_colorButtons.append(cell);
        // The index is captured by value because the loop variable is gone by the time a cell is
        // clicked.
        connect(cell, &QToolButton::clicked, this, [this, i] { ColorClick(i); });
    }
    m_colorButtons[m_colorIndex]->setChecked(true);
}

// Creates a button of the bar's common size and look. The hint serves as both tooltip and
// accessible name, since the glyph says little when read aloud. The caller still has to put the
// button into a layout and connect it.
QToolButton* TCaptureToolBar::AddButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(glyph);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFixedSize(30, 29);
    button->setAutoRaise(true);
    button->setCursor(Qt::ArrowCursor);
    QFont font = button->font();
    font.setPixelSize(17);
    button->setFont(font);
    return button;
}

// Slot i belongs to tool i + 1, so a checked button in slot 3 gives 4, ToolPen. NoTool results
// when the user has clicked the active tool again and thereby released it.
int TCaptureToolBar::ActiveTool() const
{
    for (int i = 0; i < m_toolButtons.size(); ++i) {
        if (m_toolButtons[i]->isChecked())
            return i + 1;
    }
    return NoTool;
}

// Keeps at most one tool checked, but unlike an exclusive button group lets a second click release
// the active one. ToolPressed carries the button's number in both cases, so a receiver that needs
// to know whether the tool is now on has to ask ActiveTool().
void TCaptureToolBar::ToolButtonClick(QToolButton* button)
{
    // The click already toggled the button; the others are released.
    resize(kToolBarWidth, kTwoRows);
    for (QToolButton* other : m_toolButtons) {
        if (other != button)
            other->setChecked(false);
    }
    // Text has a font size and every other tool a line width, so exactly one of the two
    // overlapping panels is shown.
    const bool text = button->property("tool").toInt() == ToolText;
    PanelFontSize->setVisible(text);
    PanelWide->setVisible(!text);
    Q_EMIT ToolPressed(button->property("tool").toInt());
}

// Works like the tools: clicking the checked width releases it and leaves none chosen, which is
// when PenWidth and ArrowWidth use their fallbacks. No signal is emitted, so a new width takes
// effect when it is next read.
void TCaptureToolBar::WideButtonClick(QToolButton* button)
{
    for (QToolButton* other : m_wideButtons) {
        if (other != button)
            other->setChecked(false);
    }
}

// Sets every cell from the index, including the clicked one. A click on the current colour has
// just unchecked its cell, and this checks it again, so one colour is always marked. The index
// must be within 0 to 15. setChecked does not emit clicked, so the loop cannot re-enter this
// method.
void TCaptureToolBar::ColorClick(int index)
{
    m_colorIndex = index;
    for (int i = 0; i < m_colorButtons.size(); ++i)
        m_colorButtons[i]->setChecked(i == index);
    Q_EMIT ColorChosen(Color());
}

int TCaptureToolBar::PenWidth() const
{
    for (int i = 0; i < m_wideButtons.size(); ++i) {
        if (m_wideButtons[i]->isChecked())
            return i + 1;
    }
    return 1;
}

qreal TCaptureToolBar::ArrowWidth() const
{
    // Parallel to m_wideButtons, so it needs one entry per width button.
    static const qreal widths[] = { 6.6, 8.0, 10.0 };
    for (int i = 0; i < m_wideButtons.size(); ++i) {
        if (m_wideButtons[i]->isChecked())
            return widths[i];
    }
    return 6.0;
}

QColor TCaptureToolBar::Color() const
{
    // The QColor constructor for a QRgb ignores the alpha byte, so the table's zero alpha still
    // gives an opaque colour.
    return QColor(kColors[m_colorIndex].rgb);
}

int TCaptureToolBar::FontPointSize() const
{
    // The box is not editable, so its text is always one of the listed numbers and the conversion
    // succeeds.
    return ComboBoxFontSize->currentText().toInt();
}
