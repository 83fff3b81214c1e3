/*
 * Turns the input of the whole window into shortcuts, window moves and border resizing.
 * eventFilter first discards what belongs to other windows, repeated deliveries and returned
 * copies of keys, then passes keys to HandleShortcutKey and mouse events to HandleShortcutMouse. A
 * result of true swallows the event and false lets it go on to its widget, so a shortcut that
 * returns false is still seen by the focused control. m_borderCursor records whether a resize
 * cursor is in force.
 */
#include "app/ui/FormMain.h"

#include "app/BrowserStores.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/DeliveryCheck.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/FullScreen.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/PageCommands.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PageControl.h"
#include "browser/ui/TabManager.h"
#include "browser/ui/TabStrip.h"
#include "common/Messages.h"
#include "storage/Config.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Width in pixels of the zone along each window border where a press starts a resize.
constexpr int kBorder = 6;

// Takes a position relative to the window; a corner gives two edges. In a window of 800 x 600, (3,
// 598) gives left and bottom, and (400, 300) gives none. Left and top are tested first, so they
// win in a window too small to keep the zones apart. A coordinate outside the window adds no edge
// for its axis.
Qt::Edges BorderEdges(const QPoint& pos, const QSize& size)
{
    Qt::Edges edges;
    if (pos.x() >= 0 && pos.x() <= kBorder)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= size.width() - kBorder && pos.x() <= size.width())
        edges |= Qt::RightEdge;
    if (pos.y() >= 0 && pos.y() <= kBorder)
        edges |= Qt::TopEdge;
    else if (pos.y() >= size.height() - kBorder && pos.y() <= size.height())
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape BorderCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right lie on the same falling diagonal and share a cursor; the other
        // two corners take the rising one.
        const bool topLeft = (edges & Qt::LeftEdge) && (edges & Qt::TopEdge);
        const bool bottomRight = (edges & Qt::RightEdge) && (edges & Qt::BottomEdge);
        return topLeft || bottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

} // namespace

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The casts further down rely on this list: whatever passes is a key, mouse or wheel event.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonPress && type != QEvent::Wheel)
        return false;
    // The widget test has to come before the cast. Dialogs and other top-level windows return
    // themselves from window(), so their input triggers no shortcuts here.
    if (m_closing || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    // Qt offers an ignored key or wheel event to the parent widgets in turn, and the filter sees
    // each delivery. Without this test one press could zoom several times.
    if (m_deliveries.IsRepeat(watched, event))
        return false;
    // A key the Chromium page left unused comes back as a copy sent to the view's parent
    // (a tab page, the developer tools' splitter or the full-screen panel); the hook saw
    // the original already.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !event->spontaneous()
        && (qobject_cast<TTabSheet*>(watched) || qobject_cast<QSplitter*>(watched) || watched == m_overlays->bsSkinPanelFullScreen))
        return false;

    // Dragging the title strip moves a window that is not maximised; this is the frame,
    // not a shortcut.
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (watched == m_frame->bsSkinPanelTitle || watched == m_frame->LabelTitle || watched == m_frame->ImageLogo)
        && !m_frame->ShowsMaximised() && windowHandle()) {
        windowHandle()->startSystemMove();
        return false;
    }
    // The title drag is handled above this test, so it works whether shortcuts are on or off.
    if (m_stores.Config()->DisableHotKeys) {
        // The Chromium page would zoom on its own, past the zoom label: with shortcuts off,
        // Ctrl+wheel zooms nothing.
        return type == QEvent::Wheel && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return HandleShortcutKey(watched, static_cast<QKeyEvent*>(event));
    return HandleShortcutMouse(watched, event);
}

bool TFormMain::HandleShortcutKey(QObject* watched, QKeyEvent* event)
{
    // Drops flags such as the keypad modifier, so the tests for no modifier are not upset by them.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    TBrowserTab* tab = m_tabs->CurrentTab();
    // Page commands see presses and releases alike, before the shortcuts below, and the key is
    // examined further whatever they did with it.
    m_pageCommands->HandleKey(event);

    // Escape, F11 and Ctrl with a digit act on the release, and auto-repeat is skipped, so a held
    // F11 toggles full screen once.
    if (event->type() == QEvent::KeyRelease) {
        if (event->isAutoRepeat())
            return false;
        if (key == Qt::Key_Escape) {
            m_fullScreen->Leave();
            StopLoading();
            m_overlays->bsSkinListBoxHistory->hide();
            QCoreApplication::postEvent(this, new MessageEvent(WM_STOP_FIND));
        } else if (key == Qt::Key_F11) {
            m_fullScreen->Toggle();
        } else if (ctrl && !alt && key >= Qt::Key_1 && key <= Qt::Key_9) {
            // The digit key codes are consecutive, so Ctrl+3 passes 3. Ctrl+0 is left out of the
            // range because it resets the zoom on the press.
            m_tabs->ActivateNumber(key - Qt::Key_0);
        }
        return false;
    }

    if (ctrl && !alt) {
        switch (key) {
        case Qt::Key_Tab:
            // Tab returns true, unlike the other Ctrl shortcuts, because Qt would otherwise go on
            // to use the key for moving the focus.
            m_tabs->ActivateNeighbour(shift ? -1 : 1);
            return true;
        // Qt usually reports Shift+Tab as Key_Backtab, so going backwards needs this case beside
        // the shift test above.
        case Qt::Key_Backtab:
            m_tabs->ActivateNeighbour(-1);
            return true;
        case Qt::Key_0:
            ZoomReset();
            break;
        // Plus and equals share a key on many keyboards, so Ctrl+= zooms in without Shift. Minus
        // and underscore are paired for the same reason.
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            ZoomIn();
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            ZoomOut();
            break;
        case Qt::Key_B:
            ToggleFavoritesBar();
            break;
        case Qt::Key_W:
            CloseActiveTab();
            break;
        case Qt::Key_N:
            NewWindow();
            break;
        case Qt::Key_R:
            Refresh();
            break;
        case Qt::Key_T:
            if (shift)
                ReopenClosedTab();
            else
                NewTab();
            break;
        default:
            break;
        }
        return false;
    }
    if (alt && !ctrl) {
        switch (key) {
        case Qt::Key_Left:
            GoBack();
            break;
        case Qt::Key_Right:
            GoForward();
            break;
        case Qt::Key_Home:
            m_tabs->OpenInNewTab(m_stores.Config()->HomePage);
            break;
        case Qt::Key_D:
            m_frame->EditUrl->setFocus();
            m_frame->EditUrl->selectAll();
            break;
        default:
            break;
        }
        return false;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_F5) {
        Refresh();
    } else if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down) && tab && tab->View()
               && !qobject_cast<QLineEdit*>(watched)) {
        // The arrows of a text box are its own (the suggestion list above all).
        QWidget* view = tab->View()->Widget();
        // With the IE engine the view just takes the focus. With the other engine a script scrolls
        // the page by 40 pixels, negative for Up, but only if the key went to a widget outside the
        // view; inside it the page receives the key itself.
        if (tab->Engine() == EngineKind::Ie)
            view->setFocus();
        else if (!IsInside(watched, view))
            tab->View()->Source().RunScript(QStringLiteral("window.scrollBy(0, %1)").arg(key == Qt::Key_Up ? -40 : 40));
    }
    return false;
}

bool TFormMain::HandleShortcutMouse(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // Only the sign of the vertical delta counts, so one wheel event is one zoom step whatever
        // its size. A delta of 0 zooms nothing but is swallowed as well.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (delta < 0)
                ZoomOut();
            else if (delta > 0)
                ZoomIn();
            // The Chromium view would zoom once more on its own.
            return true;
        }
        TBrowserTab* tab = m_tabs->CurrentTab();
        if (tab && tab->Engine() == EngineKind::Ie && tab->View())
            tab->View()->Widget()->setFocus();
        return false;
    }

    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseMove) {
        if (!m_frame->ShowsMaximised())
            UpdateBorderCursor(mouse->globalPos());
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A left press outside an overlay closes it, while one inside leaves it open so that its own
    // controls can react.
    if (!IsInside(watched, m_overlays->bsSkinPanelChangeSkin))
        m_overlays->bsSkinPanelChangeSkin->hide();
    if (!IsInside(watched, m_overlays->bsSkinListBoxHistory))
        m_overlays->bsSkinListBoxHistory->hide();
    if (m_frame->ShowsMaximised() || !windowHandle())
        return false;
    // The event's own position is relative to the widget under the mouse, so the global one is
    // converted to window coordinates.
    const Qt::Edges edges = BorderEdges(mapFromGlobal(mouse->globalPos()), size());
    // Tested before the strip's move area, so that resizing wins where the two overlap.
    if (edges) {
        windowHandle()->startSystemResize(edges);
        return false;
    }
    TTabStrip* strip = m_frame->PageControl1->Strip();
    const QPoint pos = strip->mapFromGlobal(mouse->globalPos());
    // The draggable part runs from 24 pixels past the left side of the add button to 120 pixels
    // short of the window's width. With the button at 300 in a window 1000 wide, x from 325 to 879
    // and y from 0 to 29 start a move.
    const int left = strip->PanelAdd()->x() + 24;
    if (pos.y() >= 0 && pos.y() < 30 && pos.x() > left && pos.x() < width() - 120)
        windowHandle()->startSystemMove();
    return false;
}

void TFormMain::UpdateBorderCursor(const QPoint& globalPos)
{
    const Qt::Edges edges = BorderEdges(mapFromGlobal(globalPos), size());
    if (edges) {
        const Qt::CursorShape shape = BorderCursor(edges);
        // Qt stacks override cursors, and each set needs its own restore. Changing the top entry
        // keeps just one on the stack, which the single restore below removes.
        if (m_borderCursor)
            QGuiApplication::changeOverrideCursor(shape);
        else
            QGuiApplication::setOverrideCursor(shape);
        m_borderCursor = true;
    } else if (m_borderCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_borderCursor = false;
    }
}
