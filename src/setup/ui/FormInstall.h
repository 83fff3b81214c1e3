#pragma once

#include "setup/SetupArguments.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TBusyIndicator;

// Posted by the installer's workers to its window.
enum SetupMessage : int {
    WM_SETUP_READY = 0x7E9, // the archive is read and checked
    WM_SETUP_FINISHED = 0x7EA, // the installation ended (well or not)
};

// The installer's borderless window. It reads and checks the archive carried by the program
// file on a worker ("请稍候"), then offers "安装"; the installation runs on another worker.
// In silent mode it is never shown and installs as soon as the archive is ready. On success
// it starts the installed browser and closes; on failure it says why (only on standard
// error in silent mode) and closes.
class TFormInstall : public QWidget {
    Q_OBJECT
public:
    enum State { Preparing, Ready, Installing, Finished };

    // programFile: the file that carries the archive (the running Setup).
    TFormInstall(const TSetupArguments& arguments, const QString& programFile, QWidget* parent = nullptr);
    ~TFormInstall() override;

    State CurrentState() const { return m_state; }
    bool Succeeded() const { return m_succeeded; }
    bool Silent() const { return m_silent; }
    QString InstallDir() const { return m_installDir; }
    QString ProgramPath() const;
    QString UninstallerPath() const;

    // The install action, as a click on "安装" does it.
    void LabelSetupClick();
    // Shows or hides the custom-folder row.
    void LabelAdvancedClick();
    // Takes a folder as the custom row's picker does.
    void SetInstallDir(const QString& folder);

Q_SIGNALS:
    // The installation ended; the window closes right after.
    void InstallFinished(bool ok, const QString& error);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void StartPreparing();
    void OnReady(const QByteArray& payload, const QString& error);
    void OnFinished(bool ok, const QString& error);
    void ImageSelPathClick();
    void CheckBoxLicenseChange();
    void LabelLicenseClick();

    bool m_silent = false;
    QString m_programFile;
    QString m_installDir;
    State m_state = Preparing;
    bool m_succeeded = false;
    bool m_closeWhenDone = false;
    QByteArray m_payload;
    std::atomic<bool> m_cancel { false };
    std::atomic<int> m_workers { 0 };

    QLabel* ImageBackground = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelVersion = nullptr;
    QPushButton* LabelSetup = nullptr;
    QLabel* LabelPrompt = nullptr;
    TBusyIndicator* ImageLoading = nullptr;
    QToolButton* ImageLicense = nullptr;
    QCheckBox* CheckBoxLicense = nullptr;
    QPushButton* LabelLicense = nullptr;
    QPushButton* LabelAdvanced = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* EditPath = nullptr;
    QToolButton* ImageSelPath = nullptr;
    QToolButton* SpeedButtonMin = nullptr;
    QToolButton* SpeedButtonClose = nullptr;
};
