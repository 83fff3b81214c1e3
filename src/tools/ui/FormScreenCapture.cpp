#include "tools/ui/FormScreenCapture.h"

#include "common/ui/MessageBox.h"
#include "tools/ui/ScreenGrab.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtMath>

#include <cstdio>

const char* const TFormScreenCapture::kWaylandMessage
    = "当前桌面（Wayland）不允许程序读取屏幕内容，无法截图。请使用桌面自带的截图工具。";

namespace {

constexpr int kToolBarWidth = 322;
constexpr int kOneRow = 31;
constexpr int kTwoRows = 68;
constexpr int kDoubleClickMs = 200;

struct NamedColor {
    QRgb rgb;
    const char* name;
};
const NamedColor kColors[16] = {
    { 0x000000, "黑色" }, { 0x800000, "栗色" }, { 0x008000, "绿色" }, { 0x808000, "橄榄色" },
    { 0x000080, "藏青色" }, { 0x800080, "紫色" }, { 0x008080, "蓝绿色" }, { 0xC0C0C0, "银色" },
    { 0x808080, "灰色" }, { 0xFF0000, "红色" }, { 0x00FF00, "亮绿色" }, { 0xFFFF00, "黄色" },
    { 0x0000FF, "蓝色" }, { 0xFF00FF, "紫红色" }, { 0x00FFFF, "青色" }, { 0xFFFFFF, "白色" },
};

QRect Normalised(int left, int top, int width, int height)
{
    if (width < 0) {
        left += width;
        width = -width;
    }
    if (height < 0) {
        top += height;
        height = -height;
    }
    return QRect(left, top, width, height);
}

} // namespace

TFormScreenCapture::TFormScreenCapture(QWidget* parent)
    : QDialog(parent)
{
    QRect geometry;
    const QImage screen = GrabWholeDesktop(&geometry);
    Init(screen, geometry);
}

TFormScreenCapture::TFormScreenCapture(const QImage& screen, const QRect& geometry, QWidget* parent)
    : QDialog(parent)
{
    Init(screen, geometry);
}

TFormScreenCapture::~TFormScreenCapture() = default;

void TFormScreenCapture::Run(QWidget* parent)
{
    if (!CanGrabScreen()) {
        ShowMessageBox(QString::fromUtf8(kWaylandMessage), MB_ICONINFORMATION, parent);
        return;
    }
    TFormScreenCapture form(parent);
    form.exec();
}

void TFormScreenCapture::Init(const QImage& screen, const QRect& geometry)
{
    setObjectName(QStringLiteral("FormScreenCapture"));
    setWindowTitle(QStringLiteral("截图"));
    setAccessibleName(QStringLiteral("截图：拖动鼠标选择区域，Esc 退出"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_geometry = geometry.isValid() ? geometry : QRect(QPoint(0, 0), screen.size());
    m_picture = screen.convertToFormat(QImage::Format_RGB32);
    if (m_picture.size() != m_geometry.size())
        m_picture = m_picture.scaled(m_geometry.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setGeometry(m_geometry);
    setFixedSize(m_geometry.size());
    // On one monitor the window manager is asked for a full-screen window, so that no panel
    // stays above the frozen picture; across several monitors the geometry covers them all.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() == 1 && screens.first()->geometry() == m_geometry)
        setWindowState(Qt::WindowFullScreen);

    // The clean capture: the first undo entry, never removed.
    m_undo.append(m_picture.copy());
    BuildToolBar();
    installEventFilter(this);
}

// ---- tool bar ------------------------------------------------------------------------

QToolButton* TFormScreenCapture::AddToolButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint)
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
    button->installEventFilter(this);
    return button;
}

void TFormScreenCapture::BuildToolBar()
{
    PanelToolBarMain = new QFrame(this);
    PanelToolBarMain->setObjectName(QStringLiteral("PanelToolBarMain"));
    PanelToolBarMain->setAccessibleName(QStringLiteral("截图工具栏"));
    PanelToolBarMain->setAutoFillBackground(true);
    PanelToolBarMain->setFrameShape(QFrame::StyledPanel);
    PanelToolBarMain->setCursor(Qt::ArrowCursor);
    PanelToolBarMain->setGeometry(0, 0, kToolBarWidth, kOneRow);
    PanelToolBarMain->hide();

    auto* row1 = new QWidget(PanelToolBarMain);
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
    for (int i = 0; i < 6; ++i)
        m_toolButtons.append(nullptr);
    for (const auto& t : tools) {
        QToolButton* button = AddToolButton(row1, t.name, QString::fromUtf8(t.glyph), QString::fromUtf8(t.hint));
        button->setCheckable(true);
        button->setProperty("tool", t.tool);
        m_toolButtons[t.tool - 1] = button;
        row1Layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { ToolButtonClick(button); });
    }
    row1Layout->addStretch(1);
    QToolButton* undo = AddToolButton(row1, "ToolButtonUndo", QStringLiteral("↶"), QStringLiteral("撤销 (Ctrl+Z)"));
    QToolButton* saveFile = AddToolButton(row1, "ToolButtonSaveFile", QStringLiteral("存"), QStringLiteral("保存为图片文件"));
    QToolButton* close = AddToolButton(row1, "ToolButtonClose", QStringLiteral("✕"), QStringLiteral("退出截图 (Esc)"));
    QToolButton* save = AddToolButton(row1, "ToolButtonSave", QStringLiteral("✓"), QStringLiteral("完成并复制到剪贴板"));
    for (QToolButton* b : { undo, saveFile, close, save })
        row1Layout->addWidget(b);
    connect(undo, &QToolButton::clicked, this, &TFormScreenCapture::Undo);
    connect(saveFile, &QToolButton::clicked, this, &TFormScreenCapture::SaveFileClick);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(save, &QToolButton::clicked, this, &TFormScreenCapture::Finish);

    // Second row: line width or font size, then the colours.
    PanelWide = new QFrame(PanelToolBarMain);
    PanelWide->setObjectName(QStringLiteral("PanelWide"));
    PanelWide->setGeometry(2, 33, 96, 32);
    auto* wideLayout = new QHBoxLayout(PanelWide);
    wideLayout->setContentsMargins(0, 0, 0, 0);
    wideLayout->setSpacing(0);
    const char* wideNames[] = { "ToolButtonWide1", "ToolButtonWide2", "ToolButtonWide3" };
    const char* wideGlyphs[] = { "·", "•", "●" };
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = AddToolButton(PanelWide, wideNames[i], QString::fromUtf8(wideGlyphs[i]),
            QStringLiteral("线宽 %1 像素").arg(i + 1));
        button->setCheckable(true);
        button->setChecked(i == 1);
        m_wideButtons.append(button);
        wideLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { WideButtonClick(button); });
    }

    PanelFontSize = new QFrame(PanelToolBarMain);
    PanelFontSize->setObjectName(QStringLiteral("PanelFontSize"));
    PanelFontSize->setGeometry(2, 33, 96, 32);
    auto* fontLayout = new QHBoxLayout(PanelFontSize);
    fontLayout->setContentsMargins(2, 2, 2, 2);
    ComboBoxFontSize = new QComboBox(PanelFontSize);
    ComboBoxFontSize->setObjectName(QStringLiteral("ComboBoxFontSize"));
    ComboBoxFontSize->setAccessibleName(QStringLiteral("字号"));
    ComboBoxFontSize->addItems({ "8", "9", "10", "11", "12", "14", "16", "18", "20" });
    ComboBoxFontSize->setCurrentIndex(1);
    ComboBoxFontSize->installEventFilter(this);
    fontLayout->addWidget(ComboBoxFontSize);
    PanelFontSize->hide();
    connect(ComboBoxFontSize, &QComboBox::currentTextChanged, this, [this](const QString& size) {
        QFont font = Memo->font();
        font.setPointSize(size.toInt());
        Memo->setFont(font);
        GrowMemo();
    });

    ColorGrid = new QFrame(PanelToolBarMain);
    ColorGrid->setObjectName(QStringLiteral("ColorGrid"));
    ColorGrid->setAccessibleName(QStringLiteral("颜色"));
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
        cell->setStyleSheet(QStringLiteral("QToolButton { background: #%1; border: 1px solid #808080; }"
                                           "QToolButton:checked { border: 2px solid #000000; }")
                                .arg(kColors[i].rgb, 6, 16, QLatin1Char('0')));
        cell->installEventFilter(this);
        colorLayout->addWidget(cell, i / 8, i % 8);
        m_colorButtons.append(cell);
        connect(cell, &QToolButton::clicked, this, [this, i] { ColorClick(i); });
    }
    m_colorButtons[m_colorIndex]->setChecked(true);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("文字"));
    Memo->setFrameShape(QFrame::Box);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setCursor(Qt::IBeamCursor);
    QFont memoFont(QStringLiteral("SimSun"));
    memoFont.setPointSize(9);
    Memo->setFont(memoFont);
    Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #%1; }").arg(kColors[m_colorIndex].rgb, 6, 16, QLatin1Char('0')));
    Memo->installEventFilter(this);
    Memo->hide();
    connect(Memo, &QPlainTextEdit::textChanged, this, &TFormScreenCapture::GrowMemo);
}

int TFormScreenCapture::ActiveTool() const
{
    for (int i = 0; i < m_toolButtons.size(); ++i) {
        if (m_toolButtons[i]->isChecked())
            return i + 1;
    }
    return NoTool;
}

void TFormScreenCapture::ToolButtonClick(QToolButton* button)
{
    // The click already toggled the button; the others are released.
    DrawPendingText();
    Memo->hide();
    SetToolBarHeight(kTwoRows);
    for (QToolButton* other : m_toolButtons) {
        if (other != button)
            other->setChecked(false);
    }
    const bool text = button->property("tool").toInt() == ToolText;
    PanelFontSize->setVisible(text);
    PanelWide->setVisible(!text);
    PlaceToolBar();
}

void TFormScreenCapture::WideButtonClick(QToolButton* button)
{
    for (QToolButton* other : m_wideButtons) {
        if (other != button)
            other->setChecked(false);
    }
}

void TFormScreenCapture::ColorClick(int index)
{
    m_colorIndex = index;
    for (int i = 0; i < m_colorButtons.size(); ++i)
        m_colorButtons[i]->setChecked(i == index);
    Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: #%1; }").arg(kColors[index].rgb, 6, 16, QLatin1Char('0')));
}

int TFormScreenCapture::PenWidth() const
{
    for (int i = 0; i < m_wideButtons.size(); ++i) {
        if (m_wideButtons[i]->isChecked())
            return i + 1;
    }
    return 1;
}

qreal TFormScreenCapture::ArrowWidth() const
{
    static const qreal widths[] = { 6.6, 8.0, 10.0 };
    for (int i = 0; i < m_wideButtons.size(); ++i) {
        if (m_wideButtons[i]->isChecked())
            return widths[i];
    }
    return 6.0;
}

QColor TFormScreenCapture::CurrentColor() const
{
    return QColor(kColors[m_colorIndex].rgb);
}

void TFormScreenCapture::SetToolBarHeight(int height)
{
    PanelToolBarMain->resize(kToolBarWidth, height);
}

void TFormScreenCapture::PlaceToolBar()
{
    PanelToolBarMain->move(TCaptureSelection::ToolBarPosition(Selection(), PanelToolBarMain->size(), size()));
}

// ---- selection ------------------------------------------------------------------------

QRect TFormScreenCapture::Selection() const
{
    return m_selection.Rect();
}

QRect TFormScreenCapture::HandleRect(int tag) const
{
    return m_selection.Handle(tag);
}

void TFormScreenCapture::PlaceHandles()
{
    m_selection.PlaceHandles();
}

// Repaints only the outline and handles of the selection before and after a change: the
// picture itself is not redrawn as a whole.
void TFormScreenCapture::UpdateSelectionArea(const QRect& before)
{
    QRegion region;
    for (const QRect& r : { before, Selection() }) {
        const QRect outer = r.adjusted(-4, -4, 4, 4);
        const QRect inner = r.adjusted(4, 4, -4, -4);
        region += inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer);
    }
    update(region);
}

// ---- painting ------------------------------------------------------------------------

void TFormScreenCapture::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(dirty, m_picture, dirty);
    if (m_previewShown && (m_previewBounds & dirty).isValid()) {
        const QRect selection = Selection();
        painter.save();
        painter.setClipRect(selection);
        painter.translate(selection.topLeft());
        DrawFigure(painter, ActiveTool(), m_strokeStart, m_strokeLast);
        painter.restore();
    }
    if (m_selectionVisible) {
        const QRect selection = Selection();
        painter.setPen(QPen(QColor(0, 120, 215), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection.adjusted(0, 0, -1, -1));
        if (m_selectionDone) {
            painter.setBrush(QColor(0, 120, 215));
            painter.setPen(Qt::NoPen);
            for (int tag = 1; tag <= 8; ++tag)
                painter.drawRect(m_selection.Handle(tag));
        }
    }
}

void TFormScreenCapture::DrawFigure(QPainter& painter, int tool, const QPoint& from, const QPoint& to) const
{
    painter.setRenderHint(QPainter::Antialiasing, tool == ToolArrow || tool == ToolEllipse);
    painter.setBrush(Qt::NoBrush);
    const QRect box = Normalised(from.x(), from.y(), to.x() - from.x(), to.y() - from.y());
    switch (tool) {
    case ToolRectangle:
        painter.setPen(QPen(CurrentColor(), PenWidth(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(box);
        break;
    case ToolEllipse:
        painter.setPen(QPen(CurrentColor(), PenWidth()));
        painter.drawEllipse(box);
        break;
    case ToolLine:
        painter.setPen(QPen(CurrentColor(), PenWidth(), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
        break;
    case ToolArrow: {
        // A shaft with a filled head 3 pen widths long and 2.5 wide; the start is a small
        // triangle cap.
        const qreal w = ArrowWidth();
        const QLineF line(from, to);
        if (line.length() < 1)
            break;
        const QPointF unit = (line.p2() - line.p1()) / line.length();
        const QPointF normal(-unit.y(), unit.x());
        const qreal headLength = qMin(3.0 * w, line.length());
        const QPointF base = line.p2() - unit * headLength;
        QPainterPath path;
        path.moveTo(line.p1() - unit * (w / 2));
        path.lineTo(line.p1() + normal * (w / 2));
        path.lineTo(base + normal * (w / 2));
        path.lineTo(base + normal * (2.5 * w / 2));
        path.lineTo(line.p2());
        path.lineTo(base - normal * (2.5 * w / 2));
        path.lineTo(base - normal * (w / 2));
        path.lineTo(line.p1() - normal * (w / 2));
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(CurrentColor());
        painter.drawPath(path);
        break;
    }
    default: break;
    }
}

QRect TFormScreenCapture::FigureBounds(int tool, const QPoint& from, const QPoint& to) const
{
    const int margin = tool == ToolArrow ? qCeil(ArrowWidth() * 2) + 2 : PenWidth() + 2;
    return Normalised(from.x(), from.y(), to.x() - from.x(), to.y() - from.y()).adjusted(-margin, -margin, margin + 1, margin + 1);
}

// ---- mouse ---------------------------------------------------------------------------

void TFormScreenCapture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->pos();
    m_pressPoint = p;
    m_lastPoint = p;
    if (m_selectionDone && !m_locked) {
        if (const int tag = m_selection.HandleAt(p)) {
            m_drag = Drag::Resizing;
            m_dragHandle = tag;
            PanelToolBarMain->hide();
            return;
        }
    }
    if (m_selectionDone && Selection().contains(p)) {
        PressOnSelection(p);
        return;
    }
    if (m_selectionDone)
        return;
    m_drag = Drag::Selecting;
    const QRect before = Selection();
    m_selection.StartAt(p);
    m_selectionVisible = true;
    UpdateSelectionArea(before);
}

void TFormScreenCapture::PressOnSelection(const QPoint& point)
{
    const qint64 now = m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastSelectionPressMs <= kDoubleClickMs) {
        m_drag = Drag::None;
        Finish();
        return;
    }
    m_lastSelectionPressMs = now;
    m_drag = Drag::OnSelection;
    const QRect selection = Selection();
    m_strokeStart = point - selection.topLeft();
    m_strokeLast = m_strokeStart;
    m_strokeStarted = false;
    m_strokeBackground = m_picture.copy(selection);
    // A click with a tool counts as drawing as well, so that the text tool places its box.
    if (ActiveTool() != NoTool)
        m_locked = true;
}

void TFormScreenCapture::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const QPoint offset = p - m_lastPoint;
    const bool leftOnly = event->buttons() == Qt::LeftButton;
    if (!leftOnly) {
        if (m_selectionDone) {
            const bool inside = Selection().contains(p);
            if (m_locked)
                setCursor(inside && ActiveTool() != NoTool ? Qt::CrossCursor : Qt::ArrowCursor);
            else if (inside)
                setCursor(Qt::SizeAllCursor);
            else {
                static const Qt::CursorShape shapes[] = { Qt::ArrowCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                    Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                    Qt::SizeHorCursor };
                setCursor(shapes[m_selection.HandleAt(p)]);
            }
        }
        return;
    }
    m_lastPoint = p;
    const QRect before = Selection();
    switch (m_drag) {
    case Drag::Selecting:
        m_selection.StretchTo(m_pressPoint, p);
        UpdateSelectionArea(before);
        break;
    case Drag::Resizing:
        m_selection.ResizeWithHandle(m_dragHandle, offset);
        UpdateSelectionArea(before);
        break;
    case Drag::OnSelection:
        if (ActiveTool() != NoTool)
            m_locked = true;
        if (!m_locked) {
            m_selection.MoveBy(offset, size());
            PlaceHandles();
            PlaceToolBar();
            UpdateSelectionArea(before);
        } else if (ActiveTool() != NoTool) {
            StrokePreview(p - Selection().topLeft());
        }
        break;
    case Drag::None: break;
    }
}

void TFormScreenCapture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QRect before = Selection();
    switch (drag) {
    case Drag::Selecting:
        setCursor(Qt::ArrowCursor);
        m_selectionDone = true;
        m_selection.Normalise();
        PlaceHandles();
        PlaceToolBar();
        PanelToolBarMain->show();
        PanelToolBarMain->raise();
        UpdateSelectionArea(before);
        break;
    case Drag::Resizing:
        m_selection.Normalise();
        PlaceHandles();
        PlaceToolBar();
        PanelToolBarMain->show();
        UpdateSelectionArea(before);
        break;
    case Drag::OnSelection:
        if (m_locked)
            FinishStroke(event->pos() - Selection().topLeft());
        break;
    case Drag::None: break;
    }
}

void TFormScreenCapture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_selectionDone)
        Finish();
}

// ---- strokes -------------------------------------------------------------------------

void TFormScreenCapture::StrokePreview(const QPoint& relative)
{
    const QRect selection = Selection();
    if (!selection.contains(relative + selection.topLeft())) {
        m_strokeStarted = false;
        return;
    }
    const int tool = ActiveTool();
    switch (tool) {
    case ToolRectangle:
    case ToolEllipse:
    case ToolLine:
    case ToolArrow: {
        // The figure under the pointer is an overlay: only the area it covered and covers
        // now is repainted.
        const QRect old = m_previewShown ? m_previewBounds : QRect();
        m_strokeLast = relative;
        m_previewShown = true;
        m_previewBounds = FigureBounds(tool, m_strokeStart, m_strokeLast).translated(selection.topLeft());
        update(QRegion(old) + QRegion(m_previewBounds));
        break;
    }
    case ToolPen: {
        const QPoint from = m_strokeStarted ? m_strokeLast : m_strokeStart;
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(selection);
        painter.translate(selection.topLeft());
        painter.setPen(QPen(CurrentColor(), PenWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, relative);
        m_strokeLast = relative;
        update(FigureBounds(ToolLine, from, relative).translated(selection.topLeft()));
        break;
    }
    default: break;
    }
    m_strokeStarted = true;
}

void TFormScreenCapture::FinishStroke(const QPoint& relative)
{
    const QRect selection = Selection();
    const int tool = ActiveTool();
    const QRect oldPreview = m_previewShown ? m_previewBounds : QRect();
    m_previewShown = false;
    if (oldPreview.isValid())
        update(oldPreview);
    if (!selection.contains(relative + selection.topLeft())) {
        // Nothing final is drawn: a pen path drawn on the way is taken back too.
        if (tool == ToolPen && m_strokeStarted) {
            QPainter painter(&m_picture);
            painter.drawImage(selection.topLeft(), m_strokeBackground);
            update(selection);
        }
        m_strokeStarted = false;
        return;
    }
    switch (tool) {
    case ToolRectangle:
    case ToolEllipse:
    case ToolLine:
    case ToolArrow: {
        if (tool == ToolArrow && !m_strokeStarted)
            break; // an arrow is only drawn by dragging
        QPainter painter(&m_picture);
        painter.setClipRect(selection);
        painter.translate(selection.topLeft());
        DrawFigure(painter, tool, m_strokeStart, tool == ToolArrow ? m_strokeLast : relative);
        update(FigureBounds(tool, m_strokeStart, relative).translated(selection.topLeft()));
        PushSnapshot();
        break;
    }
    case ToolPen:
        if (m_strokeStarted)
            PushSnapshot();
        break;
    case ToolText: {
        DrawPendingText();
        Memo->setGeometry(QRect(m_strokeStart + selection.topLeft(), QSize(50, 20)));
        Memo->clear();
        Memo->show();
        Memo->raise();
        Memo->setFocus();
        GrowMemo();
        break;
    }
    default: break;
    }
    m_strokeStarted = false;
}

void TFormScreenCapture::GrowMemo()
{
    if (!Memo->isVisible() && Memo->toPlainText().isEmpty())
        return;
    const QFontMetrics metrics(Memo->font());
    int textHeight = 0;
    int textWidth = 0;
    for (const QString& line : Memo->toPlainText().split(QLatin1Char('\n'))) {
        textHeight += metrics.height();
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    }
    const QSize wide(metrics.horizontalAdvance(QStringLiteral("啊")), metrics.height());
    const QRect selection = Selection();
    const QPoint at = Memo->pos();
    const int w = qMin(textWidth + 2 * wide.width(), selection.right() + 1 - at.x());
    const int h = qMin(textHeight + 2 * wide.height(), selection.bottom() + 1 - at.y());
    Memo->resize(qMax(w, 1), qMax(h, 1));
}

void TFormScreenCapture::DrawPendingText()
{
    const QString text = Memo->toPlainText();
    if (!Memo->isVisible() || text.isEmpty())
        return;
    const QRect box = Memo->geometry();
    const QRect inner = box.adjusted(Memo->frameWidth() + 4, Memo->frameWidth() + 4, 0, 0);
    {
        QPainter painter(&m_picture);
        painter.setClipRect(Selection());
        painter.setFont(Memo->font());
        painter.setPen(CurrentColor());
        painter.drawText(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    }
    Memo->clear();
    update(box);
    // Each text is a stroke of its own for undo.
    PushSnapshot();
}

void TFormScreenCapture::PushSnapshot()
{
    m_undo.append(m_picture.copy(Selection()));
}

void TFormScreenCapture::Undo()
{
    if (m_undo.size() <= 1)
        return;
    Memo->clear();
    Memo->hide();
    m_undo.removeLast();
    const QRect selection = Selection();
    QPainter painter(&m_picture);
    if (m_undo.size() == 1)
        painter.drawImage(selection.topLeft(), m_undo.first(), selection);
    else
        painter.drawImage(selection.topLeft(), m_undo.last());
    update(selection.adjusted(-1, -1, 1, 1));
}

// ---- finishing -----------------------------------------------------------------------

QImage TFormScreenCapture::SelectedImage() const
{
    return m_picture.copy(Selection());
}

void TFormScreenCapture::Finish()
{
    if (!m_selectionDone)
        return;
    // Text still being typed belongs to the picture the user sees.
    DrawPendingText();
    m_selectionVisible = false;
    const QImage image = SelectedImage();
    if (!image.isNull() && image.width() > 0 && image.height() > 0)
        QGuiApplication::clipboard()->setImage(image);
    accept();
}

bool TFormScreenCapture::SaveSelectionTo(const QString& path)
{
    DrawPendingText();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    int quality = -1;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        format = "JPEG";
        quality = 90;
    } else if (suffix == QLatin1String("png")) {
        format = "PNG";
    } else if (suffix == QLatin1String("bmp")) {
        format = "BMP";
    } else {
        return false;
    }
    const QImage image = SelectedImage();
    if (image.isNull())
        return false;
    // Written beside the target and renamed over it: a link at the place is replaced, never
    // followed, and a failed write leaves the old file as it was.
    const QFileInfo info(path);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.shot-XXXXXX"));
    if (!file.open())
        return false;
    if (!image.save(&file, format.constData(), quality) || !file.flush())
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

void TFormScreenCapture::SaveFileClick()
{
    if (!m_selectionDone)
        return;
    QString filter;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存截图"),
        QStringLiteral("截图%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))),
        QStringLiteral("PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg);;BMP 图片 (*.bmp)"), &filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.startsWith(QLatin1String("JPEG")) ? QStringLiteral(".jpg") : filter.startsWith(QLatin1String("BMP")) ? QStringLiteral(".bmp") : QStringLiteral(".png");
    if (!SaveSelectionTo(path)) {
        ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONINFORMATION, this);
        return;
    }
    accept();
}

// ---- keys ----------------------------------------------------------------------------

void TFormScreenCapture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    setFocus();
}

bool TFormScreenCapture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (m_locked)
            return QDialog::eventFilter(watched, event);
        if (HandleKey(key))
            return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier)) {
            Undo();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormScreenCapture::HandleKey(QKeyEvent* event)
{
    if (!m_selectionDone)
        return false;
    const QRect before = Selection();
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Left: m_selection.MoveBy(QPoint(-1, 0), size()); break;
    case Qt::Key_Right: m_selection.MoveBy(QPoint(1, 0), size()); break;
    case Qt::Key_Up: m_selection.MoveBy(QPoint(0, -1), size()); break;
    case Qt::Key_Down: m_selection.MoveBy(QPoint(0, 1), size()); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard's way to finish, unless a tool-bar control has the focus.
        handled = QApplication::focusWidget() == this || QApplication::focusWidget() == nullptr;
        if (handled)
            Finish();
        return handled;
    default:
        // Other keys go on to the focused control (Tab, Space on a tool button, ...).
        handled = false;
        break;
    }
    PlaceHandles();
    PlaceToolBar();
    UpdateSelectionArea(before);
    return handled;
}
