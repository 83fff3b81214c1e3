#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class TUpdateCheck;

// The update bar: hidden until the background check finds another version, then shows the
// manifest's message with "是" and "否". "是" starts the updater in the program folder and
// asks the window to close (whether or not the updater started); "否" hides the bar for the
// rest of the run. The window places it (left edge, 115 pixels from the top) and connects
// CloseRequested to its own close.
class TPanelUpdate : public QFrame {
    Q_OBJECT
public:
    explicit TPanelUpdate(QWidget* parent = nullptr);

    // Where the updater "Update" is looked for; AppDir unless set.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    // Starts the check in the background and returns at once. An empty root or a check
    // already made does nothing.
    void StartCheck(const QString& updateRoot, const QString& exeName);
    TUpdateCheck* Check() const { return m_check; }

    void ShowOffer(const QString& message, const QString& parameters);
    QString Parameters() const { return m_parameters; }

    QLabel* LabelUpdate = nullptr;
    QPushButton* bsSkinButtonUpdateYes = nullptr;
    QPushButton* bsSkinButtonUpdateNo = nullptr;

Q_SIGNALS:
    void CloseRequested();
    // The check has ended, with or without an offer.
    void CheckFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bsSkinButtonUpdateYesClick();
    void bsSkinButtonUpdateNoClick();

    TUpdateCheck* m_check = nullptr;
    QString m_parameters;
    QString m_programFolder;
};
