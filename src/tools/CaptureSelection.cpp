/*
 * Keeps the selection rectangle of a screen capture and the handle squares that resize it. StartAt
 * and StretchTo record a drag whose size may be negative, and Normalise stores the positive form
 * that Rect computes. Handle positions are a stored copy: PlaceHandles has to run after StartAt,
 * StretchTo, Normalise or MoveBy before HandleAt or ResizeWithHandle is used. ResizeWithHandle
 * refreshes them itself.
 */
#include "tools/CaptureSelection.h"

#include <QtGlobal>

void TCaptureSelection::StartAt(const QPoint& point)
{
    m_left = point.x();
    m_top = point.y();
    m_width = 0;
    m_height = 0;
}

void TCaptureSelection::StretchTo(const QPoint& start, const QPoint& pointer)
{
    m_width = pointer.x() - start.x();
    m_height = pointer.y() - start.y();
}

void TCaptureSelection::Normalise()
{
    const QRect r = Rect();
    m_left = r.left();
    m_top = r.top();
    m_width = r.width();
    m_height = r.height();
}

QRect TCaptureSelection::Rect() const
{
    // A drag from (100, 80) to (60, 50) holds left 100 and width -40, which gives left 60 and
    // width 40 here.
    int left = m_left, top = m_top, width = m_width, height = m_height;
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

void TCaptureSelection::MoveBy(const QPoint& offset, const QSize& screen)
{
    // Expects a normalised size. The outer qMax wins when the selection is wider than the screen,
    // so it then sits at 0.
    m_left = qMax(0, qMin(m_left + offset.x(), screen.width() - m_width));
    m_top = qMax(0, qMin(m_top + offset.y(), screen.height() - m_height));
}

void TCaptureSelection::PlaceHandles()
{
    const int l = m_left, t = m_top, w = m_width, h = m_height;
    // Each square is 5 wide, so subtracting 2 puts its middle pixel on the border point.
    m_handles[0] = QPoint(l - 2, t - 2);
    m_handles[1] = QPoint(l + w / 2 - 2, t - 2);
    m_handles[2] = QPoint(l + w - 2, t - 2);
    m_handles[3] = QPoint(l + w - 2, t + h / 2 - 2);
    m_handles[4] = QPoint(l + w - 2, t + h - 2);
    m_handles[5] = QPoint(l + w / 2 - 2, t + h - 2);
    m_handles[6] = QPoint(l - 2, t + h - 2);
    m_handles[7] = QPoint(l - 2, t + h / 2 - 2);
}

QRect TCaptureSelection::Handle(int tag) const
{
    if (tag < 1 || tag > 8)
        return {};
    return QRect(m_handles[tag - 1], QSize(5, 5));
}

int TCaptureSelection::HandleAt(const QPoint& point, int slack) const
{
    // Where the squares of a small selection overlap, the lowest tag wins.
    for (int tag = 1; tag <= 8; ++tag) {
        if (Handle(tag).adjusted(-slack, -slack, slack, slack).contains(point))
            return tag;
    }
    return 0;
}

void TCaptureSelection::ResizeWithHandle(int tag, const QPoint& offset)
{
    if (tag < 1 || tag > 8)
        return;
    const QPoint h = m_handles[tag - 1] + offset;
    // These are the positions before the move, so the opposite edge stays fixed while the dragged
    // one follows.
    const int leftX = m_handles[7].x(), rightX = m_handles[3].x(), topY = m_handles[1].y(), bottomY = m_handles[5].y();
    if (tag == 1 || tag == 7 || tag == 8) {
        // The handle lies 2 left of the edge, and rightX carries the same shift, so it cancels in
        // the width. Dragging past the opposite edge makes the size negative, as in a drag.
        m_left = h.x() + 2;
        m_width = rightX - h.x();
    }
    if (tag == 3 || tag == 4 || tag == 5)
        m_width = h.x() - leftX;
    if (tag == 1 || tag == 2 || tag == 3) {
        m_top = h.y() + 2;
        m_height = bottomY - h.y();
    }
    if (tag == 5 || tag == 6 || tag == 7)
        m_height = h.y() - topY;
    PlaceHandles();
}

QPoint TCaptureSelection::ToolBarPosition(const QRect& selection, const QSize& toolBar, const QSize& screen)
{
    const int left = qMax(0, qMin(selection.left(), screen.width() - toolBar.width()));
    // Top plus height is the first row below the selection; QRect::bottom() would be one less.
    const int bottom = selection.top() + selection.height();
    const int top = bottom + toolBar.height() > screen.height() ? selection.top() - toolBar.height() - 5 : bottom + 5;
    return QPoint(left, top);
}
