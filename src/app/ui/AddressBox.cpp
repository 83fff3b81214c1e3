/*
 * Drives the address edit and its suggestion list from outside, through event hooks. Key and mouse
 * events come in through BoxEvent and SuggestionListEvent, and go out to the tab manager as a
 * navigation or a new tab. Keys act on release, when the edit already holds the typed character,
 * so the history is searched with the current text. The list is placed in window coordinates and
 * has to be moved along with the address panel while it is open. Both event handlers leave events
 * alone once the tab manager is closing.
 */
#include "app/ui/AddressBox.h"

#include "app/BrowserStores.h"
#include "app/ui/ClickLabel.h"
#include "app/ui/EventHook.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/MainOverlays.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabIcons.h"
#include "browser/ui/TabManager.h"
#include "history/History.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The list hangs under the address box, as wide as it.
void PlaceSuggestionList(QListWidget* list, QWidget* panel, QWidget* window)
{
    // An empty list has no row to measure, so the height of a text line stands in. With 5 rows of
    // 20 pixels and a frame of 1, the list becomes 21 * 5 + 2 = 107 pixels high.
    const int itemHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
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
    // Delete counts as typing although it prints nothing, since it changes the text that the
    // suggestions are matched against.
    const int key = event->key();
    return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || key == Qt::Key_Delete;
}

} // namespace

TAddressBox::TAddressBox(QWidget* window, TFrameBrowser2* frame, QListWidget* suggestions, TTabManager& tabs,
                         TBrowserStores& stores)
    : QObject(window)
    , m_window(window)
    , m_frame(frame)
    , m_list(suggestions)
    , m_tabs(tabs)
    , m_stores(stores)
{
    new TEventHook(m_frame->EditUrl, [this](QEvent* event) { return BoxEvent(event); });
    // Without focus of its own the list leaves the keyboard to the edit, so typing and the arrow
    // keys go on working while it is open.
    m_list->setFocusPolicy(Qt::NoFocus);
    // The hover selection below needs this: without tracking, itemEntered comes only while a mouse
    // button is held.
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { m_list->setCurrentItem(item); });
    new TEventHook(m_list->viewport(), [this](QEvent* event) { return SuggestionListEvent(event); });
    // An open list follows the address box when the toolbar is laid out anew.
    new TEventHook(m_frame->PanelUrl, [this](QEvent* event) {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_list->isVisible())
            PlaceSuggestionList(m_list, m_frame->PanelUrl, m_window);
        return false;
    });
}

bool TAddressBox::BoxEvent(QEvent* event)
{
    if (m_tabs.IsClosing())
        return false;
    QLineEdit* edit = m_frame->EditUrl;
    switch (event->type()) {
    case QEvent::Enter:
        // Each time the pointer comes in, the next release may select everything again.
        m_clicked = false;
        return false;
    case QEvent::MouseButtonPress:
        m_pressedAt = static_cast<QMouseEvent*>(event)->pos();
        return false;
    case QEvent::MouseButtonRelease: {
        if (m_clicked)
            return false;
        m_clicked = true;
        // The first click after the pointer came in selects everything; a drag selects normally.
        const QPoint moved = static_cast<QMouseEvent*>(event)->pos() - m_pressedAt;
        // The threshold is the width of one "a": if that is 7 pixels, a move of 3 across and 3
        // down is still a click, 4 and 3 is a drag. The selection is queued so that it comes after
        // the edit has dealt with the release itself.
        if (moved.manhattanLength() < edit->fontMetrics().horizontalAdvance(QLatin1Char('a')))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
    case QEvent::KeyPress:
        // Enter acts when it is released, as every key of the box does.
        return IsEnter(static_cast<QKeyEvent*>(event)->key());
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }

    auto* key = static_cast<QKeyEvent*>(event);
    // A held key can report repeated releases; acting on the real one alone keeps the list from
    // being refilled or stepped many times.
    if (key->isAutoRepeat())
        return false;
    // Other bits, such as the keypad flag that the keypad's Enter carries, would spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (IsEnter(key->key())) {
        if (!m_tabs.CurrentTab())
            return true;
        m_list->hide();
        const QString text = edit->text().trimmed();
        // Ctrl has to be the only modifier: Ctrl+Shift+Enter navigates the current tab.
        if (mods == Qt::ControlModifier)
            m_tabs.OpenInNewTab(text, EngineKind::Chromium, true);
        else
            m_tabs.NavigateCurrent(text);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        m_list->hide();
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

void TAddressBox::RestoreAddress()
{
    TBrowserTab* tab = m_tabs.CurrentTab();
    if (!tab)
        return;
    // A tab with neither the options page nor a view has no address to restore; the typed text
    // then stays and is just selected.
    if (tab->IsOptions())
        Show(QStringLiteral("about:config"));
    else if (TabView* view = tab->View())
        Show(view->Url());
    m_frame->EditUrl->selectAll();
}

void TAddressBox::ShowSuggestions(const QString& text)
{
    if (m_tabs.IsClosing() || !m_stores.History())
        return;
    QListWidget* list = m_list;
    list->clear();
    for (const THistoryInfo& entry : m_stores.History()->Suggest(text))
        list->addItem(entry.site_url);
    // A caption change (an engine switch) may have left the toolbar's layout pending: place
    // the list under the address box as it will be, not as it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    PlaceSuggestionList(list, m_frame->PanelUrl, m_window);
    list->show();
    list->raise();
}

void TAddressBox::StepSuggestion(int delta)
{
    QListWidget* list = m_list;
    if (list->isHidden() || list->count() == 0)
        return;
    // The current row is -1 while nothing is selected. With 3 rows, Down goes from -1 to 0, 1, 2
    // and back to 0, while Up goes from -1 to 2, 1, 0 and back to 2.
    const int current = list->currentRow();
    const int last = list->count() - 1;
    int row;
    if (delta < 0)
        row = current <= 0 ? last : current - 1;
    else
        row = current < 0 || current >= last ? 0 : current + 1;
    list->setCurrentRow(row);
    // The arrows do not count as typing, so this new text starts no search and the list keeps its
    // rows. Enter then opens what the edit shows.
    m_frame->EditUrl->setText(list->item(row)->text());
}

bool TAddressBox::SuggestionListEvent(QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || m_tabs.IsClosing())
        return false;
    QListWidget* list = m_list;
    // The hook sits on the viewport, so the event's position is already in the coordinates itemAt
    // expects. A release beside the rows finds no item, and the row that was current is opened, if
    // there is one.
    const QListWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->pos());
    if (item)
        list->setCurrentItem(const_cast<QListWidgetItem*>(item));
    list->hide();
    if (QListWidgetItem* selected = list->currentItem())
        m_tabs.NavigateCurrent(selected->text());
    return true;
}

void TAddressBox::Show(const QString& address)
{
    m_frame->EditUrl->setText(address);
    // A long address then shows its beginning, where the scheme and host are, and not its end.
    m_frame->EditUrl->setCursorPosition(0);
    // Only a page the engine trusted: its certificate-error page has an "https" address too.
    TBrowserTab* tab = m_tabs.CurrentTab();
    // The scheme comes from the address passed in but the certificate state from the current tab,
    // so the two must belong to the same page. Without a view the globe is shown.
    const TabView* view = tab ? tab->View() : nullptr;
    const bool secure = address.left(8).toLower() == QLatin1String("https://") && view && !view->CertificateFailed();
    m_frame->ImageUrl->setPixmap(PngImage(secure ? QStringLiteral("UrlLock") : QStringLiteral("UrlEarth")));
    m_frame->ImageUrl->setAccessibleName(secure ? QStringLiteral("安全连接") : QStringLiteral("网页地址"));
}
