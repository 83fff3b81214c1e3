#pragma once

#include <QDialog>
#include <QPixmap>
#include <QVector>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TFavorites;

// "整理收藏夹": the stored favorites as a list to add to, edit, reorder and delete from.
// Every operation goes to the database at once; the list starts as the store's list and
// follows the database through the window's own operations. One at a time.
class TFormManageFav : public QDialog {
    Q_OBJECT
public:
    // images: the favorites image list of the bar, for the rows' icons (image_index).
    TFormManageFav(TFavorites& store, const QVector<QPixmap>& images = {}, QWidget* parent = nullptr);
    ~TFormManageFav() override;

    // The open organiser, if any.
    static TFormManageFav* Instance();

    // Something was stored, changed, moved or deleted since the window opened.
    bool Changed() const { return m_changed; }

    QToolBar* bsSkinToolBar = nullptr;
    QAction* ToolButtonNew = nullptr;
    QAction* ToolButtonEdit = nullptr;
    QAction* ToolButtonDown = nullptr;
    QAction* ToolButtonUp = nullptr;
    QAction* ToolButtonDelete = nullptr;
    QAction* ToolButtonImportExport = nullptr;
    QTreeWidget* ListViewFav = nullptr;

    // List columns: name, address and the hidden id.
    enum Column { ColumnName = 0, ColumnUrl = 1, ColumnId = 2 };

Q_SIGNALS:
    // Sent when the window closes after a change: the favorites bar is rebuilt.
    void FavoritesChanged();

public Q_SLOTS:
    void done(int result) override;

private:
    void FormShow();
    QTreeWidgetItem* AddRow(const QString& name, const QString& url, const QString& id, int imageIndex);
    void ToolButtonNewClick();
    void ToolButtonEditClick();
    void ToolButtonUpClick();
    void ToolButtonDownClick();
    void ToolButtonDeleteClick();
    void ToolButtonImportExportClick();
    void MoveSelected(int step);
    bool WriteRankings();

    TFavorites& m_store;
    QVector<QPixmap> m_images;
    bool m_changed = false;
};
