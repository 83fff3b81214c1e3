/*
 * Turns a one-column table into a list that its owner draws and drives. Painting runs from the
 * delegate through Draw() to the callback the owner has set. Input runs the other way: mouse, key
 * and menu events leave as signals, some after the table's own handling and some instead of it.
 * Mouse positions are in viewport coordinates, the menu's position is global.
 */
#include "download/ui/DownloadGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyledItemDelegate>

namespace {

class TDownloadGridDelegate : public QStyledItemDelegate {
public:
    explicit TDownloadGridDelegate(TDownloadGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    // The base paint() isn't called, so the item's text and the style's selection background don't
    // appear by themselves; the callback must draw both. One painter serves many cells, hence the
    // save and restore: a pen, font or clip left by the callback would leak into the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        m_grid->Draw(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
        painter->restore();
        // The rows are drawn by hand: the keyboard's row needs its focus frame drawn too,
        // dark enough to show on the pale selection colour.
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // A 1-pixel outline reaches one pixel past the rectangle's width and height. In a 621
            // × 44 cell the rectangle is 618 × 41 at (1, 1), so the frame covers columns 1 to 619
            // and rows 1 to 42, one pixel inside each edge.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { TDownloadGrid::ColumnWidth, TDownloadGrid::RowHeight };
    }

private:
    TDownloadGrid* m_grid;
};

} // namespace

TDownloadGrid::TDownloadGrid(QWidget* parent)
    : QTableWidget(1, 1, parent)
{
    setObjectName(QStringLiteral("StringGrid1"));
    setItemDelegate(new TDownloadGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    setColumnWidth(0, ColumnWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(false);
    // Without tracking, move events arrive only while a button is held, and MouseMoved could not
    // serve for hovering.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setItem(0, 0, new QTableWidgetItem);
}

void TDownloadGrid::Draw(QPainter& painter, const QRect& cell, int row, bool selected) const
{
    if (m_draw)
        m_draw(painter, cell, row, selected);
}

// rowAt() gives -1 where there is no row; 0 then stands for the top.
int TDownloadGrid::FirstVisibleRow() const
{
    const int row = rowAt(0);
    return row < 0 ? 0 : row;
}

// Rows that end above the viewport's bottom also give -1, which means the last row is in view.
// With 3 rows (132 pixels) in a viewport 600 high, rowAt(599) is -1 and the result is 2. Without
// rows it is -1, below FirstVisibleRow()'s 0, so a loop from first to last doesn't run.
int TDownloadGrid::LastVisibleRow() const
{
    const int row = rowAt(viewport()->height() - 1);
    return row < 0 ? rowCount() - 1 : row;
}

void TDownloadGrid::mousePressEvent(QMouseEvent* event)
{
    // A right click leaves the selection alone: the menu acts on the selected row.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void TDownloadGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableWidget::mouseMoveEvent(event);
    Q_EMIT MouseMoved(event->pos());
}

void TDownloadGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    Q_EMIT MouseReleased(event->pos());
}

// The signal carries no row: the receiver goes by the current row, which the first press of the
// pair has set if it hit one.
void TDownloadGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT DoubleClicked();
}

void TDownloadGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier, so that flag is masked out. With Ctrl,
    // Shift or Alt held the key belongs to the table, and Ctrl+Delete, say, deletes nothing here.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT OpenRequested();
        break;
    case Qt::Key_Space:
        Q_EMIT ToggleRequested();
        break;
    case Qt::Key_Delete:
        Q_EMIT DeleteRequested();
        break;
    default:
        QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDownloadGrid::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // From the keyboard (the menu key, Shift+F10) the menu opens at the current row, not at
    // wherever the mouse pointer happens to be.
    const QRect row = visualRect(currentIndex());
    // The point is 8 pixels in from the row's left edge, at half its height: a row at y 88 to 131
    // gives 131 - 22 = 109. With no current row the rectangle is invalid, and the event's own
    // position is used.
    if (event->reason() == QContextMenuEvent::Keyboard && row.isValid())
        Q_EMIT ContextMenuRequested(viewport()->mapToGlobal(row.bottomLeft() + QPoint(8, -row.height() / 2)));
    else
        Q_EMIT ContextMenuRequested(event->globalPos());
}

void TDownloadGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // Repaint every row so that each row's hit rectangles are those of where it now is.
    viewport()->update();
}
