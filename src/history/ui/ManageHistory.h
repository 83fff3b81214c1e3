#pragma once

#include "history/History.h"
#include "history/HistoryPaging.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <functional>

class QToolButton;
class QTreeView;
class TBusyIndicator;
class TCommonThread;
class THistoryListModel;

// "浏览历史管理": the history one 48-hour window at a time, newest first. The query of a
// page runs on a worker; the list is filled from its result on the interface thread. The
// window is shown modally by its owner (exec) and reports a page to open with OpenInNewTab.
class TFormManageHistory : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // history outlives the window. clock gives the current local date-time (tests).
    explicit TFormManageHistory(THistory& history, QWidget* parent = nullptr, Clock clock = {});
    // Waits for a page query still running (one bounded query), so it never outlives the window.
    ~TFormManageHistory() override;

    // The paging buttons.
    void ToolButtonLastClick();
    void ToolButtonNextClick(); // "向后", towards the present
    void ToolButtonPriorClick(); // "向前", into the past
    void ToolButtonDeleteClick();
    void ToolButtonDeleteAllClick();

    bool IsLoading() const { return m_loading; }
    THistoryWindow CurrentWindow() const { return m_window; }
    QTreeView* List() const { return m_list; }
    THistoryListModel* Model() const { return m_model; }

Q_SIGNALS:
    // A row was double-clicked: open its address in a new tab (default engine).
    void OpenInNewTab(const QString& url);
    // A page finished loading (whether or not it changed the list).
    void PageLoaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Paging { Last, Next, Prior };
    void StartPaging(Paging paging);
    void ApplyPage(const THistoryWindow& window, const THistoryList& rows);
    void SetPagingEnabled(bool enabled);
    void ListDoubleClick(const QModelIndex& index);
    void PlaceLoading();
    void SetColumnWidths();

    THistory& m_history;
    Clock m_clock;
    THistoryWindow m_window; // unset until the first page
    bool m_shownOnce = false;
    bool m_loading = false;
    QPointer<TCommonThread> m_worker;

    QToolButton* m_deleteAll = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_prior = nullptr;
    QTreeView* m_list = nullptr;
    THistoryListModel* m_model = nullptr;
    TBusyIndicator* m_loadingPanel = nullptr; // PanelLoading
};
