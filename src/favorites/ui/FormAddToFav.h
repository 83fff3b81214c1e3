#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TFavorites;

// "添加到收藏夹": the quick add with the page's title as the name. Accepted once the favorite
// is stored; the address is stored as given, even when it is a favorite already.
class TFormAddToFav : public QDialog {
    Q_OBJECT
public:
    TFormAddToFav(TFavorites& store, const QString& name, const QString& address, QWidget* parent = nullptr);

    QLineEdit* bsSkinEditName = nullptr;
    QLineEdit* bsSkinEditPlace = nullptr;
    QPushButton* bsSkinButtonAdd = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;

Q_SIGNALS:
    // A favorite was stored: the favorites bar is rebuilt.
    void FavoritesChanged();

private:
    void bsSkinButtonAddClick();

    TFavorites& m_store;
    QString m_address;
};
