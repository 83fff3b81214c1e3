/*
 * Shows the certification form and sends one request from it to the service. The constructor
 * builds the widgets; a click on OK trims the fields, checks the required ones and packs them as
 * JSON for a background TApiCall. m_call is the state that ties the steps together: it is set
 * while a request is under way, which blocks a second one, and CallFinished clears it before it
 * shows the answer. Success closes the form, while failure leaves it open with the entries in
 * place for another try.
 */
#include "service/ui/FormDomainAdd.h"

#include "common/ui/MessageBox.h"
#include "service/ApiCall.h"
#include "service/DomainRequest.h"
#include "service/JsonText.h"
#include "service/UserApi.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One text serves both kinds of failure: a call that did not go through and an answer that does
// not count as true.
const QString kFailed = QStringLiteral("认证信息添加失败！");

} // namespace

TFormDomainAdd::TFormDomainAdd(const QString& serviceRoot, QWidget* parent)
    : QDialog(parent)
    , m_serviceRoot(serviceRoot)
{
    setObjectName(QStringLiteral("FormDomainAdd"));
    const QString caption = QStringLiteral("品牌官网安全认证信息");
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(375, 363);

    auto* group = new QGroupBox(caption, this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Adds one labelled row. The edit is taken by reference to pointer so that the public member
    // itself is set, and row moves on with each call. chopped(1) drops the full-width colon for
    // screen readers: "域名：" is announced as "域名".
    auto addEdit = [&](const QString& label, const char* name, QLineEdit*& edit) {
        edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(name));
        auto* text = new QLabel(label, group);
        text->setBuddy(edit);
        edit->setAccessibleName(label.chopped(1));
        grid->addWidget(text, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1, 1, 2);
        ++row;
    };
    addEdit(QStringLiteral("显示名："), "bsSkinEditWebsiteName", bsSkinEditWebsiteName);
    addEdit(QStringLiteral("域名："), "bsSkinEditDomain", bsSkinEditDomain);
    addEdit(QStringLiteral("联系人："), "bsSkinEditContacts", bsSkinEditContacts);
    addEdit(QStringLiteral("申请时间："), "bsSkinEditApplyTime", bsSkinEditApplyTime);
    addEdit(QStringLiteral("手机号："), "bsSkinEditMobile", bsSkinEditMobile);
    addEdit(QStringLiteral("电话："), "bsSkinEditPhone", bsSkinEditPhone);
    addEdit(QStringLiteral("公司地址："), "bsSkinEditCompanyAddress", bsSkinEditCompanyAddress);
    addEdit(QStringLiteral("公司名称："), "bsSkinEditCompanyName", bsSkinEditCompanyName);
    addEdit(QStringLiteral("营业执照号："), "bsSkinEditLicenseNum", bsSkinEditLicenseNum);
    addEdit(QStringLiteral("QQ号："), "bsSkinEditQQ", bsSkinEditQQ);
    // The form fills in the apply time itself. It is for display: the OK handler neither trims it
    // nor copies it into the request.
    bsSkinEditApplyTime->setReadOnly(true);
    bsSkinEditApplyTime->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    bsSkinComboBoxExpireTime = new QComboBox(group);
    bsSkinComboBoxExpireTime->setObjectName(QStringLiteral("bsSkinComboBoxExpireTime"));
    // The item text is the value sent as ExpireTime, so the entries hold bare numbers and the unit
    // stands in a label of its own. Changing an entry's text changes the request.
    bsSkinComboBoxExpireTime->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5") });
    bsSkinComboBoxExpireTime->setCurrentIndex(0);
    bsSkinComboBoxExpireTime->setAccessibleName(QStringLiteral("开通时长"));
    auto* expireLabel = new QLabel(QStringLiteral("开通时长："), group);
    expireLabel->setBuddy(bsSkinComboBoxExpireTime);
    // The ten addEdit calls used rows 0 to 9, so the duration lands in row 10. A field added after
    // this point must advance row itself.
    grid->addWidget(expireLabel, row, 0, Qt::AlignRight);
    grid->addWidget(bsSkinComboBoxExpireTime, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), group), row, 2);
    grid->setColumnStretch(1, 1);

    bsSkinButtonOK = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    // Enter in a text field therefore submits the form, just as a click on OK does.
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    connect(bsSkinButtonOK, &QPushButton::clicked, this, &TFormDomainAdd::bsSkinButtonOKClick);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bsSkinButtonOK);
    buttons->addWidget(bsSkinButtonCancel);
    buttons->addStretch();

    auto* help = new QLabel(QStringLiteral("客服QQ：%1，如有问题请联系客服。").arg(QString::fromUtf8(kCustomerServiceQq)), this);
    help->setObjectName(QStringLiteral("LabelHelp"));
    help->setTextFormat(Qt::PlainText);
    help->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(help);
    bsSkinEditWebsiteName->setFocus();
}

TFormDomainAdd::~TFormDomainAdd() = default;

// Validates and sends. Each early return leaves m_call null and the form editable; once past the
// checks, the form counts as sending until CallFinished runs.
void TFormDomainAdd::bsSkinButtonOKClick()
{
    // A new call here would overwrite m_call, and CallFinished would then release the wrong
    // object.
    if (m_call)
        return;
    // The trimmed text is written back, so the user sees exactly what is sent. It must precede the
    // check below: a field holding only spaces becomes empty here and is then reported as missing.
    for (QLineEdit* edit : { bsSkinEditWebsiteName, bsSkinEditDomain, bsSkinEditContacts, bsSkinEditMobile,
                             bsSkinEditPhone, bsSkinEditCompanyAddress, bsSkinEditCompanyName,
                             bsSkinEditLicenseNum, bsSkinEditQQ })
        edit->setText(edit->text().trimmed());

    // Listed in the form's order from top to bottom, because only the first empty field is
    // reported and gets the focus. Phone, company address, company name, licence number and QQ may
    // be sent empty.
    const QPair<QLineEdit*, QString> required[] = {
        { bsSkinEditWebsiteName, QStringLiteral("请输入显示名！") },
        { bsSkinEditDomain, QStringLiteral("请输入域名！") },
        { bsSkinEditContacts, QStringLiteral("请输入联系人！") },
        { bsSkinEditMobile, QStringLiteral("请输入手机号！") },
    };
    for (const auto& field : required) {
        if (field.first->text().isEmpty()) {
            ShowMessageBox(field.second, 0, this);
            field.first->setFocus();
            return;
        }
    }

    TDomainRequest request;
    request.WebsiteName = bsSkinEditWebsiteName->text();
    request.Domain = bsSkinEditDomain->text();
    request.Contacts = bsSkinEditContacts->text();
    request.ExpireTime = bsSkinComboBoxExpireTime->currentText();
    request.Mobile = bsSkinEditMobile->text();
    request.Phone = bsSkinEditPhone->text();
    request.CompanyAddress = bsSkinEditCompanyAddress->text();
    request.CompanyName = bsSkinEditCompanyName->text();
    request.LicenseNum = bsSkinEditLicenseNum->text();
    request.Qq = bsSkinEditQQ->text();

    m_call = new TApiCall(std::make_unique<TUserApi>(m_serviceRoot, CurrentTokenHolder()), QStringLiteral("GeneralApi"),
                          QStringLiteral("AddDomain"), { TParam { QStringLiteral("json"), request.ToJson() } }, this);
    // Connected before Start so that the answer cannot be missed. With this as context, Qt drops
    // the connection if the form is destroyed first. The signal's third argument is not used.
    connect(m_call, &TApiCall::Finished, this,
            [this](bool ok, const QJsonValue& result, const QString&) { CallFinished(ok, result); });
    bsSkinButtonOK->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_call->Start();
}

void TFormDomainAdd::CallFinished(bool ok, const QJsonValue& result)
{
    // This runs in answer to the call's own signal, so the object may still be on the stack;
    // deleteLater waits until control is back in the event loop. m_call is cleared before the
    // message box so that IsSending is already false while the answer shows.
    m_call->deleteLater();
    m_call = nullptr;
    bsSkinButtonOK->setEnabled(true);
    unsetCursor();
    // Both parts are needed: a call can succeed technically and still bring a result that says no.
    const bool accepted = ok && JsonTruth(result);
    if (accepted) {
        ShowMessageBox(QStringLiteral("认证信息添加成功！"), 0, this);
        // Listeners hear of the success before accept() closes the form.
        Q_EMIT RequestAnswered(true);
        accept();
        return;
    }
    ShowMessageBox(kFailed, MB_ICONWARNING, this);
    Q_EMIT RequestAnswered(false);
}
