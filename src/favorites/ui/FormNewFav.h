#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TFavorites;

// "新建收藏夹": name and address of a new favorite, or of one being edited. The mode follows
// the keys: an id edits that row, else an old address edits every row with it, else a
// new favorite is added. Accepted once stored; the opener then reads the edits and, after
// an add, Id().
class TFormNewFav : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewFav(TFavorites& store, QWidget* parent = nullptr);

    // The edit modes, as their openers set them up: the edits filled, OK captioned "确定".
    void EditById(const QString& id, const QString& name, const QString& address);
    void EditByUrl(const QString& name, const QString& address);

    QString Id() const { return m_id; }
    QString Name() const;
    QString Address() const;

    QLineEdit* bsSkinEditName = nullptr;
    QLineEdit* bsSkinEditUrl = nullptr;
    QPushButton* bsSkinButtonOK = nullptr;
    QPushButton* bsSkinButtonCancel = nullptr;

Q_SIGNALS:
    // A favorite was stored or changed.
    void FavoritesChanged();

private:
    void bsSkinButtonOKClick();

    TFavorites& m_store;
    QString m_id;
    QString m_oldUrl;
};
