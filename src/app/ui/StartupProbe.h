#pragma once

#include <QObject>
#include <QPointer>

class TFormMain;

// Helpers for scripts that watch the browser start, switched on by environment variables:
// QUORVANE_SCREENSHOT=<file.png>: about a second after the first page has loaded (or
//   failed), the window is saved there as PNG.
// QUORVANE_READY_FILE=<file>: written once every open tab has finished its first load;
//   it holds the number of tabs.
// QUORVANE_EXTRA_TABS="<address> <address> ...": opened in new tabs after the start pages.
class TStartupProbe : public QObject {
    Q_OBJECT
public:
    explicit TStartupProbe(TFormMain* form);

private:
    void OnFirstPageLoaded();
    void CheckAllLoaded();
    void SaveScreenshot();

    QPointer<TFormMain> m_form;
    QString m_screenshot;
    QString m_readyFile;
};
