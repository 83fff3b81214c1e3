#pragma once

#include <QObject>

#include <memory>

class QEvent;
class QUrl;
class QWidget;
class TAddressBox;
class TLoginPrompts;
class TPageCommands;
class TScriptDialogGuard;
class TTabManager;
class TabView;

// Answers what a page's view asks of the window: its page menu, log-in prompts, script
// dialogs, links to other programs, and the find and log-in messages posted back to it.
class TViewEvents : public QObject {
    Q_OBJECT
public:
    TViewEvents(QWidget& window, TTabManager& tabs, TPageCommands& pageCommands, TAddressBox& addressBox);
    ~TViewEvents() override;

    // WM_AUTH_REQUIRED, WM_FIND_IN_PAGE and WM_STOP_FIND; false for any other message.
    bool HandleMessage(QEvent* event);

private:
    void OnViewAttached(TabView* view);
    void OnExternalScheme(const QUrl& address);

    QWidget& m_window;
    TTabManager& m_tabs;
    TPageCommands& m_pageCommands;
    TAddressBox& m_addressBox;
    TLoginPrompts* m_logins;
    std::unique_ptr<TScriptDialogGuard> m_scriptDialogs;
};
