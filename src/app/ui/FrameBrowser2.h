#pragma once

#include <QWidget>

class QLineEdit;
class QMenuBar;
class QToolButton;
class TClickLabel;
class TSiteBadge;
class TFavoritesBar;
class TMainMenu;
class TPageControl;

// The window's content: title strip, toolbar with the address and search boxes and the
// tool buttons, the favorites bar and the tab strip with its pages. Other windows reach
// these controls through the main window.
class TFrameBrowser2 : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBrowser2(QWidget* parent);

    // Restore instead of maximise while the window fills the screen.
    void SetMaximisedButtons(bool maximised);
    bool ShowsMaximised() const;

    // Title strip.
    QWidget* bsSkinPanelTitle;
    TClickLabel* ImageLogo;
    TClickLabel* LabelTitle;
    QMenuBar* bsSkinMainMenuBar;
    TMainMenu* MainMenu;
    QToolButton* bsSkinSpeedButtonChangeSkin;
    QToolButton* bsSkinSpeedButtonMin;
    QToolButton* bsSkinSpeedButtonMax;
    QToolButton* bsSkinSpeedButtonRestore;
    QToolButton* bsSkinSpeedButtonClose;

    // Navigation and address.
    QWidget* bsSkinPanelNavigate;
    QToolButton* bsSkinSpeedButtonBack;
    QToolButton* bsSkinSpeedButtonForward;
    QToolButton* bsSkinSpeedButtonRefresh;
    QToolButton* bsSkinSpeedButtonStop;
    QToolButton* bsSkinSpeedButtonHome;
    QWidget* PanelUrl;
    TClickLabel* ImageUrl;
    QLineEdit* EditUrl;
    TClickLabel* ImageKernel;
    TClickLabel* ImageFavAdd;
    // The certification badges: ImageSafe, bsSkinPanelSafe, bsSkinPanelDangerWebsite.
    TSiteBadge* SiteBadge;
    QToolButton* bsSkinSpeedButtonOpenUrl;

    // Search.
    QWidget* PanelSearch;
    TClickLabel* ImageSearch;
    QLineEdit* EditSearch;
    QToolButton* BitmapButtonSearch;

    // Tool buttons.
    QWidget* bsSkinPanelTools;
    QToolButton* SpeedButtonNetBank;
    QToolButton* SpeedButtonWrite;
    QToolButton* SpeedButtonCalc;
    QToolButton* SpeedButtonTranslate;
    QToolButton* SpeedButtonGame;
    QToolButton* SpeedButtonScreenshot;
    QToolButton* SpeedButtonCourier;
    QWidget* bsSkinPanelManageSoftware;

    // The favorites bar, placed under the toolbar by SetFavoritesBar once the favorites
    // store exists (the second start-up phase).
    TFavoritesBar* bsSkinPanelFav = nullptr;
    void SetFavoritesBar(TFavoritesBar* bar);

    TPageControl* PageControl1;

private:
    QWidget* BuildTitleStrip();
    QWidget* BuildToolbar();
};
