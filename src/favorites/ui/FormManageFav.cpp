/*
 * Fills a list with the stored favorites and turns the tool buttons and their keys into store
 * operations, each followed or preceded by the matching change to the rows. The hidden id column
 * ties a row to its record, so edit, delete and reorder read the key from the row itself. Adding
 * and editing go through TFormNewFav, which does the storing; the row is touched only after that
 * dialog was accepted. Changes are noted in m_changed, and done() reports them with one
 * FavoritesChanged as the window closes.
 */
#include "favorites/ui/FormManageFav.h"

#include "common/ui/MessageBox.h"
#include "favorites/Favorites.h"
#include "favorites/ui/FormImportExportFav.h"
#include "favorites/ui/FormNewFav.h"

#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The QPointer clears itself when the window is destroyed, so Instance() then gives null rather
// than a dangling pointer.
QPointer<TFormManageFav> g_manageWindow;

// The default icon of a row whose favorite has no icon of its own.
constexpr int kDefaultRowIcon = 1;

} // namespace

TFormManageFav::TFormManageFav(TFavorites& store, const QVector<QPixmap>& images, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_images(images)
{
    g_manageWindow = this;
    setObjectName(QStringLiteral("FormManageFav"));
    setWindowTitle(QStringLiteral("整理收藏夹"));
    setModal(true);
    resize(784, 562);

    bsSkinToolBar = new QToolBar(this);
    bsSkinToolBar->setObjectName(QStringLiteral("bsSkinToolBar"));
    bsSkinToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The key works wherever the focus is inside the window, and the tool tip names it: "编辑" with
    // F2 becomes "编辑 (F2)", while an empty key leaves the plain caption.
    auto addTool = [this](const char* objectName, const QString& text, const QKeySequence& key) {
        QAction* action = bsSkinToolBar->addAction(text);
        action->setObjectName(QString::fromLatin1(objectName));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(key.isEmpty() ? text : text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + ')');
        return action;
    };
    ToolButtonNew = addTool("ToolButtonNew", QStringLiteral("新建"), QKeySequence(Qt::Key_Insert));
    ToolButtonEdit = addTool("ToolButtonEdit", QStringLiteral("编辑"), QKeySequence(Qt::Key_F2));
    ToolButtonDown = addTool("ToolButtonDown", QStringLiteral("下移"), QKeySequence(Qt::CTRL + Qt::Key_Down));
    ToolButtonUp = addTool("ToolButtonUp", QStringLiteral("上移"), QKeySequence(Qt::CTRL + Qt::Key_Up));
    ToolButtonDelete = addTool("ToolButtonDelete", QStringLiteral("删除"), QKeySequence(QKeySequence::Delete));
    ToolButtonImportExport = addTool("ToolButtonImportExport", QStringLiteral("导入/导出"), QKeySequence());
    // A tool bar keeps its buttons out of the tab chain; "导入/导出" has no key of its own.
    for (QAction* action : bsSkinToolBar->actions()) {
        if (QWidget* button = bsSkinToolBar->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);
    }

    ListViewFav = new QTreeWidget(this);
    ListViewFav->setObjectName(QStringLiteral("ListViewFav"));
    ListViewFav->setAccessibleName(windowTitle());
    ListViewFav->setColumnCount(3);
    ListViewFav->setHeaderLabels({ QStringLiteral("标题"), QStringLiteral("网址"), QStringLiteral("ID") });
    ListViewFav->setRootIsDecorated(false);
    ListViewFav->setItemsExpandable(false);
    ListViewFav->setUniformRowHeights(true);
    ListViewFav->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewFav->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Titles and addresses change through TFormNewFav, which stores them; editing in place would
    // alter the row and leave the database behind.
    ListViewFav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewFav->setIconSize(QSize(18, 18));
    ListViewFav->header()->setStretchLastSection(false);
    ListViewFav->setColumnWidth(ColumnName, 300);
    ListViewFav->header()->setSectionResizeMode(ColumnUrl, QHeaderView::Stretch);
    ListViewFav->setColumnHidden(ColumnId, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bsSkinToolBar);
    layout->addWidget(ListViewFav);

    connect(ToolButtonNew, &QAction::triggered, this, &TFormManageFav::ToolButtonNewClick);
    connect(ToolButtonEdit, &QAction::triggered, this, &TFormManageFav::ToolButtonEditClick);
    connect(ToolButtonDown, &QAction::triggered, this, &TFormManageFav::ToolButtonDownClick);
    connect(ToolButtonUp, &QAction::triggered, this, &TFormManageFav::ToolButtonUpClick);
    connect(ToolButtonDelete, &QAction::triggered, this, &TFormManageFav::ToolButtonDeleteClick);
    connect(ToolButtonImportExport, &QAction::triggered, this, &TFormManageFav::ToolButtonImportExportClick);
    connect(ListViewFav, &QTreeWidget::itemActivated, this, [this] { ToolButtonEditClick(); });

    // Needs the list and its columns in place. It runs here in the constructor, so showing the
    // window again does not reload the rows.
    FormShow();
}

TFormManageFav::~TFormManageFav() = default;

TFormManageFav* TFormManageFav::Instance()
{
    return g_manageWindow;
}

void TFormManageFav::FormShow()
{
    for (const TFavInfo& fav : m_store.List())
        AddRow(fav.fav_name, fav.fav_url, fav.id, fav.image_index);
    if (ListViewFav->topLevelItemCount() > 0)
        ListViewFav->setCurrentItem(ListViewFav->topLevelItem(0));
}

QTreeWidgetItem* TFormManageFav::AddRow(const QString& name, const QString& url, const QString& id, int imageIndex)
{
    auto* item = new QTreeWidgetItem(ListViewFav, { name, url, id });
    // An index outside the image list leaves the row without an icon; with the default empty list
    // that holds for every row.
    if (imageIndex >= 0 && imageIndex < m_images.size())
        item->setIcon(ColumnName, QIcon(m_images.at(imageIndex)));
    // Item text is plain; a tool tip would be rich text unless converted.
    item->setToolTip(ColumnName, Qt::convertFromPlainText(name));
    item->setToolTip(ColumnUrl, Qt::convertFromPlainText(url));
    return item;
}

void TFormManageFav::ToolButtonNewClick()
{
    TFormNewFav form(m_store, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // Name() and Address() hold the trimmed text that was stored, and Id() the new record's key,
    // which later edits and moves of this row depend on.
    QTreeWidgetItem* item = AddRow(form.Name(), form.Address(), form.Id(), kDefaultRowIcon);
    ListViewFav->setCurrentItem(item);
    m_changed = true;
}

void TFormManageFav::ToolButtonEditClick()
{
    QTreeWidgetItem* item = ListViewFav->currentItem();
    // The current row can be unselected, for example after a Ctrl+click on it, and there is none
    // in an empty list; in both cases nothing happens.
    if (!item || !item->isSelected())
        return;
    TFormNewFav form(m_store, this);
    form.EditById(item->text(ColumnId), item->text(ColumnName), item->text(ColumnUrl));
    if (form.exec() != QDialog::Accepted)
        return;
    item->setText(ColumnName, form.Name());
    item->setText(ColumnUrl, form.Address());
    item->setToolTip(ColumnName, Qt::convertFromPlainText(form.Name()));
    item->setToolTip(ColumnUrl, Qt::convertFromPlainText(form.Address()));
    m_changed = true;
}

void TFormManageFav::ToolButtonDeleteClick()
{
    QTreeWidgetItem* item = ListViewFav->currentItem();
    if (!item || !item->isSelected())
        return;
    // The record goes first: if the store refuses, the row stays and still stands for it.
    if (!m_store.DeleteById(item->text(ColumnId))) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_ICONWARNING, this);
        return;
    }
    m_changed = true;
    // Taken before the item is deleted, because it decides the next current row: the one that
    // moved up, or else the new last one. Deleting index 2 of three rows leaves a count of 2, and
    // min(2, 1) selects index 1.
    const int index = ListViewFav->indexOfTopLevelItem(item);
    delete item;
    const int count = ListViewFav->topLevelItemCount();
    if (count > 0)
        ListViewFav->setCurrentItem(ListViewFav->topLevelItem(std::min(index, count - 1)));
}

void TFormManageFav::ToolButtonUpClick()
{
    MoveSelected(-1);
}

void TFormManageFav::ToolButtonDownClick()
{
    MoveSelected(1);
}

void TFormManageFav::MoveSelected(int step)
{
    QTreeWidgetItem* item = ListViewFav->currentItem();
    if (!item || !item->isSelected())
        return;
    const int index = ListViewFav->indexOfTopLevelItem(item);
    const int target = index + step;
    if (target < 0 || target >= ListViewFav->topLevelItemCount())
        return;
    // Taking the item out does not delete it, and target needs no correction afterwards: moving A
    // down in A, B, C goes from index 0 to 1, the list shrinks to B, C, and inserting at 1 gives
    // B, A, C.
    ListViewFav->takeTopLevelItem(index);
    ListViewFav->insertTopLevelItem(target, item);
    // Removal loses the current row and its selection, so they are restored to let repeated
    // presses carry the same row on.
    ListViewFav->setCurrentItem(item);
    m_changed = true;
    if (!WriteRankings())
        ShowMessageBox(QStringLiteral("信息保存失败！"), MB_ICONWARNING, this);
}

bool TFormManageFav::WriteRankings()
{
    QStringList ids;
    for (int i = 0; i < ListViewFav->topLevelItemCount(); ++i)
        ids << ListViewFav->topLevelItem(i)->text(ColumnId);
    return m_store.Reorder(ids);
}

void TFormManageFav::ToolButtonImportExportClick()
{
    // A child of this modal window, so that it can be used while the organiser is open.
    TFormImportExportFav::Open(m_store, nullptr, this);
}

void TFormManageFav::done(int result)
{
    // accept() and reject() both lead here, so either way of closing reports. The signal goes out
    // before the base class hides the window and ends exec().
    if (m_changed)
        Q_EMIT FavoritesChanged();
    QDialog::done(result);
}
