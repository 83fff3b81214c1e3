/*
 * Asks for a user name and password and hands them back as typed. The caller sets the text with
 * SetPrompt, runs the dialog and, if it was accepted, reads UserName and Password while the object
 * still exists. Nothing is checked, stored or sent here.
 */
#include "service/ui/FormIdentityAuth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString IdentityPromptText(const QString& realm, const QString& host, int port)
{
    // The three-string arg() fills all places in one pass. A realm such as "Area %2" therefore
    // stays as it is, whereas chained arg() calls would put the host into it. The port has to be
    // turned into text first because this overload takes only strings.
    return QStringLiteral("位于 %1 的服务器 %2:%3 要求用户和密码。").arg(realm, host, QString::number(port));
}

TFormIdentityAuth::TFormIdentityAuth(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIdentityAuth"));
    setWindowTitle(QStringLiteral("身份认证"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(417, 247);

    LabelPrompt = new QLabel(this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    // The window has a fixed size, so a long realm must wrap instead of widening the label.
    LabelPrompt->setWordWrap(true);
    // The realm is the server's text.
    LabelPrompt->setTextFormat(Qt::PlainText);
    auto* warning = new QLabel(QStringLiteral("警告：此服务器要求以不安全的方式发送你的用户名和密码（没有安全链接的基本认证）。"), this);
    warning->setWordWrap(true);

    bsSkinEditUserName = new QLineEdit(this);
    bsSkinEditUserName->setObjectName(QStringLiteral("bsSkinEditUserName"));
    bsSkinPasswordEdit = new QLineEdit(this);
    bsSkinPasswordEdit->setObjectName(QStringLiteral("bsSkinPasswordEdit"));
    // This masks only the display; text() still returns the real characters.
    bsSkinPasswordEdit->setEchoMode(QLineEdit::Password);

    auto* fields = new QGridLayout;
    auto* userLabel = new QLabel(QStringLiteral("用户名："), this);
    userLabel->setBuddy(bsSkinEditUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("密码："), this);
    passwordLabel->setBuddy(bsSkinPasswordEdit);
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(bsSkinEditUserName, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(bsSkinPasswordEdit, 1, 1);

    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    // OK closes the dialog without looking at the fields, so an accepted dialog can still return
    // an empty name or password.
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsSkinButtonOK);
    buttons->addWidget(bsSkinButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelPrompt);
    layout->addWidget(warning);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    bsSkinEditUserName->setFocus();
}

// Until this is called the prompt label is empty. A later call replaces the text and leaves the
// typed name and password alone.
void TFormIdentityAuth::SetPrompt(const QString& realm, const QString& host, int port)
{
    LabelPrompt->setText(IdentityPromptText(realm, host, port));
}

// Not trimmed: leading and trailing spaces reach the caller.
QString TFormIdentityAuth::UserName() const
{
    return bsSkinEditUserName->text();
}

QString TFormIdentityAuth::Password() const
{
    return bsSkinPasswordEdit->text();
}
