#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TConfig;
class THotKeyEdit;

// "选项设置": the settings page shown inside a tab of the main window. Every control writes
// its setting when the keyboard focus leaves it (check boxes and radio buttons also the
// moment they change); there is no OK button and nothing to undo. One instance at most.
class TFormOption : public QWidget {
    Q_OBJECT
public:
    // mainWindow receives WM_BOSS_KEY_CHANGED after the boss key field is stored;
    // homePage is the built-in home page shown while none is set.
    TFormOption(TConfig& config, const QString& homePage, QObject* mainWindow, QWidget* parent = nullptr);
    ~TFormOption() override;

    static TFormOption* Instance();

    // Stores the control that has the focus, then moves the focus to bsSkinButtonSel. The
    // main window calls it before the browser closes, so that text still being typed is not
    // lost; the page does the same itself when it goes with its tab.
    void StoreFocusedControl();

    // Page selection as a click on a selector label does.
    void SelectPage(int page);
    int CurrentPage() const;

    QWidget* PanelLeft = nullptr;
    QPushButton* LabelBasic = nullptr;
    QPushButton* LabelDownload = nullptr;
    QPushButton* LabelHotKeys = nullptr;
    QPushButton* bsSkinButtonSel = nullptr;
    QStackedWidget* bsSkinPageControl = nullptr;

    QRadioButton* RadioButtonLastPages = nullptr;
    QRadioButton* RadioButtonHomePage = nullptr;
    QLineEdit* EditHomePage = nullptr;
    QCheckBox* CheckBoxFilterPopups = nullptr;
    QCheckBox* CheckBoxBossKey = nullptr;
    THotKeyEdit* HotKeyBossKey = nullptr;
    QCheckBox* CheckBoxDefaultBrowser = nullptr;

    QRadioButton* RadioButtonLastFolder = nullptr;
    QRadioButton* RadioButtonSetFolder = nullptr;
    QLineEdit* EditDownloadFolder = nullptr;
    QPushButton* ButtonChangeFolder = nullptr;
    QCheckBox* CheckBoxPlaySound = nullptr;
    QCheckBox* CheckBoxConfirmDelete = nullptr;

    QCheckBox* CheckBoxDisableHotKeys = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BuildBasicPage();
    QWidget* BuildDownloadPage();
    QWidget* BuildHotKeysPage();
    void FormShow();
    void Watch(QWidget* control);
    void StoreControl(QObject* control);
    void StoreSwitch(bool* field, int key, bool value);
    void StoreNumber(int key, int value);
    void ButtonChangeFolderClick();

    TConfig& m_config;
    QString m_homePage;
    QPointer<QObject> m_mainWindow;
    QList<QPushButton*> m_selectors;
};
