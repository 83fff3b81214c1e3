#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QEvent;
class QListWidget;
class QWidget;
class TBrowserStores;
class TFrameBrowser2;
class TTabManager;

// The address box: the address of the current page with its lock or globe, typed
// addresses opened in the current tab (Ctrl+Enter: a new one in the background), and the
// list of visited addresses that follows what is typed.
class TAddressBox : public QObject {
    Q_OBJECT
public:
    TAddressBox(QWidget* window, TFrameBrowser2* frame, QListWidget* suggestions, TTabManager& tabs,
                TBrowserStores& stores);

    // Shows the address as the current page's.
    void Show(const QString& address);
    // The visited addresses that match the text, under the box.
    void ShowSuggestions(const QString& text);

private:
    bool BoxEvent(QEvent* event);
    bool SuggestionListEvent(QEvent* event);
    void RestoreAddress();
    void StepSuggestion(int delta);

    QWidget* m_window;
    TFrameBrowser2* m_frame;
    QListWidget* m_list;
    TTabManager& m_tabs;
    TBrowserStores& m_stores;
    bool m_clicked = false;
    QPoint m_pressedAt;
};
