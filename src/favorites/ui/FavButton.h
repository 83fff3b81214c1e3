#pragma once

#include <QToolButton>

// A flat favorite button of the favorites bar. It reports its mouse events to the bar before
// handling them itself, so that a drop is known before the click that follows it, and says
// when the release is over.
class TFavButton : public QToolButton {
    Q_OBJECT
public:
    explicit TFavButton(QWidget* parent = nullptr);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // The number in the object name that pairs the button with its menu entry.
    int Number() const;
    // The hint as text ("name", line break, "address"); shown as plain text, never markup.
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);

Q_SIGNALS:
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    void MouseUpDone();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tag = 0;
    QString m_hint;
};
