#pragma once

class QWidget;
class TBrowserTab;
class TFrameBrowser2;
class TTabManager;

// Full screen (F11): the current tab's page moves into a panel over the whole window, the
// bottom bar hides, and a window that was not maximised is maximised until it ends. A pop-up
// tab that becomes current takes the panel over.
class TFullScreen {
public:
    TFullScreen(QWidget* window, TFrameBrowser2* frame, QWidget* bottomBar, QWidget* panel, TTabManager& tabs);

    bool IsOn() const { return m_on; }
    void Toggle();
    void Enter();
    void Leave();
    void TakeOver(TBrowserTab* tab);

private:
    void ReturnView();

    QWidget* m_window;
    TFrameBrowser2* m_frame;
    QWidget* m_bottomBar;
    QWidget* m_panel;
    TTabManager& m_tabs;
    bool m_on = false;
    bool m_restoreSize = false;
    TBrowserTab* m_tab = nullptr;
};
