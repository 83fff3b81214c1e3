/*
 * Lets the user drag a stored favorite to another place, and acts on the button whose context menu
 * is open. A drag runs from mouse down through mouse move to mouse up, which picks a target and
 * hands both buttons to MoveFavorite; the menu handlers work on m_popupButton, set by
 * PrepareContextMenu. Tags index the store's list, so a move or deletion must change the toolbar,
 * the submenu, the tags and that list together. A tag at or above StoredCount() is a built-in
 * favorite, which can be opened and copied but not moved, edited or deleted.
 */
#include "favorites/ui/FavoritesBar.h"

#include "common/Paths.h"
#include "common/Process.h"
#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FavButton.h"
#include "favorites/ui/FavToolBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>

// Dragging stored favorites into a new order, and the buttons' context menu.

namespace {
// In pixels on either axis: a move of (4, 4) is still a click, while (5, 0) starts a drag.
constexpr int kDragThreshold = 5;
}

void TFavoritesBar::bsSkinSpeedButtonMouseDown(TFavButton* button, QMouseEvent* event)
{
    m_downPoint = event->pos();
    m_dragging = false;
}

void TFavoritesBar::bsSkinSpeedButtonMouseMove(TFavButton* button, QMouseEvent* event)
{
    // An exact match, so the move is ignored while a second mouse button is held too.
    if (event->buttons() != Qt::LeftButton)
        return;
    const QPoint delta = event->pos() - m_downPoint;
    const bool near = qAbs(delta.x()) < kDragThreshold && qAbs(delta.y()) < kDragThreshold;
    // m_dragging is left alone here: a drag that comes back to its start stays a drag until the
    // release.
    if (near || button->Tag() >= StoredCount()) {
        m_dropTarget = nullptr;
        return;
    }
    // Override cursors stack, so the flag lets each drag push just one, which the mouse-up handler
    // pops.
    if (!m_dragging) {
        m_dragging = true;
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
}

void TFavoritesBar::bsSkinSpeedButtonMouseUp(TFavButton* button, QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    QApplication::restoreOverrideCursor();

    const QPoint global = event->globalPos();
    const int n = StoredCount();
    TFavButton* target = nullptr;
    // Built-in favorites are passed over as targets, and visibleRegion() leaves out hidden or
    // clipped buttons.
    for (TFavButton* candidate : Buttons()) {
        if (candidate->Tag() < n && candidate->visibleRegion().contains(candidate->mapFromGlobal(global))) {
            target = candidate;
            break;
        }
    }
    if (!target)
        return;
    m_dropTarget = target;
    if (target == button)
        return;
    // With a width of 75, x = 37 gives 74 and drops before the target; x = 38 gives 76 and drops
    // after it.
    const bool rightHalf = target->mapFromGlobal(global).x() * 2 > target->width();
    MoveFavorite(button, target, rightHalf);
}

void TFavoritesBar::MoveFavorite(TFavButton* dragged, TFavButton* target, bool after)
{
    // Removed first, so that IndexOf counts without it. For A, B, C with A dropped on the right
    // half of C, C is then at 1 and A goes in at 2: B, C, A.
    m_toolBar->Remove(dragged);
    m_toolBar->Insert(m_toolBar->IndexOf(target) + (after ? 1 : 0), dragged);

    QAction* draggedEntry = PairedEntry(dragged);
    QAction* targetEntry = PairedEntry(target);
    if (m_favMenu && draggedEntry && targetEntry) {
        m_favMenu->removeAction(draggedEntry);
        QAction* before = targetEntry;
        if (after) {
            const QList<QAction*> actions = m_favMenu->actions();
            // For the last entry value() yields null, and insertAction then appends.
            before = actions.value(actions.indexOf(targetEntry) + 1, nullptr);
        }
        m_favMenu->insertAction(before, draggedEntry);
    }

    // The stored buttons' new left-to-right order is the new order of the list and of the
    // rankings; their old tags still point into the unchanged list.
    const int n = StoredCount();
    const TFavList old = m_store.List();
    TFavList reordered;
    QStringList ids;
    for (TFavButton* button : Buttons()) {
        const int oldTag = button->Tag();
        if (oldTag >= n)
            continue;
        // In the order B, C, A the old tags 1, 2, 0 become 0, 1, 2.
        const int k = reordered.size();
        QAction* entry = PairedEntry(button);
        button->SetTag(k);
        if (entry)
            entry->setData(k);
        reordered.append(old.at(oldTag));
        ids.append(old.at(oldTag).id);
    }
    // A failed write leaves the old order in the database until the next rebuild.
    m_store.Reorder(ids);
    m_store.List() = reordered;
}

void TFavoritesBar::PrepareContextMenu(TFavButton* button)
{
    m_popupButton = button;
    const bool stored = button->Tag() < StoredCount();
    m_nCut->setEnabled(stored);
    m_nDelete->setEnabled(stored);
    m_nEdit->setEnabled(stored);
    m_nCopy->setEnabled(true);
    m_nOpenInNewTab->setEnabled(true);
    m_nOpenInNewWindow->setEnabled(true);
}

void TFavoritesBar::NCopyClick()
{
    if (m_popupButton)
        QApplication::clipboard()->setText(AddressOf(m_popupButton->Tag()));
}

void TFavoritesBar::NCutClick()
{
    // The copy comes first because the address is looked up by tag, and deleting shifts the list
    // under it.
    NCopyClick();
    NDeleteClick();
}

void TFavoritesBar::NDeleteClick()
{
    if (m_popupButton)
        DeleteFavorite(m_popupButton);
}

void TFavoritesBar::NEditClick()
{
    if (!m_popupButton || m_popupButton->Tag() >= StoredCount())
        return;
    const int tag = m_popupButton->Tag();
    Q_EMIT EditRequested(NameOf(tag), AddressOf(tag), tag);
}

void TFavoritesBar::NOpenInNewTabClick()
{
    if (m_popupButton)
        OpenFavorite(m_popupButton->Tag());
}

void TFavoritesBar::NOpenInNewWindowClick()
{
    if (m_popupButton)
        StartNewBrowserWindow(AddressOf(m_popupButton->Tag()));
}

bool TFavoritesBar::DeleteFavorite(TFavButton* button)
{
    const int tag = button->Tag();
    if (tag >= StoredCount())
        return false;
    // The database goes first: if it refuses, the list, the button and the entry are still
    // unchanged.
    if (!m_store.DeleteByUrl(m_store.List().at(tag).fav_url)) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_ICONWARNING, this);
        return false;
    }
    m_store.List().removeAt(tag);
    if (QAction* entry = PairedEntry(button)) {
        if (m_favMenu)
            m_favMenu->removeAction(entry);
        m_entries.removeOne(entry);
        entry->deleteLater();
    }
    m_toolBar->Remove(button);
    button->hide();
    // The context menu that asked for this still runs inside the button's own event.
    button->deleteLater();
    // Everything behind it, built-in favorites included, moves up one position.
    for (TFavButton* other : Buttons()) {
        // With three stored and two built-in favorites, deleting tag 1 turns 2, 3, 4 into 1, 2, 3,
        // so the built-in ones again start at the stored count, now 2.
        if (other->Tag() > tag)
            other->SetTag(other->Tag() - 1);
    }
    for (QAction* entry : qAsConst(m_entries)) {
        if (entry->data().toInt() > tag)
            entry->setData(entry->data().toInt() - 1);
    }
    return true;
}
