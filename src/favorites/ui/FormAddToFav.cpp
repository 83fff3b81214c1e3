/*
 * Builds a small fixed-size modal dialog that stores one page as a favorite under a name the user
 * may change. The Add button checks the name, writes to the store, emits FavoritesChanged and then
 * accepts; an empty name or a failed write leaves the dialog open for another try.
 */
#include "favorites/ui/FormAddToFav.h"

#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Keeps a reference to the store, which must outlive the dialog. The given name is selected at the
// end, so typing replaces it at once.
TFormAddToFav::TFormAddToFav(TFavorites& store, const QString& name, const QString& address, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_address(address)
{
    setObjectName(QStringLiteral("FormAddToFav"));
    setWindowTitle(QStringLiteral("添加到收藏夹"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(337, 151);

    auto* nameLabel = new QLabel(QStringLiteral("网页标题："), this);
    nameLabel->setGeometry(20, 24, 70, 22);
    bsSkinEditName = new QLineEdit(name, this);
    bsSkinEditName->setObjectName(QStringLiteral("bsSkinEditName"));
    bsSkinEditName->setAccessibleName(nameLabel->text());
    bsSkinEditName->setGeometry(92, 24, 225, 22);
    nameLabel->setBuddy(bsSkinEditName);

    auto* placeLabel = new QLabel(QStringLiteral("创建位置："), this);
    placeLabel->setGeometry(20, 60, 70, 22);
    bsSkinEditPlace = new QLineEdit(QStringLiteral("本地收藏夹"), this);
    bsSkinEditPlace->setObjectName(QStringLiteral("bsSkinEditPlace"));
    bsSkinEditPlace->setAccessibleName(placeLabel->text());
    bsSkinEditPlace->setGeometry(92, 60, 225, 22);
    // Display only: the text is not read when the favorite is stored.
    bsSkinEditPlace->setReadOnly(true);
    placeLabel->setBuddy(bsSkinEditPlace);

    bsSkinButtonAdd = new QPushButton(QStringLiteral("添加"), this);
    bsSkinButtonAdd->setObjectName(QStringLiteral("bsSkinButtonAdd"));
    bsSkinButtonAdd->setAccessibleName(bsSkinButtonAdd->text());
    bsSkinButtonAdd->setGeometry(152, 106, 75, 26);
    bsSkinButtonAdd->setDefault(true);
    bsSkinButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButtonCancel->setObjectName(QStringLiteral("bsSkinButtonCancel"));
    bsSkinButtonCancel->setAccessibleName(bsSkinButtonCancel->text());
    bsSkinButtonCancel->setGeometry(242, 106, 75, 26);
    // Without this, Cancel would become the default button on getting focus, and Enter would
    // cancel instead of adding.
    bsSkinButtonCancel->setAutoDefault(false);

    connect(bsSkinButtonAdd, &QPushButton::clicked, this, &TFormAddToFav::bsSkinButtonAddClick);
    connect(bsSkinButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    bsSkinEditName->selectAll();
    bsSkinEditName->setFocus();
}

void TFormAddToFav::bsSkinButtonAddClick()
{
    const QString name = bsSkinEditName->text().trimmed();
    // The trimmed name is put back so that the field shows exactly what gets stored; a name of
    // spaces alone becomes empty and is refused below.
    bsSkinEditName->setText(name);
    if (name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请输入网页标题！"), MB_ICONINFORMATION, this);
        bsSkinEditName->setFocus();
        return;
    }
    if (!m_store.Add(name, m_address, TFavorites::kNewRanking)) {
        ShowMessageBox(QStringLiteral("添加收藏失败！"), MB_ICONWARNING, this);
        return;
    }
    Q_EMIT FavoritesChanged();
    accept();
}
