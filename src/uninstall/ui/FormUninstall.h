#pragma once

#include <QString>
#include <QWidget>

#include <atomic>

class QLabel;
class QPushButton;
class QToolButton;
class TBusyIndicator;

// Posted by the removal worker to the uninstaller's window.
enum UninstallMessage : int {
    WM_UNINSTALL_FINISHED = 0x7E9,
};

// The uninstaller's borderless window with its one "开始卸载" button. The removal runs on a
// worker: it ends the browsers of this installation, removes what the manifest lists and
// reports back. In silent mode the window is never shown and the removal starts at once.
class TFormUninstall : public QWidget {
    Q_OBJECT
public:
    enum State { Waiting, Removing, Finished };

    // installDir: the installation folder (absolute, ending with "/").
    TFormUninstall(const QString& installDir, bool silent, QWidget* parent = nullptr);
    ~TFormUninstall() override;

    State CurrentState() const { return m_state; }
    // 0 removed, 1 nothing found, 2 refused.
    int ResultCode() const { return m_result; }

    void SpeedButtonUnInstallClick();

Q_SIGNALS:
    void RemovalFinished(int resultCode);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnFinished(int result);

    QString m_installDir;
    bool m_silent;
    State m_state = Waiting;
    int m_result = -1;
    bool m_closeWhenDone = false;
    std::atomic<int> m_workers { 0 };

    QLabel* ImageBakcground = nullptr;
    QLabel* LabelPrompt = nullptr;
    QPushButton* SpeedButtonUnInstall = nullptr;
    TBusyIndicator* ImageLoading = nullptr;
    QToolButton* SpeedButtonClose = nullptr;
};
