#pragma once

#include "browser/ui/TabView.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QSplitter;
class QWidget;
class TTabSheet;

// Tab kinds as stored in the record.
enum TabKind : quint8 { TabKindChromium = 0, TabKindIe = 1, TabKindOptions = 2 };

// One tab, alive from its creation in the spare page until its page is destroyed.
struct TBrowserTab {
    bool loaded = false;
    // Set when the program itself closes the tab's pop-up browser.
    bool closing = false;
    bool secondEngineMissing = true;
    quint8 kind = TabKindChromium;
    bool popup = false;
    // Chromium: the browser's identifier; pop-up tab: the opener's identifier.
    int browserId = 0;
    QPointer<QWidget> viewWindow;
    std::unique_ptr<TabView> chromium;
    std::unique_ptr<TabView> ie;
    // The options page shown by an options tab; owned by its sheet.
    QPointer<QWidget> options;
    int zoomStep = 0;
    TTabSheet* tabSheet = nullptr;
    QString iconFile;
    bool needsLayout = false;
    bool devToolsOpen = false;
    // The page has shown only a stand-in title (its address, or nothing) so far; its
    // history visit waits for the end of the load.
    bool visitPending = false;
    QString pendingVisitTitle;
    // History is written at most once a second per tab (a page may rewrite its title many
    // times a second); the latest visit waiting for its turn.
    qint64 lastVisitWriteMs = -1;
    bool visitQueued = false;
    QString queuedVisitTitle;
    QString queuedVisitAddress;
    QPointer<QSplitter> splitter;
    QPointer<QWidget> devToolsView;

    // The view the tab shows now: the engine of its kind; nullptr for the options page or
    // a pop-up whose browser is not there yet.
    TabView* View() const
    {
        if (kind == TabKindIe)
            return ie.get();
        if (kind == TabKindChromium)
            return chromium.get();
        return nullptr;
    }
    // The widget that fills the page: the view's widget or the options page.
    QWidget* ShownWidget() const;
};

// One position of the tab strip.
struct TTabInfo {
    quint8 optionsMarker = 0;
    quint8 glyphNotHovered = 1;
    QString address;
    int pageIndex = 0;
    QRect closeRect;
    QRect tabRect;
};

// Positions beyond the table are refused: a window never holds more pages.
inline constexpr int kTabInfoCount = 1025;
using TTabInfoTable = std::array<TTabInfo, kTabInfoCount>;
