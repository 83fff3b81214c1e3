/*
 * Keeps an ordered list of pages in step with a stacked widget that shows one of them, and
 * repaints the strip when pages or the active index change. The order lives in m_pages alone; the
 * stack is addressed by page pointer, so its own order does not matter. m_active is an index into
 * m_pages, or -1 without pages, and must be corrected whenever pages are removed or moved.
 */
#include "browser/ui/PageControl.h"

#include "browser/ui/TabStrip.h"

#include <QStackedWidget>
#include <QVBoxLayout>

TTabSheet::TTabSheet(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent)
    , m_strip(new TTabStrip(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_stack, 1);
}

TTabSheet* TPageControl::Page(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

int TPageControl::IndexOf(const QWidget* page) const
{
    for (int i = 0; i < PageCount(); ++i) {
        if (m_pages[static_cast<size_t>(i)] == page)
            return i;
    }
    return -1;
}

TTabSheet* TPageControl::PageOfWidget(const QWidget* widget) const
{
    // Climbs from the widget through its parents; a page passed in itself is found at once. The
    // cast holds because IndexOf has just matched the pointer to a page.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (IndexOf(w) >= 0)
            return const_cast<TTabSheet*>(static_cast<const TTabSheet*>(w));
    }
    return nullptr;
}

void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= PageCount() || index == m_active)
        return;
    // The index is set before Change is emitted, so handlers already see the new page as active.
    m_active = index;
    ShowActive();
    Q_EMIT Change();
}

TTabSheet* TPageControl::AddPage()
{
    auto* page = new TTabSheet(m_stack);
    m_pages.push_back(page);
    m_stack->addWidget(page);
    // The first page becomes active without a Change signal.
    if (m_active < 0) {
        m_active = PageCount() - 1;
        ShowActive();
    }
    m_strip->update();
    return page;
}

void TPageControl::DeletePage(int index)
{
    TTabSheet* page = Page(index);
    if (!page)
        return;
    const bool wasActive = index == m_active;
    m_pages.erase(m_pages.begin() + index);
    m_stack->removeWidget(page);
    delete page;
    // The same page stays active, so there is no Change; only its index may drop. With page 3
    // active, deleting page 1 makes it page 2.
    if (!wasActive) {
        if (index < m_active)
            --m_active;
        m_strip->update();
        return;
    }
    // The right neighbour has already moved into this index. With pages 0 to 3, where 0 and 3 have
    // hidden tabs, deleting active page 2 puts the hidden one at 2, so the search steps left to 1.
    // It stops at 0 even if that tab is hidden.
    int next = index;
    while (next > 0 && (next >= PageCount() || !m_pages[static_cast<size_t>(next)]->TabVisible))
        --next;
    m_active = -1;
    if (PageCount() > 0) {
        m_active = next;
        ShowActive();
    }
    m_strip->update();
    Q_EMIT Change();
}

void TPageControl::MovePage(int from, int to)
{
    if (from == to || !Page(from) || !Page(to))
        return;
    // The active page is remembered by pointer because the move can shift its index.
    TTabSheet* active = ActivePage();
    TTabSheet* page = m_pages[static_cast<size_t>(from)];
    m_pages.erase(m_pages.begin() + from);
    // The target is the final position: moving B from 1 to 3 in A B C D gives A C D B.
    m_pages.insert(m_pages.begin() + to, page);
    m_active = IndexOf(active);
    m_strip->update();
}

void TPageControl::SetPagesVisible(bool visible)
{
    m_stack->setVisible(visible);
}

void TPageControl::ShowActive()
{
    if (TTabSheet* page = ActivePage())
        m_stack->setCurrentWidget(page);
    m_strip->update();
}
