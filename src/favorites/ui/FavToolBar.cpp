/*
 * Lays buttons out in a row inside a scroll area whose own scroll bars are hidden. The horizontal
 * bar still serves as the scrolling state: the arrow buttons and the wheel change its value
 * through ScrollBy, and its signals call UpdateArrows, which shows and enables the arrows to
 * match.
 */
#include "favorites/ui/FavToolBar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <utility>

namespace {
constexpr int kScrollStep = 60;
}

TFavToolBar::TFavToolBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bsSkinToolBarFav"));
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(true);
    m_strip = new QWidget(m_area);
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addStretch(1);
    m_area->setWidget(m_strip);

    m_left = new QToolButton(this);
    m_left->setArrowType(Qt::LeftArrow);
    m_left->setAutoRaise(true);
    // Auto-repeat emits clicked again while the button is held, so the strip keeps moving in steps
    // of kScrollStep pixels.
    m_left->setAutoRepeat(true);
    m_right = new QToolButton(this);
    m_right->setArrowType(Qt::RightArrow);
    m_right->setAutoRaise(true);
    m_right->setAutoRepeat(true);
    // Arrow-only buttons: their hint is their name.
    for (auto [button, hint] : { std::pair(m_left, QStringLiteral("向左滚动")), std::pair(m_right, QStringLiteral("向右滚动")) }) {
        button->setToolTip(hint);
        button->setAccessibleName(hint);
    }
    connect(m_left, &QToolButton::clicked, this, [this] { ScrollBy(-kScrollStep); });
    connect(m_right, &QToolButton::clicked, this, [this] { ScrollBy(kScrollStep); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_left);
    layout->addWidget(m_right);

    QScrollBar* bar = m_area->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &TFavToolBar::UpdateArrows);
    connect(bar, &QScrollBar::valueChanged, this, &TFavToolBar::UpdateArrows);
    // Sets the arrows' first state, before the bar has sent a signal.
    UpdateArrows();
}

// The last layout item is the stretch, so the highest allowed index is the place just before it:
// with 3 buttons count() is 4, and an index of 9 becomes 3.
void TFavToolBar::Insert(int index, QAbstractButton* button)
{
    // The trailing stretch keeps the buttons at the left end.
    index = qBound(0, index, m_row->count() - 1);
    m_row->insertWidget(index, button);
}

void TFavToolBar::Remove(QAbstractButton* button)
{
    m_row->removeWidget(button);
}

int TFavToolBar::IndexOf(QAbstractButton* button) const
{
    return m_row->indexOf(button);
}

QList<QAbstractButton*> TFavToolBar::Buttons() const
{
    QList<QAbstractButton*> buttons;
    // The stretch item has no widget; the cast then yields null and skips it.
    for (int i = 0; i < m_row->count(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_row->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

// QScrollBar::setValue limits the value to the range, so callers may overshoot either end.
void TFavToolBar::ScrollBy(int dx)
{
    QScrollBar* bar = m_area->horizontalScrollBar();
    bar->setValue(bar->value() + dx);
}

// A wheel notch is 120 units. Turning up gives 120, one step, and scrolls 60 pixels to the left;
// -240 scrolls 120 to the right. Horizontal movement takes precedence over vertical.
void TFavToolBar::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
    ScrollBy(-steps * kScrollStep);
    event->accept();
}

// A maximum above 0 means that the strip is wider than the visible area. Each arrow is disabled
// once its end is reached.
void TFavToolBar::UpdateArrows()
{
    const QScrollBar* bar = m_area->horizontalScrollBar();
    const bool overflow = bar->maximum() > 0;
    m_left->setVisible(overflow);
    m_right->setVisible(overflow);
    m_left->setEnabled(bar->value() > bar->minimum());
    m_right->setEnabled(bar->value() < bar->maximum());
}
