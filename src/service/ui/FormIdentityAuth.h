#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The log-in prompt shown when a server asks for a user name and password.
class TFormIdentityAuth : public QDialog {
    Q_OBJECT
public:
    explicit TFormIdentityAuth(QWidget* parent = nullptr);

    void SetPrompt(const QString& realm, const QString& host, int port);
    QString UserName() const;
    QString Password() const;

    QLabel* LabelPrompt = nullptr;
    QLineEdit* bsSkinEditUserName = nullptr;
    QLineEdit* bsSkinPasswordEdit = nullptr;
    QPushButton* bsSkinButtonOK = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;
};

// "位于 %s 的服务器 %s:%d 要求用户和密码。"
QString IdentityPromptText(const QString& realm, const QString& host, int port);
