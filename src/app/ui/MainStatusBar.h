#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class TClickLabel;

// The main window's bottom bar: the service site's advertisement, the page's status text,
// the download and speed-up buttons and the zoom label. It shows what it is told and
// reports clicks; page and service texts are shown as plain text.
class TMainStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TMainStatusBar(QWidget* parent);

    // The advertisement's caption and where it leads.
    void SetAd(const QString& caption, const QString& address);
    QString AdText() const;
    QString AdAddress() const { return m_adAddress; }
    void SetStatus(const QString& text);
    QString Status() const;
    void SetZoom(const QString& text);
    QString Zoom() const;
    QToolButton* DownloadButton() const { return m_download; }
    QToolButton* SpeedButton() const { return m_speed; }

Q_SIGNALS:
    void AdClicked(const QString& address);
    void DownloadsClicked();

private:
    TClickLabel* m_ad;
    QLabel* m_status;
    QToolButton* m_download;
    QToolButton* m_speed;
    QLabel* m_zoom;
    QString m_adAddress;
};
