#pragma once

#include <QObject>

class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;
class TPanelUpdate;

// The panels that float over the main window: the restore and update questions, the address
// box's suggestion list, the skin chooser and the full-screen panel. The window places and
// shows them; choices come back as signals.
class TMainOverlays : public QObject {
    Q_OBJECT
public:
    explicit TMainOverlays(QWidget* window);

    QWidget* PanelConfirm = nullptr;
    QPushButton* bsSkinButtonYes = nullptr;
    QPushButton* bsSkinButtonNo = nullptr;
    TPanelUpdate* PanelUpdate = nullptr;
    QListWidget* bsSkinListBoxHistory = nullptr;
    QWidget* bsSkinPanelChangeSkin = nullptr;
    QToolButton* bsSkinSpeedButtonSkinClose = nullptr;
    QWidget* bsSkinPanelFullScreen = nullptr;

Q_SIGNALS:
    // "是" on the restore question.
    void RestoreRequested();
    void SkinChosen(int index);

private:
    void BuildPrompts(QWidget* window);
    void BuildSkinChooser(QWidget* window);
};
