#pragma once

#include "download/DownloadInfo.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class TDownloadQueue;
class TabView;

// "软件市场": the service site's software catalogue. Its downloads are handed to the
// browser's new-download flow; an address already in the download queue is refused.
class TFormManageSoftware : public QDialog {
    Q_OBJECT
public:
    TFormManageSoftware(TDownloadQueue& queue, QWidget* parent = nullptr);
    ~TFormManageSoftware() override;

    TabView* View() const { return m_view.get(); }

    void bsSkinButtonSubmitSoftwareClick();
    // A download the catalogue page started (the engine's own download is not continued).
    void CatalogueDownload(const QString& address, const QString& suggestedName, qint64 totalBytes);

Q_SIGNALS:
    void OpenInNewTab(const QString& address, int engine);
    // A new-download record: suggested name, address, received 0, total, state 0. The main
    // window asks where to save it and queues it.
    void NewDownloadRequested(const TDownloadInfo& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDownloadQueue& m_queue;
    QWidget* bsSkinPanelTool = nullptr;
    QLabel* LabelTitle = nullptr;
    QPushButton* bsSkinButtonSubmitSoftware = nullptr;
    QToolButton* m_closeButton = nullptr;
    std::unique_ptr<TabView> m_view; // crm
};
