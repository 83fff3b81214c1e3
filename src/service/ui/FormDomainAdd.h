#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TApiCall;

// The customer-service QQ number named in the form's bottom line.
inline constexpr const char* kCustomerServiceQq = "800000000";

// "品牌官网安全认证信息": a site owner's certification request, sent to the service as
// "GeneralApi"/"AddDomain". The call runs in the background; the form stays usable for
// cancelling and closes with OK only when the service accepted the request.
class TFormDomainAdd : public QDialog {
    Q_OBJECT
public:
    // serviceRoot ends with "/"; the call goes to its API with the process's token holder.
    explicit TFormDomainAdd(const QString& serviceRoot, QWidget* parent = nullptr);
    ~TFormDomainAdd() override;

    bool IsSending() const { return m_call != nullptr; }

    QLineEdit* bsSkinEditWebsiteName = nullptr;
    QLineEdit* bsSkinEditDomain = nullptr;
    QLineEdit* bsSkinEditContacts = nullptr;
    QLineEdit* bsSkinEditApplyTime = nullptr;
    QLineEdit* bsSkinEditMobile = nullptr;
    QLineEdit* bsSkinEditPhone = nullptr;
    QLineEdit* bsSkinEditCompanyAddress = nullptr;
    QLineEdit* bsSkinEditCompanyName = nullptr;
    QLineEdit* bsSkinEditLicenseNum = nullptr;
    QLineEdit* bsSkinEditQQ = nullptr;
    QComboBox* bsSkinComboBoxExpireTime = nullptr;
    QPushButton* bsSkinButtonOK = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;

Q_SIGNALS:
    // The answer of a sent request has been shown (success or failure).
    void RequestAnswered(bool accepted);

private:
    void bsSkinButtonOKClick();
    void CallFinished(bool ok, const QJsonValue& result);

    QString m_serviceRoot;
    TApiCall* m_call = nullptr;
};
