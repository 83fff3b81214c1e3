/*
 * Drives the screen capture window from the first drag to the finished picture: choosing and
 * moving a selection, drawing with the tools, undoing, copying and saving. The fixture supplies a
 * painted 800 x 600 picture in place of a real screen and a clock that the tests control. The
 * window reads a press by its state, so a test must make a selection before it can draw. Further
 * tests measure how much is repainted on a 4K picture and grab the real desktop.
 */
#include "tools/ui/FormScreenCapture.h"

#include "support/ScopedEnv.h"
#include "support/Wait.h"
#include "tools/ui/ScreenGrab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

namespace {

// Paints a pattern that repeats every 64 pixels both ways, so a copy shifted by a few pixels does
// not match. Red stays between 40 and 103, so the pure red that the tools draw cannot be mistaken
// for background.
QImage TestScreen(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // The cast holds because Format_RGB32 stores each pixel as one 32-bit QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(40 + x % 64, 60 + y % 64, 90);
    }
    return image;
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    ScreenCaptureTest()
        : screen(TestScreen(QSize(800, 600)))
        , form(screen, QRect(0, 0, 800, 600))
    {
        // Each press on the selection comes a second after the one before unless a test
        // stops the clock.
        form.SetClock([this] { return clock += step; });
        form.show();
    }

    // Follows Qt's convention: a move names no button of its own, and buttons is the state after
    // the event, so a release passes NoButton. sendEvent returns once the window has handled the
    // event, so the effect can be checked on the next line.
    void Mouse(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, p, form.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }
    // Presses, moves in equal steps and releases. The last move lands exactly on the end point:
    // from x 300 to 100 in four steps it passes 250, 200, 150 and 100.
    void Drag(const QPoint& from, const QPoint& to, int steps = 4)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // Sent straight to the window, whichever control has the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&form, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&form, &release);
    }
    QToolButton* Button(const char* name) { return form.findChild<QToolButton*>(name); }
    // A selection is as wide as the distance between press and release, so the drag ends one pixel
    // beyond QRect's bottomRight. For 200 x 150 at (100, 100) it ends at (300, 250).
    void Select(const QRect& r) { Drag(r.topLeft(), r.topLeft() + QPoint(r.width(), r.height())); }
    // Counts the pixels in the area that no longer match the untouched screen; the area must lie
    // inside the picture.
    int Differing(const QRect& area) const
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += form.Picture().pixel(x, y) != screen.pixel(x, y);
        return count;
    }

    // Declared before form because members are built in this order and form's constructor is given
    // the picture.
    QImage screen;
    TFormScreenCapture form;
    // Starts at 0 and moves on by step at each reading, independent of real time.
    qint64 clock = 0;
    qint64 step = 1000;
};

TEST_F(ScreenCaptureTest, SelectionBothWays)
{
    // The tool bar stays hidden until there is a selection to place it at.
    EXPECT_FALSE(form.ToolBar()->isVisible());
    Drag(QPoint(300, 250), QPoint(100, 100));
    EXPECT_TRUE(form.SelectionDone());
    EXPECT_EQ(form.Selection(), QRect(100, 100, 200, 150));
    // Handles centred on the border, halves rounded toward zero.
    EXPECT_EQ(form.HandleRect(1), QRect(98, 98, 5, 5));
    // Handles are numbered clockwise from the top left corner. Number 2 sits in the middle of the
    // top edge at x = 100 + 200 / 2 = 200, and a 5 pixel square centred there starts at 198.
    // Number 4 is at half height, y = 100 + 75, and so starts at 173.
    EXPECT_EQ(form.HandleRect(2).topLeft(), QPoint(198, 98));
    EXPECT_EQ(form.HandleRect(4).topLeft(), QPoint(298, 173));
    EXPECT_EQ(form.HandleRect(5).topLeft(), QPoint(298, 248));
    EXPECT_EQ(form.HandleRect(8).topLeft(), QPoint(98, 173));
    EXPECT_TRUE(form.ToolBar()->isVisible());
    // Sits 5 pixels below the selection, which ends at y = 250, and lines up with its left edge.
    EXPECT_EQ(form.ToolBar()->geometry().topLeft(), QPoint(100, 255));
    EXPECT_EQ(form.ToolBar()->height(), 31);

    // Later presses outside the selection start nothing new.
    Drag(QPoint(500, 400), QPoint(600, 500));
    EXPECT_EQ(form.Selection(), QRect(100, 100, 200, 150));

    // The same two corners dragged the other way in a second window must give the same selection.
    // The events are built by hand because Mouse sends to the fixture's form only.
    TFormScreenCapture other(screen, QRect(0, 0, 800, 600));
    other.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &press);
    QMouseEvent move(QEvent::MouseMove, QPoint(300, 250), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(300, 250), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &release);
    EXPECT_EQ(other.Selection(), form.Selection());
}

TEST_F(ScreenCaptureTest, ZeroSelectionGrowsWithAHandle)
{
    Mouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(200, 200), Qt::NoButton);
    // A click without a drag still makes a selection, of size zero, with every handle on the same
    // spot.
    EXPECT_EQ(form.Selection(), QRect(200, 200, 0, 0));
    // Right-bottom handle dragged by (50, 40).
    Drag(QPoint(200, 200), QPoint(250, 240));
    // With all handles on one point the right-bottom one must win the press; otherwise an empty
    // selection could not be pulled open to the right and down.
    EXPECT_EQ(form.Selection(), QRect(200, 200, 50, 40));
    // Left-top handle dragged past the others: normalised on release.
    Drag(QPoint(200, 200), QPoint(280, 260));
    // The corner opposite the dragged one stays at (250, 240). The dragged one ends at (280, 260),
    // to its right and below, so the corners swap roles and the size is 30 x 20.
    EXPECT_EQ(form.Selection(), QRect(250, 240, 30, 20));
}

TEST_F(ScreenCaptureTest, MovingStopsAtTheEdges)
{
    Select(QRect(100, 100, 200, 150));
    Drag(QPoint(150, 150), QPoint(-500, -500));
    EXPECT_EQ(form.Selection(), QRect(0, 0, 200, 150));
    // Pressed at (50, 50) because the selection now starts at the origin. It stops where its far
    // edges meet the picture's: x = 800 - 200 and y = 600 - 150.
    Drag(QPoint(50, 50), QPoint(5000, 5000));
    EXPECT_EQ(form.Selection(), QRect(600, 450, 200, 150));
    // The tool bar flips above and stays left of the right edge.
    EXPECT_EQ(form.ToolBar()->geometry().topLeft(), QPoint(800 - form.ToolBar()->width(), 450 - 31 - 5));

    // Keys that push against the edge change nothing and are not saved up: the first Left
    // afterwards moves the selection by one pixel at once.
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(form.Selection(), QRect(600, 450, 200, 150));
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    EXPECT_EQ(form.Selection(), QRect(599, 449, 200, 150));
}

TEST_F(ScreenCaptureTest, EveryToolDrawsAndUndoes)
{
    const QRect selection(100, 100, 300, 300);
    Select(selection);
    // The clean capture is the bottom entry of the undo stack, so the depth does not fall below 1.
    EXPECT_EQ(form.UndoDepth(), 1);
    form.Undo(); // nothing to undo: the clean capture stays
    EXPECT_EQ(form.UndoDepth(), 1);
    EXPECT_EQ(Differing(selection), 0);

    struct Stroke {
        const char* button;
        QPoint from, to;
        QPoint drawn; // a pixel that must change
    };
    // The strokes lie in separate parts of the selection, so red left by one cannot satisfy the
    // check of another. The first two are probed in the middle of their top edge, the others
    // halfway along the stroke.
    const Stroke strokes[] = {
        { "ToolButton1", { 120, 120 }, { 200, 180 }, { 160, 120 } },
        { "ToolButton2", { 210, 120 }, { 290, 180 }, { 250, 120 } },
        { "ToolButton3", { 120, 200 }, { 200, 280 }, { 160, 240 } },
        { "ToolButton6", { 220, 220 }, { 380, 220 }, { 300, 220 } },
        { "ToolButton4", { 120, 300 }, { 200, 380 }, { 160, 340 } },
    };
    int depth = 1;
    for (const Stroke& s : strokes) {
        Button(s.button)->click();
        // Choosing a tool opens its options, which makes the bar grow from 31 to 68 pixels.
        EXPECT_EQ(form.ToolBar()->height(), 68) << s.button;
        EXPECT_EQ(form.ActiveTool(), Button(s.button)->property("tool").toInt());
        Drag(s.from, s.to, 8);
        // The first finished stroke fixes the selection in place, so that the drawing and its
        // frame cannot drift apart.
        EXPECT_TRUE(form.DrawingLocked());
        EXPECT_EQ(form.UndoDepth(), ++depth) << s.button;
        EXPECT_EQ(form.Picture().pixel(s.drawn), qRgb(255, 0, 0)) << s.button;
    }
    // Nothing is drawn outside the selection.
    EXPECT_EQ(Differing(QRect(0, 0, 800, 99)), 0);
    EXPECT_EQ(Differing(QRect(401, 0, 399, 600)), 0);

    // A stroke that ends outside adds nothing.
    const QImage before = form.Picture();
    // The drag below starts inside the selection, which ends at x = 400, and is released at x =
    // 600. What was shown on the way must not remain in the picture.
    Button("ToolButton1")->click();
    Drag(QPoint(300, 300), QPoint(600, 500), 8);
    EXPECT_EQ(form.UndoDepth(), depth);
    EXPECT_EQ(form.Picture(), before);

    // The locked selection no longer moves with the arrow keys.
    Key(Qt::Key_Left);
    EXPECT_EQ(form.Selection(), selection);

    // The clean capture and five strokes make a depth of 6, so five undos lead back to 1.
    for (int i = 1; i < depth; ++i)
        Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.UndoDepth(), 1);
    EXPECT_EQ(Differing(QRect(0, 0, 800, 600)), 0);
}

TEST_F(ScreenCaptureTest, TextToolWritesIntoThePicture)
{
    const QRect selection(100, 100, 200, 100);
    Select(selection);
    Button("ToolButton5")->click();
    // The text tool offers a font size where the drawing tools offer a line width.
    EXPECT_TRUE(form.findChild<QWidget*>("PanelFontSize")->isVisible());
    EXPECT_FALSE(form.findChild<QWidget*>("PanelWide")->isVisible());
    form.findChild<QToolButton*>("ColorGrid12")->click(); // blue
    Mouse(QEvent::MouseButtonPress, QPoint(120, 120), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(120, 120), Qt::NoButton);
    QPlainTextEdit* memo = form.TextBox();
    ASSERT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->pos(), QPoint(120, 120));
    memo->setPlainText(QStringLiteral("你好 Quorvane, a long line that must stop growing at the selection's edge"));
    EXPECT_LE(memo->geometry().right(), selection.right());
    EXPECT_LE(memo->geometry().bottom(), selection.bottom());
    // The text is still in an edit box lying over the window; the picture changes only when the
    // text is drawn into it.
    EXPECT_EQ(Differing(selection), 0);
    Button("ToolButton1")->click(); // another tool draws the pending text
    EXPECT_FALSE(memo->isVisible());
    // Only a lower bound is asked for, since the exact number of changed pixels depends on the
    // installed font.
    EXPECT_GT(Differing(selection), 20);
    EXPECT_EQ(form.UndoDepth(), 2);
    form.Undo();
    EXPECT_EQ(Differing(selection), 0);
}

TEST_F(ScreenCaptureTest, FinishCopiesTheSelection)
{
    Select(QRect(10, 20, 64, 32));
    // Emptied first, so an image found afterwards can only come from the capture.
    QGuiApplication::clipboard()->clear();
    Button("ToolButtonSave")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(64, 32));
    // The clipboard may return the image in another pixel format, and QImage treats images of
    // different formats as unequal.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), screen.copy(10, 20, 64, 32));
}

TEST_F(ScreenCaptureTest, SecondPressSoonAfterFinishesEvenWithATool)
{
    Select(QRect(100, 100, 50, 50));
    Button("ToolButton1")->click();
    // From here each clock reading is 200 after the one before instead of 1000, so the second
    // press counts as soon after the first, even one pixel away from it. The window closes on that
    // press without waiting for the release.
    step = 200;
    Mouse(QEvent::MouseButtonPress, QPoint(120, 120), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(120, 120), Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, QPoint(121, 121), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ScreenCaptureTest, EscapeClosesWithoutCopying)
{
    Select(QRect(100, 100, 50, 50));
    // A known text in the clipboard shows that closing the window left it alone.
    QGuiApplication::clipboard()->setText("kept");
    Key(Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(ScreenCaptureTest, SavesJpegPngAndBmp)
{
    Select(QRect(10, 20, 64, 32));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file's ending decides the format, whatever its case.
    for (const char* name : { "shot.png", "shot.jpg", "shot.jpeg", "shot.bmp", "SHOT.PNG" }) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(form.SaveSelectionTo(path)) << name;
        const QImage saved(path);
        ASSERT_EQ(saved.size(), QSize(64, 32)) << name;
        // JPEG changes pixel values, so for the two names with "jp" only the size is checked.
        if (!QString(name).toLower().contains("jp")) {
            EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), screen.copy(10, 20, 64, 32)) << name;
        }
    }
    // An ending that is not supported and a folder that does not exist are both reported by false.
    EXPECT_FALSE(form.SaveSelectionTo(dir.filePath("shot.gif")));
    EXPECT_FALSE(form.SaveSelectionTo(dir.filePath("missing/shot.png")));

    // A link at the place is replaced; the file it pointed to is untouched.
    const QString target = dir.filePath("precious.txt");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // Simply opening link.png for writing would follow the link and overwrite the target's
    // content.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.png")));
    ASSERT_TRUE(form.SaveSelectionTo(dir.filePath("link.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
    EXPECT_FALSE(QFileInfo(dir.filePath("link.png")).isSymLink());
}

// Remembers the largest area any paint of the window covered.
class PaintWatcher : public QObject {
public:
    // In pixels; the test sets it back to 0 before each drag it measures.
    int largest = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Two small areas far apart count as one large box, so the measure can overstate what
            // was painted but not understate it.
            const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
            largest = qMax(largest, r.width() * r.height());
            ++paints;
        }
        // Returning false lets the event go on to the window; true would swallow it and nothing
        // would be painted.
        return false;
    }
};

TEST(ScreenCaptureDrawing, OnlyTheChangedAreaIsRepaintedOn4K)
{
    const QImage screen = TestScreen(QSize(3840, 2160));
    TFormScreenCapture form(screen, QRect(0, 0, 3840, 2160));
    qint64 clock = 0;
    form.SetClock([&] { return clock += 1000; });
    // The first whole-window paint comes when the display has exposed the window; it is
    // waited for so that it does not land in the measured drags.
    PaintWatcher watcher;
    form.installEventFilter(&watcher);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.windowHandle() && form.windowHandle()->isExposed() && watcher.paints > 0; }));
    const auto mouse = [&](QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, p, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    };
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(3700, 2000), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(3700, 2000), Qt::NoButton);
    // Updates are only queued until events are processed. They are worked off here and after each
    // tool click, so earlier repaints do not count towards a drag.
    QCoreApplication::processEvents();

    for (const char* tool : { "ToolButton4", "ToolButton1", "ToolButton6" }) {
        form.findChild<QToolButton*>(tool)->click();
        QCoreApplication::processEvents();
        watcher.largest = 0;
        mouse(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
        for (int i = 1; i <= 50; ++i) {
            mouse(QEvent::MouseMove, QPoint(300 + i * 4, 300 + i * 3), Qt::LeftButton);
            // Painting after each move keeps Qt from merging several updates into one. At the last
            // move the figure reaches (500, 450), a box of 200 x 150 or 30000 pixels, well below
            // the limit of 90000.
            QCoreApplication::processEvents();
        }
        // The largest repaint during the drag is the figure's own box, far from the whole
        // 3840 x 2160 picture (8.3 million pixels).
        EXPECT_LT(watcher.largest, 300 * 300) << tool;
        // Without a single repaint the upper limit would hold as well, so the drag must have
        // painted something.
        EXPECT_GT(watcher.largest, 0) << tool;
        mouse(QEvent::MouseButtonRelease, QPoint(500, 450), Qt::NoButton);
    }
    EXPECT_GT(watcher.paints, 0);
}

TEST(ScreenGrab, WholeVirtualScreenOnX11)
{
    ASSERT_TRUE(CanGrabScreen());
    QRect geometry;
    const QImage image = GrabWholeDesktop(&geometry);
    // Uniting a null rectangle with another gives the other, so the loop ends with the box around
    // all screens.
    QRect expected;
    for (const QScreen* screen : QGuiApplication::screens())
        expected |= screen->geometry();
    EXPECT_EQ(geometry, expected);
    EXPECT_EQ(image.size(), expected.size());

    // Built without a picture, the window grabs the desktop itself and must cover the same area.
    TFormScreenCapture form;
    form.show();
    EXPECT_EQ(form.geometry().size(), expected.size());
    EXPECT_EQ(form.Picture().size(), expected.size());
}

TEST(ScreenGrab, WaylandIsRefused)
{
    // A Wayland session sets this variable; its presence alone must be enough for the refusal.
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(CanGrabScreen());
}

} // namespace
