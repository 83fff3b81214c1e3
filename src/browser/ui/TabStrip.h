#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class QToolButton;
class TPageControl;

// What the strip draws for the tab of one page.
struct TTabLook {
    bool loading = false;
    bool options = false;
    QString iconFile;
};

// The owner-drawn strip of PageControl1. Page i (1 .. n - 2) is drawn at x = (i - 1) * tab
// width; the new-tab button sits right of the last tab.
class TTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabWidth = 178;
    static constexpr int kTabHeight = 29;
    static constexpr int kDoubleClickMs = 300;
    // True while a press would make the last one a double click.
    bool DoubleClickPending() const { return m_lastPress.isValid() && m_lastPress.elapsed() < kDoubleClickMs; }

    explicit TTabStrip(TPageControl* pages);

    // Where the strip learns how each tab looks; a page without a look is drawn plain.
    void SetLooks(std::function<TTabLook(int pageIndex)> looks) { m_looks = std::move(looks); }
    // The window is going: nothing is drawn any more.
    void Freeze() { m_frozen = true; }
    int TabWidth() const { return m_tabWidth; }
    // The width rule and the new-tab button's place for the current page count.
    void RecalcWidths();
    // The page index of the tab at a point of the strip, or -1.
    int TabIndexAt(const QPoint& pos) const;
    // The caption a tab shows: "新页面" for an empty one.
    static QString ShownCaption(const QString& caption);
    // The caption cut character by character until it fits the tab.
    static QString FittedCaption(const QString& caption, const QFontMetrics& metrics, int tabWidth);
    void SetColors(const QColor& active, const QColor& inactive, const QColor& border, const QColor& text);
    void AdvanceLoadingFrame() { ++m_loadingFrame; update(); }

    QToolButton* NewTabButton() const { return m_newTab; }
    QWidget* PanelAdd() const { return m_panelAdd; }

    // The page indexes of the tabs shown, left to right.
    QList<int> ShownTabs() const;
    // The tab of that page in strip coordinates.
    QRect TabRect(int index) const;

Q_SIGNALS:
    void TabPressed(int pageIndex);
    void CloseRequested(int pageIndex);
    void DroppedOnTab(int pageIndex);
    void NewTabClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UpdateHover();
    void PaintTab(QPainter& painter, int index);
    // The close glyph of the tab of that page, in strip coordinates.
    QRect CloseRect(int index) const;

    TPageControl* m_pages;
    std::function<TTabLook(int)> m_looks;
    bool m_frozen = false;
    // The page whose close glyph is under the pointer, or -1.
    int m_hoveredClose = -1;
    QWidget* m_panelAdd;
    QToolButton* m_newTab;
    int m_tabWidth = kTabWidth;
    QPoint m_lastPointer{ -1, -1 };
    QElapsedTimer m_lastPress;
    QPoint m_lastPressPos;
    bool m_dragStarted = false;
    int m_loadingFrame = 0;
    QColor m_active{ 0xff, 0xff, 0xff };
    QColor m_inactive{ 0xe4, 0xe4, 0xe4 };
    QColor m_border{ 0xb0, 0xb0, 0xb0 };
    QColor m_text{ 0x20, 0x20, 0x20 };
};
