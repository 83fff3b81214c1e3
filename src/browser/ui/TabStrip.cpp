/*
 * Draws the tabs of a page control and turns mouse, keyboard and drop input into signals. No tab
 * list is kept here: page count, captions, visibility and the active page are read from the page
 * control at each use, and the look of a tab comes through a callback. Painting, hit testing and
 * the screen-reader objects share one geometry based on m_tabWidth. RecalcWidths sets that width,
 * so it has to run after the page count changes, as it does after a resize. The strip never
 * switches, moves or closes a page itself; it only emits the request.
 */
#include "browser/ui/TabStrip.h"

#include "browser/ui/PageControl.h"
#include "browser/ui/TabIcons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>
#include <QTextDocument>

namespace {

// Marks a drag as one of a tab. The drop handlers test for the format alone, so foreign drags such
// as text or files are ignored.
const char* const kTabMime = "application/x-quorvane-tab";

QPixmap NewTabGlyph()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x5f, 0x6a), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 2), QPointF(7, 12));
    p.drawLine(QPointF(2, 7), QPointF(12, 7));
    return pixmap;
}


// One tab as a screen reader sees it: a page tab named by its caption.
class TTabAccessible : public QAccessibleInterface {
public:
    // Holds a position among the shown tabs, not a page index. The page is looked up again at each
    // query, so one object keeps serving its position while tabs open, close or move.
    TTabAccessible(TTabStrip* strip, int position)
        : m_strip(strip)
        , m_position(position)
    {
    }

    bool isValid() const override { return m_strip && PageIndex() > 0; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_strip); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const int index = PageIndex();
        if (t != QAccessible::Name || index <= 0)
            return QString();
        // The cast relies on the constructor making the page control the strip's parent; giving
        // the strip another parent would break it here and in state().
        return TTabStrip::ShownCaption(static_cast<TPageControl*>(m_strip->parentWidget())->Page(index)->Caption);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const int index = PageIndex();
        if (index <= 0)
            return QRect();
        // TabRect is in strip coordinates, while accessibility clients expect screen coordinates.
        const QRect local = m_strip->TabRect(index);
        return QRect(m_strip->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.selected = PageIndex() == static_cast<TPageControl*>(m_strip->parentWidget())->ActivePageIndex();
        state.invisible = PageIndex() <= 0;
        return state;
    }

private:
    // Maps the position to a page index, skipping hidden pages; 0 means no tab, since page 0 is
    // never on the strip. With pages 1, 3 and 4 shown, position 1 gives page 3 and position 3
    // gives 0.
    int PageIndex() const
    {
        const QList<int> shown = m_strip ? m_strip->ShownTabs() : QList<int>();
        return m_position < shown.size() ? shown[m_position] : 0;
    }

    QPointer<TTabStrip> m_strip;
    int m_position;
};

// The strip as a page tab list: its tabs first, then the new-tab button's panel.
class TTabStripAccessible : public QAccessibleWidget {
public:
    explicit TTabStripAccessible(TTabStrip* strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList, QStringLiteral("标签页"))
    {
    }

    // Tabs take the first indexes and child widgets follow. With three tabs, index 3 is child 0 of
    // the base class; child() and indexOfChild() must keep to the same order.
    int childCount() const override { return Tabs() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index >= Tabs())
            return QAccessibleWidget::child(index - Tabs());
        // Fills the list without gaps so that list index and tab position stay equal: asking first
        // for index 2 creates 0, 1 and 2. Registration gives each interface an id, as it has no
        // QObject of its own to be found by.
        while (m_tabs.size() <= index) {
            auto* tab = new TTabAccessible(static_cast<TTabStrip*>(widget()), m_tabs.size());
            m_tabs.append(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(m_tabs[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The list does not shrink when tabs close, so the search also stops at the current tab
        // count. After going from four tabs to two, entries 2 and 3 remain but are not matched.
        for (int i = 0; i < m_tabs.size() && i < Tabs(); ++i) {
            if (QAccessible::accessibleInterface(m_tabs[i]) == child)
                return i;
        }
        const int widgetIndex = QAccessibleWidget::indexOfChild(child);
        return widgetIndex < 0 ? -1 : Tabs() + widgetIndex;
    }

private:
    int Tabs() const { return static_cast<TTabStrip*>(widget())->ShownTabs().size(); }

    // The tabs' interfaces by position, made when first asked for; Qt frees them.
    mutable QList<QAccessible::Id> m_tabs;
};

// Returning null lets Qt go on to its other factories, so widgets other than the strip keep their
// usual interfaces.
QAccessibleInterface* StripAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TTabStrip") && object && object->isWidgetType())
        return new TTabStripAccessible(static_cast<TTabStrip*>(object));
    return nullptr;
}

} // namespace

// Members are initialised in declaration order, so m_panelAdd must stay declared before m_newTab,
// which takes it as parent.
TTabStrip::TTabStrip(TPageControl* pages)
    : QWidget(pages)
    , m_pages(pages)
    , m_panelAdd(new QWidget(this))
    , m_newTab(new QToolButton(m_panelAdd))
{
    // The factory is global to the process; the static local installs it once, however many strips
    // are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(StripAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("TabStrip"));
    setAccessibleName(QStringLiteral("标签页"));
    // Tab reaches the strip; the arrow keys then move between the tabs.
    setFocusPolicy(Qt::TabFocus);
    // The extra pixel row below the tabs carries the border line.
    setFixedHeight(kTabHeight + 1);
    // Without tracking, moves arrive only while a button is held, and neither the close glyph's
    // hover nor the tooltip would follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    m_panelAdd->setObjectName(QStringLiteral("PanelAdd"));
    m_panelAdd->resize(20, 20);
    m_newTab->setObjectName(QStringLiteral("bsSkinSpeedButtonNewTab"));
    m_newTab->setToolTip(QStringLiteral("打开新的标签页"));
    m_newTab->setAccessibleName(m_newTab->toolTip());
    m_newTab->setIcon(NewTabGlyph());
    m_newTab->setAutoRaise(true);
    m_newTab->setGeometry(0, 0, 20, 20);
    connect(m_newTab, &QToolButton::clicked, this, &TTabStrip::NewTabClicked);
}

QString TTabStrip::ShownCaption(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("新页面") : caption;
}

// Keeps 25 pixels on the left for the icon and 19 on the right for the close glyph: a 178-pixel
// tab leaves 134 for text. Below 44 pixels nothing fits and the loop ends on the empty string.
QString TTabStrip::FittedCaption(const QString& caption, const QFontMetrics& metrics, int tabWidth)
{
    QString text = ShownCaption(caption);
    while (!text.isEmpty() && metrics.horizontalAdvance(text) + 25 > tabWidth - 19)
        text.chop(1);
    return text;
}

void TTabStrip::SetColors(const QColor& active, const QColor& inactive, const QColor& border, const QColor& text)
{
    m_active = active;
    m_inactive = inactive;
    m_border = border;
    m_text = text;
    update();
}

void TTabStrip::RecalcWidths()
{
    // Page 0 and the last page have no tab. Hidden pages in between still count, because each
    // keeps its slot.
    const int tabs = qMax(0, m_pages->PageCount() - 2);
    m_tabWidth = kTabWidth;
    // Tabs shrink once they would reach into the 90 pixels kept free on the right. In a strip 1000
    // wide, five tabs need 890 and stay at 178; six would need 1068, so each gets 910 / 6 = 151.
    // The minimum of 1 keeps the width usable as a divisor in TabIndexAt.
    if (tabs > 0 && tabs * kTabWidth >= width() - 90)
        m_tabWidth = qMax(1, (width() - 90) / tabs);
    m_panelAdd->move(tabs * m_tabWidth + 4, (kTabHeight - m_panelAdd->height()) / 2 + 1);
    update();
}

int TTabStrip::TabIndexAt(const QPoint& pos) const
{
    // Negative x must be refused before the division, which rounds toward zero: -1 / 178 + 1 would
    // name tab 1. The border row below the tabs belongs to no tab.
    if (pos.x() < 0 || pos.y() < 0 || pos.y() >= kTabHeight || m_tabWidth <= 0)
        return -1;
    // With a width of 178, x = 200 gives 200 / 178 + 1 = 2.
    const int index = pos.x() / m_tabWidth + 1;
    if (index < 1 || index > m_pages->PageCount() - 2)
        return -1;
    return m_pages->Page(index)->TabVisible ? index : -1;
}

void TTabStrip::paintEvent(QPaintEvent*)
{
    // Once frozen, painting touches neither the pages nor the look callback.
    if (m_frozen)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border);
    painter.drawLine(0, height() - 1, width(), height() - 1);
    const int active = m_pages->ActivePageIndex();
    for (int i = 1; i <= m_pages->PageCount() - 2; ++i) {
        if (i != active)
            PaintTab(painter, i);
    }
    // The active tab is painted last so that its outline lies over its neighbours and it can cover
    // the border line beneath it.
    if (active >= 1 && active <= m_pages->PageCount() - 2) {
        PaintTab(painter, active);
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(m_text, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(TabRect(active).adjusted(3, 4, -4, -3));
        }
    }
}

QList<int> TTabStrip::ShownTabs() const
{
    QList<int> shown;
    for (int i = 1; i <= m_pages->PageCount() - 2; ++i) {
        if (m_pages->Page(i)->TabVisible)
            shown << i;
    }
    return shown;
}

QRect TTabStrip::TabRect(int index) const
{
    return QRect((index - 1) * m_tabWidth, 0, m_tabWidth, kTabHeight);
}

void TTabStrip::keyPressEvent(QKeyEvent* event)
{
    const QList<int> shown = ShownTabs();
    // -1 when the active page has no shown tab, for example page 0. Left and Right then do
    // nothing, while Home and End still work. There is no wrapping at the ends.
    const int at = shown.indexOf(m_pages->ActivePageIndex());
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        next = at > 0 ? shown[at - 1] : -1;
        break;
    case Qt::Key_Right:
        next = at >= 0 && at + 1 < shown.size() ? shown[at + 1] : -1;
        break;
    case Qt::Key_Home:
        next = shown.isEmpty() ? -1 : shown.first();
        break;
    case Qt::Key_End:
        next = shown.isEmpty() ? -1 : shown.last();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (next > 0) {
        Q_EMIT TabPressed(next);
        // The page takes the keyboard when it becomes current; a keyboard user stays here.
        setFocus(Qt::TabFocusReason);
        update();
    }
}

void TTabStrip::PaintTab(QPainter& painter, int index)
{
    TTabSheet* page = m_pages->Page(index);
    if (!page || !page->TabVisible)
        return;
    const TTabLook look = m_looks ? m_looks(index) : TTabLook();
    const bool active = index == m_pages->ActivePageIndex();
    const int left = (index - 1) * m_tabWidth;

    // Everything up to restore() is drawn relative to the tab's left edge; the pair keeps the
    // shift, pen and brush from leaking into the next tab.
    painter.save();
    painter.translate(left, 0);
    QPainterPath shape;
    // The half-pixel offsets centre the one-pixel outline on whole pixels. The path stays open at
    // the bottom, so it is filled but gets no line there.
    shape.moveTo(0.5, kTabHeight + 0.5);
    shape.lineTo(0.5, 5.5);
    shape.quadTo(0.5, 1.5, 4.5, 1.5);
    shape.lineTo(m_tabWidth - 4.5, 1.5);
    shape.quadTo(m_tabWidth - 0.5, 1.5, m_tabWidth - 0.5, 5.5);
    shape.lineTo(m_tabWidth - 0.5, kTabHeight + 0.5);
    painter.setPen(active ? QPen(m_border) : QPen(Qt::NoPen));
    painter.setBrush(active ? m_active : m_inactive);
    painter.drawPath(shape);
    if (active) {
        // The active tab opens into its page: no line below it.
        painter.setPen(m_active);
        painter.drawLine(QPointF(1, kTabHeight + 0.5), QPointF(m_tabWidth - 1, kTabHeight + 0.5));
    } else {
        painter.setPen(m_border);
        painter.drawLine(QPointF(m_tabWidth - 0.5, 7), QPointF(m_tabWidth - 0.5, kTabHeight - 5));
    }

    QPixmap icon;
    // Loading wins over the options icon, which wins over the site's icon. The null test below
    // also covers an icon file that could not be loaded.
    if (look.loading)
        icon = LoadingIcon(m_loadingFrame);
    else if (look.options)
        icon = OptionsIcon();
    else if (!look.iconFile.isEmpty())
        icon = LoadTabIconFile(look.iconFile);
    if (icon.isNull())
        icon = PngImage(QStringLiteral("FavIcon"));
    painter.drawPixmap(5, 7, 16, 16, icon);

    const QFontMetrics metrics(font());
    const int y = (kTabHeight - metrics.height()) / 2 + 2;
    painter.setPen(m_text);
    painter.setFont(font());
    // One baseline for every script: fallback fonts for Chinese sit differently in a box.
    painter.drawText(QPoint(25, y + metrics.ascent()), FittedCaption(page->Caption, metrics, m_tabWidth));

    const QRect close = CloseRect(index);
    const bool hover = close.contains(m_lastPointer);
    // CloseRect is in strip coordinates, but the painter has been shifted to the tab, so the tab's
    // left edge is subtracted.
    painter.drawPixmap(close.x() - left, close.y() + 2, PngImage(hover ? QStringLiteral("TabCloseMove") : QStringLiteral("TabCloseNormal")));
    painter.restore();
}

QRect TTabStrip::CloseRect(int index) const
{
    const QFontMetrics metrics(font());
    const int y = (kTabHeight - metrics.height()) / 2 + 2;
    // QRect::right() is the last pixel inside, hence the + 1. Tab 1 at 178 wide gives 177 + 1 - 19
    // = 159. The 19 matches the space FittedCaption leaves free.
    return QRect(TabRect(index).right() + 1 - 19, y, 12, 12);
}

// Repaints only when the pointer enters or leaves a close glyph, not on each move. PaintTab works
// out the highlight from m_lastPointer, so that must be updated before this call.
void TTabStrip::UpdateHover()
{
    const int index = TabIndexAt(m_lastPointer);
    const int hovered = index > 0 && CloseRect(index).contains(m_lastPointer) ? index : -1;
    if (hovered != m_hoveredClose) {
        m_hoveredClose = hovered;
        update();
    }
}

void TTabStrip::mouseMoveEvent(QMouseEvent* event)
{
    m_lastPointer = event->pos();
    UpdateHover();
    const int index = TabIndexAt(event->pos());
    const QString hint = index > 0 ? ShownCaption(m_pages->Page(index)->Caption) : QString();
    // The caption is the page's title: never read as markup.
    const QString tip = hint.isEmpty() ? QString() : Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal);
    if (tip != toolTip())
        setToolTip(tip);

    if (!(event->buttons() & Qt::LeftButton) || m_dragStarted)
        return;
    const int active = m_pages->ActivePageIndex();
    // What is dragged is the active page; the press has already sent TabPressed for the tab under
    // the pointer. A move over its close glyph starts no drag.
    if (active < 1 || CloseRect(active).contains(event->pos()))
        return;
    // The pointer must have moved at least 6 pixels, across and down added together, from a press
    // on a tab: 4 and 2 start a drag, 3 and 2 do not.
    if ((event->pos() - m_lastPressPos).manhattanLength() < 6 || TabIndexAt(m_lastPressPos) < 1)
        return;
    // Set before exec(), which runs until the drag ends. It stays set until the next press, so one
    // press starts one drag at most and the release does not count as a click on the close glyph.
    m_dragStarted = true;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTabMime), QByteArray::number(active));
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TTabStrip::mousePressEvent(QMouseEvent* event)
{
    m_dragStarted = false;
    if (event->button() != Qt::LeftButton)
        return;
    // A second left press within kDoubleClickMs closes the active page if it lands on a tab, and
    // sends no TabPressed. Invalidating the timer makes a quick third press count as a first one
    // again.
    if (m_lastPress.isValid() && m_lastPress.elapsed() < kDoubleClickMs) {
        m_lastPress.invalidate();
        const int active = m_pages->ActivePageIndex();
        if (active >= 1 && TabIndexAt(event->pos()) > 0)
            Q_EMIT CloseRequested(active);
        return;
    }
    m_lastPress.start();
    m_lastPressPos = event->pos();
    const int index = TabIndexAt(event->pos());
    if (index > 0)
        Q_EMIT TabPressed(index);
}

void TTabStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int active = m_pages->ActivePageIndex();
        // Only the active tab's glyph closes on a left click; the press before it has already
        // asked for that tab to be shown.
        if (active >= 1 && CloseRect(active).contains(event->pos()) && !m_dragStarted)
            Q_EMIT CloseRequested(active);
    } else if (event->button() == Qt::MiddleButton) {
        // The middle button closes the tab under the pointer, active or not. The press handler
        // ignores this button, so the tab is not activated first.
        const int index = TabIndexAt(event->pos());
        if (index > 0)
            Q_EMIT CloseRequested(index);
    }
}

void TTabStrip::leaveEvent(QEvent*)
{
    // A point outside all tabs, so UpdateHover drops any highlight.
    m_lastPointer = QPoint(-1, -1);
    UpdateHover();
}

void TTabStrip::resizeEvent(QResizeEvent*)
{
    RecalcWidths();
}

void TTabStrip::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no move or drop events for a drag that is not accepted on entry.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kTabMime)))
        event->acceptProposedAction();
}

void TTabStrip::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kTabMime)))
        event->acceptProposedAction();
}

void TTabStrip::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kTabMime)))
        return;
    const int index = TabIndexAt(event->pos());
    event->acceptProposedAction();
    // Only the target's page index is reported. A drop beside the tabs is accepted but changes
    // nothing.
    if (index > 0)
        Q_EMIT DroppedOnTab(index);
}
