#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Asks before a download task is deleted; the caller reads the result and the check box.
class TFormDownloadDeleteConfirm : public QDialog {
    Q_OBJECT
public:
    explicit TFormDownloadDeleteConfirm(QWidget* parent = nullptr);

    bool DeleteFile() const;

    QLabel* bsSkinLabel1 = nullptr;
    QCheckBox* bsSkinCheckRadioBoxDeleteFile = nullptr;
    QPushButton* bsSkinButtonOK = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;
};
