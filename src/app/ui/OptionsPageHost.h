#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TConfig;
class TTabManager;

// Puts the options page into the options tab when the tab manager makes one (menu "选项",
// the address "about:config"), and makes the control being edited store its value before
// the window closes.
class TOptionsPageHost : public QObject {
    Q_OBJECT
public:
    // window: receives WM_BOSS_KEY_CHANGED from the page; homePage: the built-in home page.
    TOptionsPageHost(QWidget* window, TConfig& config, TTabManager& tabs, QString homePage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(QWidget* page);

    QWidget* m_window;
    TConfig& m_config;
    TTabManager& m_tabs;
    QString m_homePage;
};
