/*
 * Runs the search box: the engine menu, the suggested keyword shown while the box is idle, and the
 * search itself, which opens a new tab. The suggestion is ordinary text in the edit, so focus
 * changes remove it and put it back, and Search recognises it by comparing the text with
 * m_searchKeyword.
 */
#include "app/ui/SearchBox.h"

#include "app/ui/ClickLabel.h"
#include "app/ui/EventHook.h"
#include "app/ui/FrameBrowser2.h"
#include "app/ui/SearchIcons.h"
#include "browser/SearchUrl.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Endpoints.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TSearchBox::TSearchBox(TFrameBrowser2* frame, TTabManager& tabs)
    : QObject(frame)
    , m_frame(frame)
    , m_tabs(tabs)
{
    PopupMenuSearch = new QMenu(frame);
    PopupMenuSearch->setObjectName(QStringLiteral("PopupMenuSearch"));
    // The position in this table is the engine number that SelectEngine, SearchEngineIcon and
    // Search use, so reordering the rows alone would pair captions with the wrong engines.
    const struct {
        const char* name;
        QString caption;
    } engines[] = {
        { "N360", QStringLiteral("360搜索") },
        { "NGoogle", QStringLiteral("Google") },
        { "NBing", QStringLiteral("Bing") },
        { "NBaidu", QStringLiteral("百度") },
    };
    for (int i = 0; i < 4; ++i) {
        QAction* item = PopupMenuSearch->addAction(SearchEngineIcon(i), engines[i].caption);
        item->setObjectName(QString::fromLatin1(engines[i].name));
        connect(item, &QAction::triggered, this, [this, i] { SelectEngine(i); });
    }
    m_frame->ImageSearch->setToolTip(engines[m_searchEngine].caption);
    m_frame->ImageSearch->setPixmap(SearchEngineIcon(m_searchEngine));
    connect(m_frame->ImageSearch, &TClickLabel::Clicked, this, [this] {
        QWidget* icon = m_frame->ImageSearch;
        PopupMenuSearch->popup(icon->mapToGlobal(QPoint(0, icon->height())));
    });
    connect(m_frame->BitmapButtonSearch, &QToolButton::clicked, this, &TSearchBox::Search);
    new TEventHook(m_frame->EditSearch, [this](QEvent* event) { return BoxEvent(event); });
}

void TSearchBox::SelectEngine(int engine)
{
    if (engine < Search360 || engine > SearchBaidu)
        return;
    m_searchEngine = engine;
    m_frame->ImageSearch->setPixmap(SearchEngineIcon(engine));
    // Relies on the menu holding its actions in engine order, and on the range test above, as
    // value() gives a null pointer for a bad index.
    m_frame->ImageSearch->setToolTip(PopupMenuSearch->actions().value(engine)->text());
    m_frame->EditSearch->setFocus();
}

// Returns false throughout, so the edit still handles each event itself.
bool TSearchBox::BoxEvent(QEvent* event)
{
    QLineEdit* edit = m_frame->EditSearch;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Only the untouched suggestion is cleared; words the user typed stay.
        if (!m_searchKeyword.isEmpty() && edit->text() == m_searchKeyword)
            edit->clear();
        break;
    case QEvent::FocusOut:
        if (edit->text().trimmed().isEmpty())
            edit->setText(m_searchKeyword);
        break;
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Acts on the release and skips auto-repeat, so holding Enter starts one search.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            Search();
        break;
    }
    default:
        break;
    }
    return false;
}

void TSearchBox::SetKeyword(const QString& keyword, const QString& address)
{
    m_searchKeyword = keyword;
    m_keywordAddress = address;
    // While the user is in the box its text is left alone; if it is blank when focus leaves,
    // BoxEvent fills in the new keyword.
    if (!m_searchKeyword.isEmpty() && !m_frame->EditSearch->hasFocus())
        m_frame->EditSearch->setText(m_searchKeyword);
}

void TSearchBox::Search()
{
    if (m_tabs.IsClosing())
        return;
    const QString text = m_frame->EditSearch->text().trimmed();
    // Searching with the suggestion still in the box opens the page that came with it instead of a
    // results page.
    if (!m_searchKeyword.isEmpty() && text == m_searchKeyword) {
        m_tabs.OpenInNewTab(m_keywordAddress);
        return;
    }
    const auto engine = static_cast<TSearchEngine>(m_searchEngine);
    m_tabs.OpenInNewTab(BuildSearchUrl(engine, SearchHost(m_searchEngine), text));
}
