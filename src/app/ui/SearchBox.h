#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QMenu;
class TFrameBrowser2;
class TTabManager;

// The search box beside the address box: its engine menu, the service site's suggested
// keyword shown while the box is idle, and searching in a new tab.
class TSearchBox : public QObject {
    Q_OBJECT
public:
    TSearchBox(TFrameBrowser2* frame, TTabManager& tabs);

    // The keyword the box offers and the page it leads to.
    void SetKeyword(const QString& keyword, const QString& address);
    void SelectEngine(int engine);
    // The search button, or Enter in the box.
    void Search();

    QMenu* PopupMenuSearch = nullptr;

private:
    bool BoxEvent(QEvent* event);

    TFrameBrowser2* m_frame;
    TTabManager& m_tabs;
    int m_searchEngine = 3;
    QString m_searchKeyword;
    QString m_keywordAddress;
};
