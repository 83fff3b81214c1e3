/*
 * Checks the geometry of a screen capture selection without any window: dragging it out, resizing
 * by its eight handles, moving it, and placing the tool bar. Selected builds a finished selection
 * in the order a drag does: start, stretch, normalise, place handles.
 */
#include "tools/CaptureSelection.h"

#include <gtest/gtest.h>

namespace {

// The end point is the corner plus the full size, not QRect::bottomRight, which lies one pixel
// less: 100,100 with size 200x150 is dragged to 300,250.
TCaptureSelection Selected(const QRect& r)
{
    TCaptureSelection s;
    s.StartAt(r.topLeft());
    s.StretchTo(r.topLeft(), r.topLeft() + QPoint(r.width(), r.height()));
    s.Normalise();
    s.PlaceHandles();
    return s;
}

TEST(CaptureSelection, EachHandleMovesItsEdges)
{
    const QRect start(100, 100, 200, 150); // right 300, bottom 250
    const struct {
        int tag;
        QPoint offset;
        QRect result;
    } cases[] = {
        { 1, { 10, 20 }, QRect(110, 120, 190, 130) },
        { 2, { 10, 20 }, QRect(100, 120, 200, 130) },
        { 3, { 10, 20 }, QRect(100, 120, 210, 130) },
        { 4, { 10, 20 }, QRect(100, 100, 210, 150) },
        { 5, { 10, 20 }, QRect(100, 100, 210, 170) },
        { 6, { 10, 20 }, QRect(100, 100, 200, 170) },
        { 7, { 10, 20 }, QRect(110, 100, 190, 170) },
        { 8, { 10, 20 }, QRect(110, 100, 190, 150) },
        { 4, { -250, 0 }, QRect(50, 100, 50, 150) }, // past the left edge: normalised
    };
    // Each case starts from a fresh selection, so offsets do not add up. In the last one the right
    // edge goes from 300 to 50, left of the left edge at 100; normalising gives left 50 and width
    // 50.
    for (const auto& c : cases) {
        TCaptureSelection s = Selected(start);
        s.ResizeWithHandle(c.tag, c.offset);
        s.Normalise();
        EXPECT_EQ(s.Rect(), c.result) << c.tag;
    }
}

TEST(CaptureSelection, HandlesAndDragDirections)
{
    TCaptureSelection s;
    s.StartAt(QPoint(300, 250));
    s.StretchTo(QPoint(300, 250), QPoint(100, 100));
    EXPECT_EQ(s.Rect(), QRect(100, 100, 200, 150));
    s.Normalise();
    s.PlaceHandles();
    // A handle is 5 pixels wide and centred on its point, so it starts 2 before it: 100 - 2 = 98.
    EXPECT_EQ(s.Handle(1), QRect(98, 98, 5, 5));
    EXPECT_EQ(s.Handle(3).topLeft(), QPoint(298, 98));
    EXPECT_EQ(s.Handle(6).topLeft(), QPoint(198, 248));
    EXPECT_EQ(s.Handle(7).topLeft(), QPoint(98, 248));
    // The point lies 2 pixels outside the handle's rectangle and still hits it; 0 means no handle.
    EXPECT_EQ(s.HandleAt(QPoint(96, 96)), 1);
    EXPECT_EQ(s.HandleAt(QPoint(200, 200)), 0);
    EXPECT_EQ(s.Handle(0), QRect());

    // Odd sizes: halves round toward zero.
    TCaptureSelection odd = Selected(QRect(0, 0, 5, 3));
    // Half of 5 is 2, and 2 - 2 = 0; for handle 4, half of 3 is 1, and 1 - 2 = -1.
    EXPECT_EQ(odd.Handle(2).topLeft(), QPoint(0, -2));
    EXPECT_EQ(odd.Handle(4).topLeft(), QPoint(3, -1));
}

TEST(CaptureSelection, MovingAndToolBarStayOnScreen)
{
    const QSize screen(800, 600);
    TCaptureSelection s = Selected(QRect(100, 100, 200, 150));
    s.MoveBy(QPoint(-500, -500), screen);
    EXPECT_EQ(s.Rect(), QRect(0, 0, 200, 150));
    s.MoveBy(QPoint(5000, 5000), screen);
    EXPECT_EQ(s.Rect(), QRect(600, 450, 200, 150));

    const QSize bar(322, 31);
    EXPECT_EQ(TCaptureSelection::ToolBarPosition(QRect(100, 100, 200, 150), bar, screen), QPoint(100, 255));
    // No room below, so the bar goes above with a gap of 5: 450 - 31 - 5 = 414. Its left is pulled
    // in to 800 - 322 = 478.
    EXPECT_EQ(TCaptureSelection::ToolBarPosition(QRect(600, 450, 200, 150), bar, screen), QPoint(478, 414));
    // Just fits below: bottom 564 + 31 = 595.
    EXPECT_EQ(TCaptureSelection::ToolBarPosition(QRect(0, 464, 10, 100), bar, screen), QPoint(0, 569));
    // The bottom at 570 leaves 30 rows for a bar of 31, so it goes above: 470 - 31 - 5 = 434.
    EXPECT_EQ(TCaptureSelection::ToolBarPosition(QRect(0, 470, 10, 100), bar, screen), QPoint(0, 434));
}

} // namespace
