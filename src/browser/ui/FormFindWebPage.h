#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The modeless find window of Chromium tabs. Its buttons post WM_FIND_IN_PAGE to the main
// window; closing it posts WM_STOP_FIND.
class TFormFindWebPage : public QDialog {
    Q_OBJECT
public:
    TFormFindWebPage(QObject* mainWindow, QWidget* parent = nullptr);

    void SetText(const QString& text);

    QLineEdit* bsSkinEditText = nullptr;
    QCheckBox* bsSkinCheckRadioBoxMatchCase = nullptr;
    QPushButton* bsSkinButtonPrevious = nullptr;
    QPushButton* bsSkinButtonNext = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void PostFind(quint8 direction);

    QObject* m_mainWindow;
};
