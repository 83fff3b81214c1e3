#pragma once

#include <QWidget>

#include <vector>

class QStackedWidget;
class QVBoxLayout;
class TTabStrip;

// One page of the page control. Its tag is the page identifier of the tab model.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);

    int Tag = 0;
    QString Caption;
    bool TabVisible = false;

    // The page's widgets fill it; the view of a tab is its one item.
    QVBoxLayout* Layout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
};

// PageControl1: the ordered pages and the owner-drawn strip above them. Page 0 and the last
// page carry hidden tabs; every page in between is a visible tab.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet* Page(int index) const;
    int IndexOf(const QWidget* page) const;
    int ActivePageIndex() const { return m_active; }
    TTabSheet* ActivePage() const { return Page(m_active); }
    // Shows the page and runs the change handling when the page differs.
    void SetActivePageIndex(int index);

    // A new page at the end, with an empty caption and a hidden tab.
    TTabSheet* AddPage();
    // Destroys the page. When it was active, the page that takes its place becomes active
    // if its tab is visible, else the nearest visible tab on its left.
    void DeletePage(int index);
    void MovePage(int from, int to);

    // The page whose subtree holds the widget, or nullptr.
    TTabSheet* PageOfWidget(const QWidget* widget) const;

    TTabStrip* Strip() const { return m_strip; }
    QStackedWidget* Stack() const { return m_stack; }
    // Hides or shows the page area; the strip stays.
    void SetPagesVisible(bool visible);

Q_SIGNALS:
    void Change();

private:
    void ShowActive();

    std::vector<TTabSheet*> m_pages;
    int m_active = -1;
    TTabStrip* m_strip;
    QStackedWidget* m_stack;
};
