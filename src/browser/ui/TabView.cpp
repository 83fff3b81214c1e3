#include "browser/ui/TabView.h"

#include <atomic>

int TabView::NextBrowserId()
{
    static std::atomic<int> next{1};
    return next++;
}

void TabView::NoteLoadStarted()
{
    if (!m_loading) {
        m_loading = true;
        Q_EMIT LoadingChanged(true);
    }
}

void TabView::NoteLoadFinished(bool ok)
{
    if (m_loading) {
        m_loading = false;
        Q_EMIT LoadingChanged(false);
    }
    Q_EMIT LoadFinished(Url(), ok);
}

void TabView::NoteLinkHovered(const QString& link)
{
    m_hoveredLink = link;
    Q_EMIT StatusTextChanged(link);
}
