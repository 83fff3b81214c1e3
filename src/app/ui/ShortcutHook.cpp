/*
 * Turns key, wheel and mouse events of the main window's widgets into browser commands, tab
 * switches, and moving or resizing of the window. eventFilter drops events that do not concern it,
 * handles the title strip and the setting that turns shortcuts off, then passes the rest to
 * HandleKey or HandleMouse. Returning true swallows an event; false lets the widget have it too,
 * even where a command has run. The border cursor is an application-wide override, tracked by
 * m_borderCursor.
 */
#include "app/ui/ShortcutHook.h"

#include "app/ui/FormMain.h"
#include "app/ui/NavigationCommands.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/FavoriteWindows.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/FullScreen.h"
#include "app/ui/HistoryWindows.h"
#include "app/ui/MainOverlays.h"
#include "app/ui/MainTools.h"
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

// Depth in pixels of the zone along each window edge where a press starts resizing.
constexpr int kBorder = 6;

// Tests each axis on its own, so a corner gives two edges. In an 800 x 600 window, (3, 597) gives
// left, as 3 <= 6, and bottom, as 597 >= 594. A coordinate outside the window adds no edge for its
// axis.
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
    // Top left and bottom right share one diagonal, the other two corners the opposite one: left
    // with bottom gives SizeBDiagCursor.
    if (horizontal && vertical) {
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

TShortcutHook::TShortcutHook(TFormMain& window)
    : QObject(&window)
    , m_window(window)
{
}

bool TShortcutHook::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The type is tested first because a filter sees every kind of event and few matter here.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonPress && type != QEvent::Wheel)
        return false;
    // The widget test must come before the cast, since other objects receive events too. Widgets
    // in a separate dialog have another window() and keep their keys.
    if (m_window.IsClosing() || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &m_window)
        return false;
    // A delivery reported as a repeat passes through without acting, so its command does not run
    // twice.
    if (m_deliveries.IsRepeat(watched, event))
        return false;
    // A key the Chromium page left unused comes back as a copy sent to the view's parent
    // (a tab page, the developer tools' splitter or the full-screen panel); the hook saw
    // the original already.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !event->spontaneous()
        && (qobject_cast<TTabSheet*>(watched) || qobject_cast<QSplitter*>(watched)
            || watched == m_window.Overlays()->bsSkinPanelFullScreen))
        return false;

    // Dragging the title strip moves a window that is not maximised; this is the frame,
    // not a shortcut.
    const TFrameBrowser2* frame = m_window.Frame();
    // This comes before the DisableHotKeys test, so the window can be dragged with shortcuts off.
    // windowHandle() is null until the native window exists.
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (watched == frame->bsSkinPanelTitle || watched == frame->LabelTitle || watched == frame->ImageLogo)
        && !frame->ShowsMaximised() && m_window.windowHandle()) {
        m_window.windowHandle()->startSystemMove();
        return false;
    }
    if (m_window.Config().DisableHotKeys) {
        // The Chromium page would zoom on its own, past the zoom label: with shortcuts off,
        // Ctrl+wheel zooms nothing.
        return type == QEvent::Wheel && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return HandleKey(watched, static_cast<QKeyEvent*>(event));
    return HandleMouse(watched, event);
}

bool TShortcutHook::HandleKey(QObject* watched, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    TBrowserTab* tab = m_window.Tabs().CurrentTab();
    TNavigationCommands& commands = *m_window.Commands();
    // Sees presses and releases alike, before the branches below return; its keys are not handled
    // again here.
    m_window.PageCommands()->HandleKey(event);

    // Escape, F11 and Ctrl+1 to Ctrl+9 act on the release. Skipping auto-repeat keeps a held F11
    // from toggling full screen over and over.
    if (event->type() == QEvent::KeyRelease) {
        if (event->isAutoRepeat())
            return false;
        if (key == Qt::Key_Escape) {
            m_window.FullScreenMode()->Leave();
            commands.StopLoading();
            m_window.Overlays()->bsSkinListBoxHistory->hide();
            // Posted rather than called, so the window deals with it after this key has been
            // delivered.
            QCoreApplication::postEvent(&m_window, new MessageEvent(WM_STOP_FIND));
        } else if (key == Qt::Key_F11) {
            m_window.FullScreenMode()->Toggle();
        } else if (ctrl && !alt && key >= Qt::Key_1 && key <= Qt::Key_9) {
            // The key codes of the digits are consecutive: Ctrl+3 gives 3.
            m_window.Tabs().ActivateNumber(key - Qt::Key_0);
        }
        return false;
    }

    // Shift may be held as well: Ctrl+Shift+T and Ctrl+Shift+Tab depend on it.
    if (ctrl && !alt) {
        switch (key) {
        case Qt::Key_Tab:
            m_window.Tabs().ActivateNeighbour(shift ? -1 : 1);
            return true;
        // Shift+Tab may arrive as Key_Backtab instead of Key_Tab with Shift; both step backwards.
        // The key is swallowed so that the focused widget does not act on it as well.
        case Qt::Key_Backtab:
            m_window.Tabs().ActivateNeighbour(-1);
            return true;
        case Qt::Key_0:
            commands.ZoomReset();
            break;
        // On many keyboards plus is Shift with the equals key, so both codes zoom in; minus and
        // underscore are paired likewise.
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            commands.ZoomIn();
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            commands.ZoomOut();
            break;
        case Qt::Key_B:
            m_window.ToggleFavoritesBar();
            break;
        case Qt::Key_H:
            // Looked up at each press; if the window has no such child, the key does nothing.
            if (auto* windows = m_window.findChild<THistoryWindows*>(QString(), Qt::FindDirectChildrenOnly))
                windows->ShowHistoryManager();
            break;
        case Qt::Key_D:
        case Qt::Key_M:
            // Queued: the dialog's own event loop does not run inside the key's delivery.
            if (auto* favorites = m_window.findChild<TFavoriteWindows*>())
                QMetaObject::invokeMethod(favorites, key == Qt::Key_D ? &TFavoriteWindows::AddToFavorites
                                                                      : &TFavoriteWindows::ManageFavorites,
                                          Qt::QueuedConnection);
            // A text box would also delete the character after its cursor: the address box
            // would lose part of the very address being added.
            return key == Qt::Key_D;
        case Qt::Key_W:
            commands.CloseActiveTab();
            break;
        case Qt::Key_N:
            commands.NewWindow();
            break;
        case Qt::Key_R:
            commands.Refresh();
            break;
        case Qt::Key_T:
            if (shift)
                commands.ReopenClosedTab();
            else
                commands.NewTab();
            break;
        default:
            break;
        }
        return false;
    }
    if (alt && !ctrl) {
        switch (key) {
        case Qt::Key_Left:
            commands.GoBack();
            break;
        case Qt::Key_Right:
            commands.GoForward();
            break;
        case Qt::Key_Home:
            m_window.Tabs().OpenInNewTab(m_window.Config().HomePage);
            break;
        case Qt::Key_D:
            // With the address selected, the next character typed replaces it.
            m_window.Frame()->EditUrl->setFocus();
            m_window.Frame()->EditUrl->selectAll();
            break;
        case Qt::Key_T:
            // The key is the translator's: a page would hand it back once the translator is
            // open, and it would press the translator's own Alt+T button.
            if (auto* tools = m_window.findChild<TMainTools*>(QString(), Qt::FindDirectChildrenOnly))
                QMetaObject::invokeMethod(tools, &TMainTools::SpeedButtonTranslateClick, Qt::QueuedConnection);
            return true;
        default:
            break;
        }
        return false;
    }
    // These shortcuts need the exact modifiers, so Shift+F5 does not refresh here.
    if (mods == Qt::NoModifier && key == Qt::Key_F5) {
        commands.Refresh();
    } else if (mods == Qt::ShiftModifier && key == Qt::Key_Delete) {
        if (auto* windows = m_window.findChild<THistoryWindows*>(QString(), Qt::FindDirectChildrenOnly))
            windows->ShowClearTraces();
    } else if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down) && tab && tab->View()
               && !qobject_cast<QLineEdit*>(watched)) {
        // The arrows of a text box are its own (the suggestion list above all).
        QWidget* view = tab->View()->Widget();
        // An IE view is only given the focus. Any other page is scrolled by script, 40 pixels a
        // press and negative for up, but only when the key is not already going to the view, which
        // would scroll as well.
        if (tab->Engine() == EngineKind::Ie)
            view->setFocus();
        else if (!IsInside(watched, view))
            tab->View()->Source().RunScript(QStringLiteral("window.scrollBy(0, %1)").arg(key == Qt::Key_Up ? -40 : 40));
    }
    return false;
}

bool TShortcutHook::HandleMouse(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        TNavigationCommands& commands = *m_window.Commands();
        // A wheel event without vertical movement has delta 0: with Ctrl it zooms nothing but is
        // still swallowed.
        const int delta = wheel->angleDelta().y();
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (delta < 0)
                commands.ZoomOut();
            else if (delta > 0)
                commands.ZoomIn();
            // The Chromium view would zoom once more on its own.
            return true;
        }
        TBrowserTab* tab = m_window.Tabs().CurrentTab();
        if (tab && tab->Engine() == EngineKind::Ie && tab->View())
            tab->View()->Widget()->setFocus();
        return false;
    }

    // With the wheel dealt with, only MouseMove and MouseButtonPress get this far, so the cast
    // holds.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseMove) {
        if (!m_window.Frame()->ShowsMaximised())
            UpdateBorderCursor(mouse->globalPos());
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A left press anywhere outside these two panels closes them; one inside leaves them to handle
    // it.
    if (!IsInside(watched, m_window.Overlays()->bsSkinPanelChangeSkin))
        m_window.Overlays()->bsSkinPanelChangeSkin->hide();
    if (!IsInside(watched, m_window.Overlays()->bsSkinListBoxHistory))
        m_window.Overlays()->bsSkinListBoxHistory->hide();
    if (m_window.Frame()->ShowsMaximised() || !m_window.windowHandle())
        return false;
    // The press may land on any child widget, so its global position is mapped to the window
    // before it is compared with the edges. Edges are tried before the tab strip, so resizing wins
    // over moving where they overlap.
    const Qt::Edges edges = BorderEdges(m_window.mapFromGlobal(mouse->globalPos()), m_window.size());
    if (edges) {
        m_window.windowHandle()->startSystemResize(edges);
        return false;
    }
    TTabStrip* strip = m_window.Frame()->PageControl1->Strip();
    const QPoint pos = strip->mapFromGlobal(mouse->globalPos());
    // The empty part of the tab strip also drags the window. With PanelAdd at x 300 and a window
    // 1000 wide, x must lie between 324 and 880, both excluded, and y from 0 to 29.
    const int left = strip->PanelAdd()->x() + 24;
    if (pos.y() >= 0 && pos.y() < 30 && pos.x() > left && pos.x() < m_window.width() - 120)
        m_window.windowHandle()->startSystemMove();
    return false;
}

void TShortcutHook::UpdateBorderCursor(const QPoint& globalPos)
{
    const Qt::Edges edges = BorderEdges(m_window.mapFromGlobal(globalPos), m_window.size());
    if (edges) {
        // Override cursors form a stack. The first entry into the border pushes one, and moving on
        // to another edge only changes it, so the single restore below brings back the former
        // cursor.
        const Qt::CursorShape shape = BorderCursor(edges);
        if (m_borderCursor)
            QGuiApplication::changeOverrideCursor(shape);
        else
            QGuiApplication::setOverrideCursor(shape);
        m_borderCursor = true;
    } else if (m_borderCursor) {
        // Restored only if this hook set it; otherwise another caller's override cursor would be
        // removed.
        QGuiApplication::restoreOverrideCursor();
        m_borderCursor = false;
    }
}
