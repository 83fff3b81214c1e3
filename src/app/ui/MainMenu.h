#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

// bsSkinMainMenu1: the five menus of the menu bar. The texts after a tab are labels only:
// every key acts once, through the window's shortcut handler.
class TMainMenu : public QObject {
    Q_OBJECT
public:
    explicit TMainMenu(QMenuBar* bar);

    QMenu* NFile = nullptr;
    QAction* NNewTab = nullptr;
    QAction* NNewTabWindows = nullptr;
    QAction* NSave = nullptr;
    QAction* NSaveImage = nullptr;
    QAction* NSaveImageSeparator = nullptr;
    QMenu* NPrintMenu = nullptr;
    QAction* NPrint = nullptr;
    QAction* NPrintPreview = nullptr;
    QAction* NPageSetup = nullptr;
    QAction* NCloseTab = nullptr;

    QMenu* NFavorite = nullptr;
    QAction* NFavoriteAdd = nullptr;
    QAction* NFavoriteManage = nullptr;
    QAction* NExportImport = nullptr;
    QAction* NFavView = nullptr;

    QMenu* NView = nullptr;
    QAction* NFavViewHide = nullptr;
    QAction* NChangeSkin = nullptr;
    QAction* NFind = nullptr;
    QMenu* NPageZoom = nullptr;
    QAction* NZoomIn = nullptr;
    QAction* NZoomOut = nullptr;
    QAction* NZoomRestore = nullptr;
    QAction* NZoomSeparator = nullptr;
    QAction* NFullScreen = nullptr;

    QMenu* NTools = nullptr;
    QAction* NDownManage = nullptr;
    QAction* NDeleteCache = nullptr;
    QAction* NViewHistory = nullptr;
    QAction* NDevelopTool = nullptr;
    QAction* NInternetOption = nullptr;
    QAction* NOption = nullptr;

    QMenu* NHelp = nullptr;
    QAction* NOfficialWebsite = nullptr;
    QAction* NTieba = nullptr;
    QAction* About = nullptr;

    // The items whose windows are not part of the program yet.
    void DisableMissingWindows();

private:
    QAction* Item(QMenu* menu, const char* name, const QString& caption, const QString& shortcut = {});
};
