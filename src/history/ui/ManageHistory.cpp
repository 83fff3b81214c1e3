/*
 * Shows the browsing history one time window at a time and lets the user page, open and delete.
 * Paging, whether by button or by the first show, goes through StartPaging, which works out the
 * window on the interface thread and leaves the query to a worker. The rows come back as a queued
 * call to ApplyPage, which fills the model and adopts the window. m_loading is set in the one and
 * cleared in the other, both on the interface thread, so a plain flag keeps a second query from
 * starting. Deletions run directly on the interface thread.
 */
#include "history/ui/ManageHistory.h"

#include "common/CommonThread.h"
#include "common/Text.h"
#include "common/ui/MessageBox.h"
#include "history/ui/BusyIndicator.h"
#include "history/ui/HistoryListModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The caption is read as UTF-8 because it holds Chinese text, which a Latin-1 reading would
// garble; the object name must stay within Latin-1.
QToolButton* MakeButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setAccessibleName(button->text());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

TFormManageHistory::TFormManageHistory(THistory& history, QWidget* parent, Clock clock)
    : QDialog(parent)
    , m_history(history)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("FormManageHistory"));
    setWindowTitle(QStringLiteral("浏览历史管理"));
    setAccessibleName(windowTitle());
    resize(984, 662);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(toolBar);
    m_deleteAll = MakeButton("ToolButtonDeleteAll", "全部删除", toolBar);
    m_delete = MakeButton("ToolButtonDelete", "删除", toolBar);
    m_last = MakeButton("ToolButtonLast", "最后", toolBar);
    m_next = MakeButton("ToolButtonNext", "向后", toolBar);
    m_prior = MakeButton("ToolButtonPrior", "向前", toolBar);
    for (QToolButton* button : { m_deleteAll, m_delete, m_last, m_next, m_prior })
        tools->addWidget(button);
    tools->addStretch();
    layout->addWidget(toolBar);

    m_model = new THistoryListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setAccessibleName(QStringLiteral("浏览历史"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setHeaderHidden(true);
    // Has to follow setModel: until then the header has no columns whose width could be set.
    SetColumnWidths();
    layout->addWidget(m_list, 1);

    // Belongs to no layout, so PlaceLoading must position it. Created after the list, it is
    // stacked above it.
    m_loadingPanel = new TBusyIndicator(this);
    m_loadingPanel->setObjectName(QStringLiteral("PanelLoading"));

    connect(m_deleteAll, &QToolButton::clicked, this, &TFormManageHistory::ToolButtonDeleteAllClick);
    connect(m_delete, &QToolButton::clicked, this, &TFormManageHistory::ToolButtonDeleteClick);
    connect(m_last, &QToolButton::clicked, this, &TFormManageHistory::ToolButtonLastClick);
    connect(m_next, &QToolButton::clicked, this, &TFormManageHistory::ToolButtonNextClick);
    connect(m_prior, &QToolButton::clicked, this, &TFormManageHistory::ToolButtonPriorClick);
    connect(m_list, &QTreeView::doubleClicked, this, &TFormManageHistory::ListDoubleClick);
    // Key presses for the list now pass through eventFilter before the tree view sees them.
    m_list->installEventFilter(this);
}

// The worker's task uses this object and the history, so the wait must come before the members go.
// An ApplyPage call still queued is dropped by Qt together with its receiver. m_worker is a
// QPointer and reads null once the worker object has been deleted.
TFormManageHistory::~TFormManageHistory()
{
    if (m_worker)
        m_worker->wait();
}

void TFormManageHistory::SetColumnWidths()
{
    // 120 pixels, or what icon and time text need in the font in use.
    const int timeWidth = m_list->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 36;
    // A time text 100 pixels wide asks for 136; one of 80 asks for 116, and the floor of 120
    // applies.
    m_list->setColumnWidth(THistoryListModel::ColumnTime, qMax(120, timeWidth));
    m_list->setColumnWidth(THistoryListModel::ColumnTitle, 540);
    m_list->setColumnWidth(THistoryListModel::ColumnUrl, 340);
    m_list->setColumnHidden(THistoryListModel::ColumnId, true);
}

bool TFormManageHistory::eventFilter(QObject* watched, QEvent* event)
{
    // Enter opens the current row as a double-click does; Delete deletes it.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListDoubleClick(m_list->currentIndex());
            // Returning true ends the handling of the key, so neither the list nor the dialog acts
            // on it as well.
            return true;
        }
        if (key == Qt::Key_Delete) {
            ToolButtonDeleteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormManageHistory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceLoading();
    // A window hidden and shown again gets another show event; the flag keeps the page the user
    // had reached.
    if (!m_shownOnce) {
        m_shownOnce = true;
        ToolButtonLastClick();
    }
}

void TFormManageHistory::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceLoading();
}

void TFormManageHistory::PlaceLoading()
{
    // Centred across the window at a fixed height: with a window 984 wide and a panel 200 wide, x
    // is 392.
    m_loadingPanel->move((width() - m_loadingPanel->width()) / 2, 168);
}

void TFormManageHistory::ToolButtonLastClick()
{
    StartPaging(Paging::Last);
}

void TFormManageHistory::ToolButtonNextClick()
{
    StartPaging(Paging::Next);
}

void TFormManageHistory::ToolButtonPriorClick()
{
    StartPaging(Paging::Prior);
}

void TFormManageHistory::SetPagingEnabled(bool enabled)
{
    for (QToolButton* button : { m_last, m_next, m_prior })
        button->setEnabled(enabled);
}

void TFormManageHistory::StartPaging(Paging paging)
{
    // A request made while a query runs is dropped, not queued. Disabling the buttons alone would
    // not stop a direct call of the public paging methods.
    if (m_loading)
        return;
    m_loading = true;
    m_loadingPanel->Start(300);
    SetPagingEnabled(false);

    // The new window is computed from the one current when the button was pressed; the
    // current one changes only when the answer has rows.
    const THistoryWindow current = m_window;
    THistoryWindow next;
    // Until a page with rows has arrived there is nothing to step from, so each of the three
    // buttons asks for the latest window.
    if (paging == Paging::Last || !current.IsSet())
        next = LastHistoryWindow(m_clock());
    else
        next = ShiftHistoryWindow(current, paging == Paging::Next ? 2 : -2);

    auto* worker = new TCommonThread;
    worker->RepeatCount = 1;
    worker->Synchronized = false;
    worker->Interval = 0;
    THistory* history = &m_history;
    // The window is captured by value because this function may have returned before the task
    // reads it.
    worker->SetTask([this, history, next] {
        const THistoryList rows = history->ListRange(LocalTimeToUnix(next.from), LocalTimeToUnix(next.to));
        // The window waits for this worker before it goes, so it is alive here.
        QMetaObject::invokeMethod(this, [this, next, rows] { ApplyPage(next, rows); }, Qt::QueuedConnection);
    });
    // Stored before the start, while the worker object is certain to exist, so that the destructor
    // can wait for it.
    m_worker = worker;
    worker->Start();
}

// Takes the result on the interface thread. With no rows, the old list and the old window both
// stay, so the next step is still counted from the page on screen. The panel, the buttons and the
// flag are reset in either case.
void TFormManageHistory::ApplyPage(const THistoryWindow& window, const THistoryList& rows)
{
    if (!rows.isEmpty()) {
        m_model->SetRows(rows);
        // A reset of the model gives the header its default widths again.
        SetColumnWidths();
        m_window = window;
    }
    m_loadingPanel->Stop();
    SetPagingEnabled(true);
    m_loading = false;
    // Comes last, when m_loading is already false, so a receiver may ask for the next page at
    // once.
    Q_EMIT PageLoaded();
}

void TFormManageHistory::ListDoubleClick(const QModelIndex& index)
{
    // Enter passes the current index, which is invalid when the list has no current row.
    if (!index.isValid())
        return;
    Q_EMIT OpenInNewTab(m_model->Row(index.row()).site_url);
}

void TFormManageHistory::ToolButtonDeleteClick()
{
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    // A row can be current without being selected; only a selected one is deleted.
    if (!current.isValid() || !m_list->selectionModel()->isRowSelected(current.row(), {}))
        return;
    const int row = current.row();
    // The store is changed first; if that fails, the row stays in the list, which still matches
    // the history.
    if (!m_history.DeleteById(m_model->Row(row).id)) {
        ShowMessageBox(QStringLiteral("删除失败！"), MB_ICONWARNING, this);
        return;
    }
    m_model->RemoveRow(row);
    const int count = m_model->rowCount();
    if (count > 0) {
        // Selects the row that moved up into the gap, or the new last one. Of five rows, deleting
        // row 1 selects row 1 again; deleting row 4 leaves four, and qMin(4, 3) selects row 3.
        const QModelIndex next = m_model->index(qMin(row, count - 1), 0);
        m_list->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TFormManageHistory::ToolButtonDeleteAllClick()
{
    if (ShowMessageBox(QStringLiteral("确定要全部删除吗？"), MB_YESNO, this) != IDYES)
        return;
    m_history.ClearAll();
    // Only the rows go; m_window keeps its value, so later paging still steps from it.
    m_model->SetRows({});
}
