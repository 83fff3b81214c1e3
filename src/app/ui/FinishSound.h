#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSoundEffect;

// The sound of a finished download, played without waiting for it. One effect lives as long
// as its owner, so that a sound still playing is not cut off by its own release.
class TFinishSound : public QObject {
    Q_OBJECT
public:
    explicit TFinishSound(QObject* parent = nullptr);

    // Returns at once. A missing or unreadable file and a missing audio device are written to
    // the log the first time one of them happens and otherwise ignored.
    void Play(const QString& path);

    // How often a sound was asked for (whether it could play or not), and the last file.
    int Requests() const { return m_requests; }
    QString LastFile() const { return m_lastFile; }

private:
    void ReportOnce(const QString& message);

    QSoundEffect* m_effect = nullptr;
    int m_requests = 0;
    QString m_lastFile;
    bool m_reported = false;
    bool m_hasDevice = false;
    QElapsedTimer m_deviceChecked;
};
