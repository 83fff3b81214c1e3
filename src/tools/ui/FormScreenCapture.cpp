/*
 * Shows a frozen picture of the desktop in a frameless window and lets the user mark a region,
 * draw on it and take it away. A mouse drag passes through selecting, then moving or resizing,
 * until the first press with a drawing tool sets m_locked; from then on the region stays put,
 * because the undo snapshots hold just that region and are painted back at its corner. Finished
 * strokes are written into m_picture and followed by PushSnapshot, while outline, handles and
 * figure previews exist only in paintEvent. Finish copies the region to the clipboard and
 * SaveFileClick writes it to a file; both commit text still in Memo first.
 */
#include "tools/ui/FormScreenCapture.h"

#include "common/ui/MessageBox.h"
#include "tools/ui/CaptureToolBar.h"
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
#include <QPointer>
#include <QScreen>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtMath>

#include <cstdio>

const char* const TFormScreenCapture::kWaylandMessage
    = "当前桌面（Wayland）不允许程序读取屏幕内容，无法截图。请使用桌面自带的截图工具。";

namespace {

constexpr int kDoubleClickMs = 200;

// Turns a start point and a signed size into a rectangle with positive size, so figures can be
// dragged in any direction. From (50,40) to (20,70) the size is -30 by 30, which gives left 20,
// top 40 and 30 by 30.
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
    // The desktop is grabbed in the constructor, before the window is shown, so the tool does not
    // appear in its own picture.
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
    // Tested before the form is constructed, because the constructor grabs the screen at once.
    if (!CanGrabScreen()) {
        ShowMessageBox(QString::fromUtf8(kWaylandMessage), MB_ICONINFORMATION, parent);
        return;
    }
    // The parent may take the tool along while it is open.
    QPointer<TFormScreenCapture> form = new TFormScreenCapture(parent);
    form->exec();
    // If the parent was destroyed during exec, it deleted the form as its child and the QPointer
    // is null; deleting null does nothing.
    delete form.data();
}

// Shared by both constructors. The picture must have its final size before the first undo entry is
// copied from it, since Undo reads that entry with window coordinates.
void TFormScreenCapture::Init(const QImage& screen, const QRect& geometry)
{
    setObjectName(QStringLiteral("FormScreenCapture"));
    setWindowTitle(QStringLiteral("截图"));
    setAccessibleName(QStringLiteral("截图：拖动鼠标选择区域，Esc 退出"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Qt does not clear the background with these attributes, so paintEvent has to cover the whole
    // dirty area itself; it does so with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends move events only while a button is down and the hover cursors in
    // mouseMoveEvent would not change.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // An invalid geometry falls back to the picture's own size at the origin.
    m_geometry = geometry.isValid() ? geometry : QRect(QPoint(0, 0), screen.size());
    m_picture = screen.convertToFormat(QImage::Format_RGB32);
    // One picture pixel must equal one window coordinate, because painting, selecting and copying
    // use the same numbers for both. A 3840x2160 grab of a 1920x1080 desktop is therefore scaled
    // to half.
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
    // The window filters its own events too, so keys are handled in eventFilter whether the window
    // or one of its controls has the focus.
    installEventFilter(this);
}

// ---- tool bar ------------------------------------------------------------------------

void TFormScreenCapture::BuildToolBar()
{
    // The handlers below use Memo, which is created further down; that works because they read the
    // member when a signal arrives, not when they are connected.
    PanelToolBarMain = new TCaptureToolBar(this);
    connect(PanelToolBarMain, &TCaptureToolBar::ToolPressed, this, [this] {
        // Text must be committed before Memo is hidden, since DrawPendingText ignores a hidden box
        // and the typed text would stay out of the picture.
        DrawPendingText();
        Memo->hide();
        PlaceToolBar();
    });
    connect(PanelToolBarMain, &TCaptureToolBar::ColorChosen, this, [this](const QColor& color) {
        Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(color.name()));
    });
    connect(PanelToolBarMain, &TCaptureToolBar::FontSizeChosen, this, [this](int pointSize) {
        QFont font = Memo->font();
        font.setPointSize(pointSize);
        Memo->setFont(font);
        // A font change alters the space the text needs without changing the text, so the box is
        // resized here explicitly.
        GrowMemo();
    });
    connect(PanelToolBarMain, &TCaptureToolBar::UndoClicked, this, &TFormScreenCapture::Undo);
    connect(PanelToolBarMain, &TCaptureToolBar::SaveFileClicked, this, &TFormScreenCapture::SaveFileClick);
    connect(PanelToolBarMain, &TCaptureToolBar::CloseClicked, this, &QDialog::reject);
    connect(PanelToolBarMain, &TCaptureToolBar::FinishClicked, this, &TFormScreenCapture::Finish);
    // The window sees the keys of the tool bar's controls first.
    for (QWidget* child : PanelToolBarMain->findChildren<QWidget*>())
        child->installEventFilter(this);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setAccessibleName(QStringLiteral("文字"));
    Memo->setFrameShape(QFrame::Box);
    // The box grows with its text up to the edge of the selection and shows no scroll bars.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setCursor(Qt::IBeamCursor);
    QFont memoFont(QStringLiteral("SimSun"));
    memoFont.setPointSize(9);
    Memo->setFont(memoFont);
    Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(PanelToolBarMain->Color().name()));
    Memo->installEventFilter(this);
    Memo->hide();
    connect(Memo, &QPlainTextEdit::textChanged, this, &TFormScreenCapture::GrowMemo);
}

// Tool, pen width, arrow width and colour are kept by the tool bar and read when something is
// drawn; this class holds no copy that could get out of step.
int TFormScreenCapture::ActiveTool() const
{
    return PanelToolBarMain->ActiveTool();
}

int TFormScreenCapture::PenWidth() const
{
    return PanelToolBarMain->PenWidth();
}

qreal TFormScreenCapture::ArrowWidth() const
{
    return PanelToolBarMain->ArrowWidth();
}

QColor TFormScreenCapture::CurrentColor() const
{
    return PanelToolBarMain->Color();
}

// Depends on the selection, the bar's size and the window's size, so it is called again after a
// change to the selection.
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
    // Each rectangle contributes a ring reaching 4 pixels to both sides of its edge: 100x60 gives
    // an outer 108x68 less an inner 92x52. With a width or height of 8 or less there is no inner
    // part and the whole area is repainted. Outline and handles must stay within this ring, or
    // traces of them remain after a move.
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
    // The preview is painted over the picture without changing it, so dragging on leaves no trace
    // of earlier positions. Stroke points are relative to the selection, hence the translation,
    // and the clip keeps thick pens inside the region.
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
        // Handles appear only after the first release, when they can be used.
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
    // Rectangles and straight lines are drawn without smoothing to keep their edges sharp; the
    // curves and slanted sides of ellipses and arrows get it.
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
        // Also keeps the division by the length below away from zero.
        if (line.length() < 1)
            break;
        const QPointF unit = (line.p2() - line.p1()) / line.length();
        const QPointF normal(-unit.y(), unit.x());
        // For width 4 from (0,0) to (100,0) the head is 12 long, so its base is at x 88; it
        // reaches 5 to each side and the shaft 2, and the tail tip lies at x -2. An arrow shorter
        // than 12 is all head, with the base at its start.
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

// The area to repaint for a figure, in the coordinates of its points. It must include the pen's
// overhang: width 3 from (10,10) to (30,20) has margin 5 and gives left 5, top 5, 31 by 21. Arrows
// get a wider margin because their head is broader than the shaft.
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
    // Handles are tested before the inside of the selection, so a press where both overlap
    // resizes. Once drawing has started, the handles no longer react.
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
    // A finished selection is not replaced by a new one: a press outside it does nothing.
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
    // Presses at 1000 and 1150 ms are 150 apart and finish; at 1000 and 1300 the second starts a
    // new action. The initial value of -1000 keeps the first press from counting as a second one,
    // even with a clock that starts at 0.
    if (now - m_lastSelectionPressMs <= kDoubleClickMs) {
        // With no drag active, the release that follows finishing press is ignored and cannot end
        // up as a stroke.
        m_drag = Drag::None;
        Finish();
        return;
    }
    m_lastSelectionPressMs = now;
    m_drag = Drag::OnSelection;
    const QRect selection = Selection();
    // Stroke points are stored relative to the selection's corner; drawing code translates the
    // painter by that corner.
    m_strokeStart = point - selection.topLeft();
    m_strokeLast = m_strokeStart;
    m_strokeStarted = false;
    // The pen draws straight into m_picture, so the region is copied before the first segment can
    // change it.
    m_strokeBackground = m_picture.copy(selection);
    // A click with a tool counts as drawing as well, so that the text tool places its box.
    if (ActiveTool() != NoTool)
        m_locked = true;
}

void TFormScreenCapture::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const QPoint offset = p - m_lastPoint;
    // Exactly the left button: with another button held as well, the move is treated as hovering
    // and does not drag.
    const bool leftOnly = event->buttons() == Qt::LeftButton;
    if (!leftOnly) {
        if (m_selectionDone) {
            const bool inside = Selection().contains(p);
            if (m_locked)
                setCursor(inside && ActiveTool() != NoTool ? Qt::CrossCursor : Qt::ArrowCursor);
            else if (inside)
                setCursor(Qt::SizeAllCursor);
            else {
                // Indexed by handle number, 0 meaning no handle and 1 to 8 running clockwise from
                // the left-top corner. Handle 3, right-top, thus gets the rising diagonal cursor.
                static const Qt::CursorShape shapes[] = { Qt::ArrowCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                    Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                    Qt::SizeHorCursor };
                setCursor(shapes[m_selection.HandleAt(p)]);
            }
        }
        return;
    }
    // Advanced only by real drag moves, so each offset is the distance since the last one that was
    // applied.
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
        // Without a tool, and before anything was drawn, the drag moves the region. After locking,
        // the same drag either draws or, with no tool active, does nothing.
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
    // The drag ends before its result is handled; the switch works on the copy.
    m_drag = Drag::None;
    const QRect before = Selection();
    switch (drag) {
    case Drag::Selecting:
        setCursor(Qt::ArrowCursor);
        m_selectionDone = true;
        // The region may have been dragged up or to the left, so it is normalised before handles
        // and tool bar are placed by it.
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
        // A drag that only moved the region is not locked and needs no final step here.
        if (m_locked)
            FinishStroke(event->pos() - Selection().topLeft());
        break;
    case Drag::None: break;
    }
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so the time
// test in PressOnSelection does not see it. The position does not matter, only that a selection
// exists.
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
        // A pen segment is a short line, so the bounds for a line fit it.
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
    // Cleared before the repaint, so the overlay disappears whether or not the figure is then
    // drawn for good.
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
        // The figure now goes into m_picture with the routine that drew the preview, so both look
        // alike. An arrow ends at the last previewed point, the other figures at the release
        // point.
        DrawFigure(painter, tool, m_strokeStart, tool == ToolArrow ? m_strokeLast : relative);
        update(FigureBounds(tool, m_strokeStart, relative).translated(selection.topLeft()));
        PushSnapshot();
        break;
    }
    // The segments are already in the picture; one snapshot at the end makes the whole path a
    // single undo step.
    case ToolPen:
        if (m_strokeStarted)
            PushSnapshot();
        break;
    case ToolText: {
        // The previous text is drawn first, while Memo is still at its old place, because its
        // position decides where the text lands.
        DrawPendingText();
        Memo->setGeometry(QRect(m_strokeStart + selection.topLeft(), QSize(50, 20)));
        Memo->clear();
        Memo->show();
        Memo->raise();
        Memo->setFocus();
        // Clearing a hidden, empty box does not size it, so this is done once it is shown.
        GrowMemo();
        break;
    }
    default: break;
    }
    m_strokeStarted = false;
}

void TFormScreenCapture::GrowMemo()
{
    // Clearing the box also emits textChanged; a hidden, empty one needs no size.
    if (!Memo->isVisible() && Memo->toPlainText().isEmpty())
        return;
    const QFontMetrics metrics(Memo->font());
    int textHeight = 0;
    int textWidth = 0;
    // An empty text still splits into one empty line, so a new box is three lines high and two
    // wide characters across, unless the selection leaves less room.
    for (const QString& line : Memo->toPlainText().split(QLatin1Char('\n'))) {
        textHeight += metrics.height();
        textWidth = qMax(textWidth, metrics.horizontalAdvance(line));
    }
    const QSize wide(metrics.horizontalAdvance(QStringLiteral("啊")), metrics.height());
    const QRect selection = Selection();
    const QPoint at = Memo->pos();
    // The box may not pass the edge of the selection. For a selection from x 100 with width 100,
    // right() is 199; a box at x 180 gets at most 199 + 1 - 180 = 20 pixels. The lower limit of 1
    // keeps the size valid at the very edge.
    const int w = qMin(textWidth + 2 * wide.width(), selection.right() + 1 - at.x());
    const int h = qMin(textHeight + 2 * wide.height(), selection.bottom() + 1 - at.y());
    Memo->resize(qMax(w, 1), qMax(h, 1));
}

// Moves the typed text into the picture. The box is left empty, so a second call draws nothing and
// callers may use it freely before any step that needs a complete picture.
void TFormScreenCapture::DrawPendingText()
{
    const QString text = Memo->toPlainText();
    if (!Memo->isVisible() || text.isEmpty())
        return;
    // Read before the text is cleared, since clearing calls GrowMemo, which resizes the box.
    const QRect box = Memo->geometry();
    // Leaves out the frame and an inner margin, so the text starts at about the place where the
    // box showed it.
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

// Call it after a stroke is in m_picture: the newest entry is the present state, not the one
// before the stroke.
void TFormScreenCapture::PushSnapshot()
{
    m_undo.append(m_picture.copy(Selection()));
}

void TFormScreenCapture::Undo()
{
    // With only the clean capture left there is nothing to take back.
    if (m_undo.size() <= 1)
        return;
    Memo->clear();
    Memo->hide();
    // Drops the present state and paints the one below it. With entries clean, A, B the first undo
    // removes B and paints A; the second removes A and paints the clean capture.
    m_undo.removeLast();
    const QRect selection = Selection();
    QPainter painter(&m_picture);
    // The clean capture covers the whole desktop and needs the selection as its source area; later
    // entries hold just the region and are drawn whole.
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
    // Closes the tool also when there was no picture to copy.
    accept();
}

// Returns false for an unknown extension and for a failed write, without a message; the caller
// reports it. Pending text is drawn even if saving then fails.
bool TFormScreenCapture::SaveSelectionTo(const QString& path)
{
    DrawPendingText();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    // -1 leaves the quality to Qt's default for the format; only JPEG sets its own.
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
    // It lies in the target's directory because rename works only within one file system. Until
    // auto-removal is switched off below, each failed return deletes it again.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.shot-XXXXXX"));
    if (!file.open())
        return false;
    // The format is passed explicitly, as the temporary name ends in random letters and says
    // nothing about it. Flushing first makes write errors show before the old file is replaced.
    if (!image.save(&file, format.constData(), quality) || !file.flush())
        return false;
    // Temporary files are created readable by their owner only; the saved picture gets the usual
    // read access for others.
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
    // A name without an extension takes that of the chosen filter, so "shot" with the BMP filter
    // becomes "shot.bmp". A different extension such as ".gif" is kept, which makes saving fail
    // with the message below.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.startsWith(QLatin1String("JPEG")) ? QStringLiteral(".jpg") : filter.startsWith(QLatin1String("BMP")) ? QStringLiteral(".bmp") : QStringLiteral(".png");
    if (!SaveSelectionTo(path)) {
        ShowMessageBox(QStringLiteral("保存失败！"), MB_ICONINFORMATION, this);
        // The tool stays open after a failure, so the drawing is not lost and another name can be
        // tried.
        return;
    }
    accept();
}

// ---- keys ----------------------------------------------------------------------------

void TFormScreenCapture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    // The window takes the focus itself, since Enter finishes only if no control has it.
    setFocus();
}

bool TFormScreenCapture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the lock, so Escape closes the tool in any state, also while text is being
        // typed.
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // After drawing has begun, arrow keys and Enter belong to the focused control, such as the
        // text box, and the region can no longer move.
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
    // Taken before the move, because the old outline has to be repainted as well as the new one.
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
        // Returns at once, as Finish has closed the window and nothing needs placing. If a control
        // has the focus, false lets Enter go on to it.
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
