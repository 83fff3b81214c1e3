#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class TFavorites;

// "导入/导出收藏夹": writes the stored favorites to a bookmark file and reads one back. The
// import runs on a worker thread; after a moment without an end a progress bar shows, and
// the window stays responsive. Not modal; one instance, closed means disposed of.
class TFormImportExportFav : public QDialog {
    Q_OBJECT
public:
    // The one window: created on the first call, re-targeted on later ones. mainWindow
    // receives WM_REFRESH_FAVORITES after an import and WM_MANAGE_FAVORITES from
    // "整理收藏夹"; the organiser opens it without one.
    static TFormImportExportFav* Open(TFavorites& store, QObject* mainWindow, QWidget* parent = nullptr);
    static TFormImportExportFav* Instance();

    TFormImportExportFav(TFavorites& store, QObject* mainWindow, QWidget* parent = nullptr);
    ~TFormImportExportFav() override;

    bool IsImporting() const { return m_worker != nullptr; }

    QPushButton* LinkLabelManage = nullptr;
    QPushButton* bsSkinButtonExport = nullptr;
    QPushButton* bsSkinButtonImport = nullptr;
    QLabel* LabelProgress = nullptr;
    QProgressBar* ProgressBarImport = nullptr;

    // How long an import runs before its progress shows.
    static constexpr int kProgressDelayMs = 400;
    // For the next import; how fast a file imports depends on the machine.
    void SetProgressDelay(int ms);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Job;

    void LinkLabelManageClick();
    void bsSkinButtonExportClick();
    void bsSkinButtonImportClick();
    void StartImport(const QString& path);
    void ImportProgress(int done, int total);
    void ImportFinished(bool ok, int added);
    void StopWorker();
    void Post(int message);

    TFavorites* m_store;
    QPointer<QObject> m_mainWindow;
    std::shared_ptr<Job> m_job;
    QThread* m_worker = nullptr;
    QTimer* m_progressDelay = nullptr;
};
