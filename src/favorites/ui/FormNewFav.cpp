/*
 * Collects a title and an address and writes them to the store when OK is pressed. An opener may
 * call one of the edit methods before exec(); these set m_id or m_oldUrl, and bsSkinButtonOKClick
 * chooses between update and add by which of them is filled. The dialog is accepted only after the
 * store took the data, so an opener that sees Accepted can read the fields as stored.
 */
#include "favorites/ui/FormNewFav.h"

#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormNewFav::TFormNewFav(TFavorites& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("FormNewFav"));
    setWindowTitle(QStringLiteral("新建收藏夹"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The controls sit at fixed positions, so the size is fixed with them: the edits (92 + 225)
    // and Cancel (242 + 75) both end at 317, leaving 20 on the right.
    setFixedSize(337, 151);

    auto* nameLabel = new QLabel(QStringLiteral("网页标题："), this);
    nameLabel->setGeometry(20, 24, 70, 22);
    bsSkinEditName = new QLineEdit(this);
    bsSkinEditName->setObjectName(QStringLiteral("bsSkinEditName"));
    bsSkinEditName->setAccessibleName(nameLabel->text());
    bsSkinEditName->setGeometry(92, 24, 225, 22);
    nameLabel->setBuddy(bsSkinEditName);

    auto* urlLabel = new QLabel(QStringLiteral("网页地址："), this);
    urlLabel->setGeometry(20, 60, 70, 22);
    bsSkinEditUrl = new QLineEdit(this);
    bsSkinEditUrl->setObjectName(QStringLiteral("bsSkinEditUrl"));
    bsSkinEditUrl->setAccessibleName(urlLabel->text());
    bsSkinEditUrl->setGeometry(92, 60, 225, 22);
    urlLabel->setBuddy(bsSkinEditUrl);

    bsSkinButtonOK = new QPushButton(QStringLiteral("添加"), this);
    bsSkinButtonOK->setObjectName(QStringLiteral("bsSkinButtonOK"));
    bsSkinButtonOK->setAccessibleName(bsSkinButtonOK->text());
    bsSkinButtonOK->setGeometry(152, 106, 75, 26);
    bsSkinButtonOK->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    bsSkinButtonCancel->setAccessibleName(bsSkinButtonCancel->text());
    bsSkinButtonCancel->setGeometry(242, 106, 75, 26);
    // Otherwise Cancel would become the default button while it has the focus, in place of OK.
    bsSkinButtonCancel->setAutoDefault(false);

    connect(bsSkinButtonOK, &QPushButton::clicked, this, &TFormNewFav::bsSkinButtonOKClick);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    bsSkinEditName->setFocus();
}

void TFormNewFav::EditById(const QString& id, const QString& name, const QString& address)
{
    m_id = id;
    m_oldUrl.clear();
    bsSkinEditName->setText(name);
    bsSkinEditUrl->setText(address);
    bsSkinButtonOK->setText(QStringLiteral("确定"));
    bsSkinButtonOK->setAccessibleName(bsSkinButtonOK->text());
}

void TFormNewFav::EditByUrl(const QString& name, const QString& address)
{
    // An id left from EditById would win over the address on OK, so it is cleared. The address
    // must not be empty: with both keys empty, OK adds a new favorite.
    m_id.clear();
    m_oldUrl = address;
    bsSkinEditName->setText(name);
    bsSkinEditUrl->setText(address);
    bsSkinButtonOK->setText(QStringLiteral("确定"));
    bsSkinButtonOK->setAccessibleName(bsSkinButtonOK->text());
}

QString TFormNewFav::Name() const
{
    return bsSkinEditName->text();
}

QString TFormNewFav::Address() const
{
    return bsSkinEditUrl->text();
}

void TFormNewFav::bsSkinButtonOKClick()
{
    const QString name = bsSkinEditName->text().trimmed();
    const QString address = bsSkinEditUrl->text().trimmed();
    // Written back so that Name() and Address() return what is stored: " Qt " becomes "Qt".
    bsSkinEditName->setText(name);
    bsSkinEditUrl->setText(address);
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入网页标题！"), MB_ICONINFORMATION, this);
        bsSkinEditName->setFocus();
        return;
    }
    if (address.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入网页地址！"), MB_ICONINFORMATION, this);
        bsSkinEditUrl->setFocus();
        return;
    }
    if (!m_id.isEmpty() || !m_oldUrl.isEmpty()) {
        const bool updated = !m_id.isEmpty() ? m_store.UpdateById(m_id, name, address)
                                             : m_store.UpdateByUrl(m_oldUrl, name, address);
        // On failure the dialog stays open with the input intact, so OK can be tried again.
        if (!updated) {
            ShowMessageBox(QStringLiteral("修改收藏失败！"), MB_ICONWARNING, this);
            return;
        }
    } else {
        QString id;
        if (!m_store.Add(name, address, TFavorites::kNewRanking, &id)) {
            ShowMessageBox(QStringLiteral("添加收藏失败！"), MB_ICONWARNING, this);
            return;
        }
        // Set only after a successful add: an id present earlier would turn the next press of OK
        // into an update.
        m_id = id;
    }
    Q_EMIT FavoritesChanged();
    accept();
}
