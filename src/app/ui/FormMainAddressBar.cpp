/*
 * Drives the address box and its suggestion list through event hooks on the box, the list's
 * viewport and the panel around the box. Releasing a typing key or F4 fills the list from the
 * history, Up and Down copy a row into the box, and Enter or a click on the list opens an address.
 * Escape hides the list and puts the current tab's address back. The list never takes the focus,
 * so the keys keep going to the box while it is open.
 */
#include "app/ui/FormMain.h"

#include "app/ui/MainOverlays.h"

#include "app/BrowserStores.h"

#include "app/ui/EventHook.h"
#include "app/ui/FrameBrowser2.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "history/History.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The list hangs under the address box, as wide as it.
void PlaceSuggestionList(QListWidget* list, QWidget* panel, QWidget* window)
{
    // An empty list has no row to measure, so the font's height stands in. Five rows of 18 pixels
    // with a frame of 1 give a height of 19 * 5 + 2 = 97.
    const int itemHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
    // mapTo() requires the window to be an ancestor of the panel.
    const QPoint under = panel->mapTo(window, QPoint(0, panel->height()));
    list->setGeometry(under.x() + 2, under.y(), panel->width(),
                      (itemHeight + 1) * list->count() + 2 * list->frameWidth());
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys that type into the box (the printable ones, as the virtual-key codes 32 to 126 did).
bool TypesText(const QKeyEvent* event)
{
    // Backspace has a key code outside this range and does not count; Delete is outside it too and
    // is named separately.
    const int key = event->key();
    return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || key == Qt::Key_Delete;
}

} // namespace

void TFormMain::ConnectAddressBar()
{
    // The hook becomes a child of the box it watches and is deleted with it, so no pointer is
    // kept.
    new TEventHook(m_frame->EditUrl, [this](QEvent* event) { return EditUrlEvent(event); });
    m_overlays->bsSkinListBoxHistory->setFocusPolicy(Qt::NoFocus);
    // Without tracking, itemEntered would come only while a button is held, and the row under the
    // pointer would not become current.
    m_overlays->bsSkinListBoxHistory->setMouseTracking(true);
    m_overlays->bsSkinListBoxHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlays->bsSkinListBoxHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_overlays->bsSkinListBoxHistory, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { m_overlays->bsSkinListBoxHistory->setCurrentItem(item); });
    // An item view receives its mouse events on the viewport, not on the list itself.
    new TEventHook(m_overlays->bsSkinListBoxHistory->viewport(), [this](QEvent* event) { return SuggestionListEvent(event); });
    // An open list follows the address box when the toolbar is laid out anew.
    new TEventHook(m_frame->PanelUrl, [this](QEvent* event) {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_overlays->bsSkinListBoxHistory->isVisible())
            PlaceSuggestionList(m_overlays->bsSkinListBoxHistory, m_frame->PanelUrl, this);
        return false;
    });
}

bool TFormMain::EditUrlEvent(QEvent* event)
{
    if (m_closing)
        return false;
    QLineEdit* edit = m_frame->EditUrl;
    switch (event->type()) {
    case QEvent::Enter:
        m_editUrlClicked = false;
        return false;
    case QEvent::MouseButtonPress:
        m_editUrlPress = static_cast<QMouseEvent*>(event)->pos();
        return false;
    case QEvent::MouseButtonRelease: {
        if (m_editUrlClicked)
            return false;
        // Set after a drag as well, so the next click does not select everything until the pointer
        // has left and come back.
        m_editUrlClicked = true;
        // The first click after the pointer came in selects everything; a drag selects normally.
        const QPoint moved = static_cast<QMouseEvent*>(event)->pos() - m_editUrlPress;
        // With an "a" 7 pixels wide, a move of (3, 2) measures 5 and selects all, while (6, 4)
        // measures 10 and keeps the dragged selection. The timer delays the selection until the
        // box has handled this release itself.
        if (moved.manhattanLength() < edit->fontMetrics().horizontalAdvance(QLatin1Char('a')))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
    // Eating the press also keeps QLineEdit from emitting returnPressed, which would open the
    // address a second time.
    case QEvent::KeyPress:
        // Enter acts when it is released, as every key of the box does.
        return IsEnter(static_cast<QKeyEvent*>(event)->key());
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }

    auto* key = static_cast<QKeyEvent*>(event);
    // A held key sends repeated releases; only the final one acts, so holding Down moves one row.
    if (key->isAutoRepeat())
        return false;
    // The mask drops the keypad flag, so Ctrl with the keypad's Enter still equals ControlModifier
    // below.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (IsEnter(key->key())) {
        if (!m_tabs->CurrentTab())
            return true;
        m_overlays->bsSkinListBoxHistory->hide();
        const QString text = edit->text().trimmed();
        if (mods == Qt::ControlModifier)
            m_tabs->OpenInNewTab(text, EngineKind::Chromium, true);
        else
            m_tabs->NavigateCurrent(text);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        m_overlays->bsSkinListBoxHistory->hide();
        RestoreAddress();
        break;
    case Qt::Key_Up:
        StepSuggestion(-1);
        break;
    case Qt::Key_Down:
        StepSuggestion(1);
        break;
    case Qt::Key_F4:
        ShowSuggestions(edit->text());
        break;
    default:
        if (mods == Qt::NoModifier && TypesText(key))
            ShowSuggestions(edit->text());
        break;
    }
    return false;
}

void TFormMain::RestoreAddress()
{
    TBrowserTab* tab = m_tabs->CurrentTab();
    if (!tab)
        return;
    // The options page has no web address of its own and shows a fixed one. A tab without a view
    // leaves the text as it is, and it is only selected.
    if (tab->IsOptions())
        ShowAddress(QStringLiteral("about:config"));
    else if (TabView* view = tab->View())
        ShowAddress(view->Url());
    m_frame->EditUrl->selectAll();
}

void TFormMain::ShowSuggestions(const QString& text)
{
    if (m_closing || !m_stores.History())
        return;
    QListWidget* list = m_overlays->bsSkinListBoxHistory;
    list->clear();
    for (const THistoryInfo& entry : m_stores.History()->Suggest(text))
        list->addItem(entry.site_url);
    // A caption change (an engine switch) may have left the toolbar's layout pending: place
    // the list under the address box as it will be, not as it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    PlaceSuggestionList(list, m_frame->PanelUrl, this);
    list->show();
    list->raise();
}

void TFormMain::StepSuggestion(int delta)
{
    QListWidget* list = m_overlays->bsSkinListBoxHistory;
    if (list->isHidden() || list->count() == 0)
        return;
    const int current = list->currentRow();
    const int last = list->count() - 1;
    // Wraps at both ends, and -1 means no row is current. With five rows, Up from 0 or -1 gives 4,
    // and Down from 4 or -1 gives 0.
    int row;
    if (delta < 0)
        row = current <= 0 ? last : current - 1;
    else
        row = current < 0 || current >= last ? 0 : current + 1;
    list->setCurrentRow(row);
    m_frame->EditUrl->setText(list->item(row)->text());
}

bool TFormMain::SuggestionListEvent(QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || m_closing)
        return false;
    QListWidget* list = m_overlays->bsSkinListBoxHistory;
    const QListWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->pos());
    // A release beside the rows finds no item; the row that was current, if there is one, is then
    // opened.
    if (item)
        list->setCurrentItem(const_cast<QListWidgetItem*>(item));
    list->hide();
    if (QListWidgetItem* selected = list->currentItem())
        m_tabs->NavigateCurrent(selected->text());
    return true;
}
