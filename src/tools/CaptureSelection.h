#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The geometry of the screen-capture selection: a rectangle whose width and height may be
// negative while it is dragged, and eight 5 x 5 handles centred on its border, numbered
// 1 to 8 from the left-top corner clockwise (left-top, top, right-top, right, right-bottom,
// bottom, left-bottom, left).
class TCaptureSelection {
public:
    // A selection of zero size at the point.
    void StartAt(const QPoint& point);
    // Width and height from the start point to the pointer (negative up or left).
    void StretchTo(const QPoint& start, const QPoint& pointer);
    // Turns a negative width or height into a positive one by moving that edge.
    void Normalise();
    // The normalised rectangle.
    QRect Rect() const;

    // Moves by the offset, kept inside the screen.
    void MoveBy(const QPoint& offset, const QSize& screen);

    // Handles are placed around the current rectangle; halves round toward zero.
    void PlaceHandles();
    QRect Handle(int tag) const;
    // The handle under the point, with some slack around the tiny squares; 0 when none.
    int HandleAt(const QPoint& point, int slack = 2) const;
    // Moves handle tag by the offset and changes the rectangle to follow it, the opposite
    // handles staying where they are; then places the handles anew.
    void ResizeWithHandle(int tag, const QPoint& offset);

    // The tool bar's top-left: at the selection's left but not past the screen's right edge,
    // 5 pixels below the selection, or 5 above it when it would leave the screen's bottom.
    static QPoint ToolBarPosition(const QRect& selection, const QSize& toolBar, const QSize& screen);

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    QPoint m_handles[8];
};
