#pragma once

#include <QColor>
#include "tools/CaptureSelection.h"
#include "tools/ui/CaptureToolBar.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

class QFrame;
class QPlainTextEdit;
class QToolButton;

// The screenshot tool: freezes the whole desktop, lets the user select a region (eight
// handles, dragging, arrow keys), annotate it (rectangle, ellipse, line, arrow, pen, text)
// with undo per stroke, and finishes by copying the region to the clipboard or saving it as
// a JPEG, PNG or BMP file. Modal; Escape closes it without copying.
class TFormScreenCapture : public QDialog {
    Q_OBJECT
public:
    enum Tool { NoTool = 0, ToolRectangle = 1, ToolEllipse = 2, ToolLine = 3, ToolPen = 4, ToolText = 5, ToolArrow = 6 };

    // Grabs the desktop now. Check CanGrabScreen first (or use Run).
    explicit TFormScreenCapture(QWidget* parent = nullptr);
    // Works on the given picture of a desktop placed at geometry (tests, other sources).
    TFormScreenCapture(const QImage& screen, const QRect& geometry, QWidget* parent = nullptr);
    ~TFormScreenCapture() override;

    // What the screenshot button does: on Wayland a message, else the tool, modally.
    static void Run(QWidget* parent);
    static const char* const kWaylandMessage;

    // The state, for tests and the tool bar.
    QRect Selection() const; // normalised
    bool SelectionDone() const { return m_selectionDone; }
    bool DrawingLocked() const { return m_locked; }
    int ActiveTool() const;
    int UndoDepth() const { return m_undo.size(); }
    const QImage& Picture() const { return m_picture; }
    QRect HandleRect(int tag) const; // 1..8: left-top, top, right-top, right, right-bottom, bottom, left-bottom, left
    QFrame* ToolBar() const { return PanelToolBarMain; }
    QPlainTextEdit* TextBox() const { return Memo; }
    // The selected region as it would be copied.
    QImage SelectedImage() const;

    // The clock that times presses on the selection (a second press within 200 ms finishes).
    void SetClock(std::function<qint64()> now) { m_now = std::move(now); }

    void Undo();
    void Finish();
    // Writes the selected region; the format follows the extension (.jpg/.jpeg at quality
    // 90, .png, .bmp). The file is replaced as a whole, never written through a link.
    bool SaveSelectionTo(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Drag { None, Selecting, Resizing, OnSelection };

    void Init(const QImage& screen, const QRect& geometry);
    void BuildToolBar();
    void SaveFileClick();

    void PlaceHandles();
    void PlaceToolBar();
    void UpdateSelectionArea(const QRect& before);

    void PressOnSelection(const QPoint& point);
    void StrokePreview(const QPoint& relative);
    void FinishStroke(const QPoint& relative);
    void DrawFigure(QPainter& painter, int tool, const QPoint& from, const QPoint& to) const;
    QRect FigureBounds(int tool, const QPoint& from, const QPoint& to) const;
    void DrawPendingText();
    void GrowMemo();
    void PushSnapshot();
    bool HandleKey(QKeyEvent* event);

    int PenWidth() const;
    qreal ArrowWidth() const;
    QColor CurrentColor() const;

    // ImageScreen: the frozen picture, drawn on directly.
    QImage m_picture;
    QRect m_geometry;

    TCaptureToolBar* PanelToolBarMain = nullptr;
    QPlainTextEdit* Memo = nullptr;

    TCaptureSelection m_selection;
    bool m_selectionVisible = false;
    bool m_selectionDone = false;
    bool m_locked = false;
    bool m_strokeStarted = false;
    QPoint m_strokeStart; // relative to the selection
    QPoint m_strokeLast;
    qint64 m_lastSelectionPressMs = -1000;
    QImage m_strokeBackground;
    // Snapshots of the selected region; the first is the clean capture and stays.
    QList<QImage> m_undo;

    Drag m_drag = Drag::None;
    int m_dragHandle = 0;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    bool m_previewShown = false;
    QRect m_previewBounds;
    std::function<qint64()> m_now;
};
