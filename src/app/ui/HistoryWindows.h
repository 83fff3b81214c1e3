#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;
class TBrowserStores;
class TEngineStores;
class TMainMenu;
class TMainStatusBar;
class TTabManager;

// The history manager ("浏览历史管理...", Ctrl+H) and the clear-traces window ("清除浏览痕迹...",
// "加速", Shift+Delete), both modal, one at a time: a request while one is open does nothing.
// Also what "退出浏览器时全部清理勾选痕迹" does when the window closes.
class THistoryWindows : public QObject {
    Q_OBJECT
public:
    THistoryWindows(QWidget& window, TBrowserStores& stores, TTabManager& tabs, TMainMenu& menu,
                    TMainStatusBar& statusBar);
    ~THistoryWindows() override;

    // Opened once the current event is handled: a key or click never waits inside a window.
    void ShowHistoryManager();
    void ShowClearTraces();

    // The closing window, before it saves its open pages: an open window ends (its worker
    // first), then the traces are cleared when the user asked for it, within a moment.
    void ClearAtExit();

private:
    void RunHistoryManager();
    void RunClearTraces();
    QList<TEngineStores*> Engines() const;

    QWidget& m_window;
    TBrowserStores& m_stores;
    TTabManager& m_tabs;
    QPointer<QDialog> m_open;
    bool m_requested = false;
    std::unique_ptr<TEngineStores> m_chromium;
    std::unique_ptr<TEngineStores> m_ie;
};
