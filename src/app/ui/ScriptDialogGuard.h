#pragma once

#include "browser/ui/TabView.h"

#include <QString>

#include <map>

class QWidget;
class TTabManager;

// A page's script dialog text, headed by the site that shows it ("http://host:port").
QString ScriptDialogText(const QString& pageAddress, const QString& message);

// Shows the pages' alert, confirm and prompt boxes over their own tab, and offers to close a
// page that opens them one after another as soon as each closes.
class TScriptDialogGuard {
public:
    TScriptDialogGuard(QWidget* window, TTabManager& tabs);

    // The answer the page gets: false for a cancelled confirm.
    bool Show(TabView* view, ScriptDialogKind kind, const QString& message);
    // The view went away.
    void Forget(const TabView* view) { m_bursts.erase(view); }

private:
    struct DialogBurst {
        qint64 lastClosedMs = 0;
        int count = 0;
        bool blocked = false;
    };

    QWidget* m_window;
    TTabManager& m_tabs;
    std::map<const TabView*, DialogBurst> m_bursts;
};
