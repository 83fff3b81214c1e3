#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TAddressBox;
class TFrameBrowser2;
class TMainStatusBar;
class TTabManager;

// "%s - %s %s" with the title, the product name and its version.
QString FormatWindowCaption(const QString& title);

// Keeps the window's chrome in step with the current tab: the caption, the address, the
// refresh and stop buttons, the zoom labels, the engine button and the entries that only
// the compatibility engine can serve. The engine button switches the current tab's engine.
class TChromeSync : public QObject {
    Q_OBJECT
public:
    TChromeSync(QWidget& window, TFrameBrowser2& frame, TMainStatusBar& statusBar, TTabManager& tabs,
                TAddressBox& addressBox);

    void UpdateZoomLabels();
    void UpdateEngineIcon();

private:
    void OnCurrentTabChanged();
    void OnActiveLoadingChanged(bool loaded);
    void UpdateIeOnlyCaptions(bool ie);

    QWidget& m_window;
    TFrameBrowser2& m_frame;
    TMainStatusBar& m_statusBar;
    TTabManager& m_tabs;
    TAddressBox& m_addressBox;
};
