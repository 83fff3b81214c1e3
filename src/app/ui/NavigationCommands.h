#pragma once

#include <QObject>
#include <QString>

#include <functional>

class THistoryRecorder;
class TTabManager;

// What the menus, the tool buttons and the keys do to the tabs: open, close and reopen them,
// move through the current tab's history and zoom its page.
class TNavigationCommands : public QObject {
    Q_OBJECT
public:
    using HomeAddress = std::function<QString()>;

    // recorder may be missing when the history could not be opened.
    TNavigationCommands(TTabManager& tabs, THistoryRecorder* recorder, HomeAddress home, QObject* parent);

    void NewTab();
    void NewWindow();
    void CloseActiveTab();
    void ReopenClosedTab();
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();
    void GoBack();
    void GoForward();
    void Refresh();
    void StopLoading();
    void GoHome();

Q_SIGNALS:
    // The current tab's zoom step may have changed: the labels follow it.
    void ZoomChanged();

private:
    TTabManager& m_tabs;
    THistoryRecorder* m_recorder;
    HomeAddress m_home;
};
