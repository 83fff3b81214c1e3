#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Lets the user confirm the file name and pick the folder of a new download. On OK the
// chosen target is FullPath().
class TFormDownloadSave : public QDialog {
    Q_OBJECT
public:
    explicit TFormDownloadSave(QWidget* parent = nullptr);

    QString FullPath() const { return m_fullPath; }

    QLineEdit* bsSkinEditUrl = nullptr;
    QLineEdit* bsSkinEditFileName = nullptr;
    QLabel* bsSkinLabelFileSize = nullptr;
    QLineEdit* bsSkinEditSavePath = nullptr;
    QPushButton* bsSkinButtonSavePath = nullptr;
    QPushButton* bsSkinButtonDownload = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void bsSkinButtonSavePathClick();
    void bsSkinButtonDownloadClick();
    bool FormKeyUp(QLineEdit* edit, QKeyEvent* event);

    QString m_fullPath;
};
