#pragma once

#include <QTimer>
#include <QWidget>

// A small turning arc that shows work in progress; hidden and still when idle.
class TBusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TBusyIndicator(QWidget* parent = nullptr, int size = 16);

    // speedPercent 100 is one turn a second; the windows that wait use 300.
    void Start(int speedPercent = 300);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
