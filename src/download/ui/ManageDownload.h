#pragma once

#include "download/DownloadInfo.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TConfig;
class TDownloadGrid;
class TDownloadPictures;
class TDownloadQueue;

// The certification of a download's site: 0 certified, 1 known as not certified, 2 unknown.
using CertificationLookup = std::function<int(const QString& url)>;

// The download manager: one owner-drawn row per download record, following the queue's
// progress and acting on the rows through the queue. One instance at a time; closing it
// destroys it.
class TFormDownload : public QWidget {
    Q_OBJECT
public:
    TFormDownload(TDownloadQueue& queue, TConfig& config, CertificationLookup certification = {},
        QWidget* parent = nullptr);
    ~TFormDownload() override;

    // What the main window hands the window each time it opens it.
    void SetStores(TDownloadQueue& queue, TConfig& config, CertificationLookup certification);

    void AddRow(const TDownloadInfo& info);
    void UpdateProgress(const TDownloadInfo& info);
    void MarkFinished(const TDownloadInfo& info);
    void ToggleTask(int row);
    void DeleteTask(int row);

    int RecordCount() const { return m_records.size(); }
    const TDownloadInfo& Record(int row) const { return m_records[row]; }
    // The row that shows the URL, or -1.
    int RowOfUrl(const QString& url) const;

    // Hit rectangles by row, in the grid viewport's coordinates, as last drawn.
    const QVector<QRect>& OpenFileRects() const { return m_openFileRects; }
    const QVector<QRect>& OpenFolderRects() const { return m_openFolderRects; }
    const QVector<QRect>& ToggleRects() const { return m_toggleRects; }
    const QVector<QRect>& DeleteRects() const { return m_deleteRects; }

    // How a file or folder is opened, and the clock of the refresh throttle.
    void SetPathOpener(std::function<void(const QString& path)> opener) { m_openPath = std::move(opener); }
    void SetClock(std::function<QDateTime()> clock) { m_now = std::move(clock); }

    TDownloadGrid* StringGrid1 = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;
    QAction* NStartDownload = nullptr;
    QAction* NDeleteDownload = nullptr;
    QAction* NReDownload = nullptr;
    QAction* NCopyDownloadUrl = nullptr;
    QAction* NOpenFile = nullptr;
    QAction* NOpenDirectory = nullptr;

    // Called before the menu opens; public so that the enabling rules can be read without it.
    void bsSkinPopupMenu1Popup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void CreateMenu();
    void StringGrid1DrawCell(QPainter& painter, const QRect& cell, int row, bool selected);
    void StringGrid1MouseMove(const QPoint& pos);
    void StringGrid1MouseUp(const QPoint& pos);
    void StringGrid1DblClick();
    void StringGrid1ContextPopup(const QPoint& globalPos);
    void NStartDownloadClick();
    void NDeleteDownloadClick();
    void NReDownloadClick();
    void NCopyDownloadUrlClick();
    void NOpenFileClick();
    void NOpenDirectoryClick();

    bool IsRecordRow(int row) const { return row >= 0 && row < m_records.size(); }
    int CurrentRecordRow() const;
    void OpenFile(int row);
    void OpenFolder(int row);
    void SetCellText(int row, const QString& fileName);
    // The first hit of a visible row, lists searched in their fixed order; -1 when none.
    int HitRow(const QPoint& pos, int* list) const;
    void Repaint();

    TDownloadQueue* m_queue = nullptr;
    TConfig* m_config = nullptr;
    CertificationLookup m_certification;
    std::unique_ptr<TDownloadPictures> m_pictures;

    QVector<TDownloadInfo> m_records;
    QHash<QString, int> m_rowMap;
    QVector<QRect> m_openFileRects;
    QVector<QRect> m_openFolderRects;
    QVector<QRect> m_toggleRects;
    QVector<QRect> m_deleteRects;
    QDateTime m_lastRefresh;

    std::function<void(const QString&)> m_openPath;
    std::function<QDateTime()> m_now;
};

// The text at the right end of a paused or running row: the size and " - 0K/S" while
// paused, " - 下载失败" instead when its worker gave up, the worker's progress text while
// running.
QString DownloadRowRightText(const TDownloadInfo& info);

// The right edge of a row's progress: the whole part of barRight × position / totalSize,
// measured from the bar's left edge when it falls short of it; never beyond barRight, and
// barLeft (nothing drawn) when no size was announced.
int ProgressBarEdge(int barLeft, int barRight, qint64 position, qint64 totalSize);

// Opens the one download manager: creates it when `window` is empty, hands it the stores and
// shows it. `window` clears itself when the manager closes.
TFormDownload* ShowDownloadManager(QPointer<TFormDownload>& window, TDownloadQueue& queue, TConfig& config,
    CertificationLookup certification, QWidget* parent);
