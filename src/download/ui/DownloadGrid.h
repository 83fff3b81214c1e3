#pragma once

#include <QTableWidget>

#include <functional>

// The download list's grid: one owner-drawn column, rows of fixed height, a vertical
// scroll bar only. Its owner draws every cell and reads the raw mouse events.
class TDownloadGrid : public QTableWidget {
    Q_OBJECT
public:
    using DrawCell = std::function<void(QPainter& painter, const QRect& cell, int row, bool selected)>;

    static constexpr int ColumnWidth = 621;
    static constexpr int RowHeight = 44;

    explicit TDownloadGrid(QWidget* parent = nullptr);

    void SetDrawCell(DrawCell draw) { m_draw = std::move(draw); }
    void Draw(QPainter& painter, const QRect& cell, int row, bool selected) const;

    // The rows that the viewport shows at least in part; first > last when there are none.
    int FirstVisibleRow() const;
    int LastVisibleRow() const;

Q_SIGNALS:
    void MouseMoved(const QPoint& pos);
    void MouseReleased(const QPoint& pos);
    void DoubleClicked();
    void ContextMenuRequested(const QPoint& globalPos);
    // The keyboard's commands on the current row: Enter opens it, Space starts or pauses it,
    // Delete deletes it.
    void OpenRequested();
    void ToggleRequested();
    void DeleteRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    DrawCell m_draw;
};
