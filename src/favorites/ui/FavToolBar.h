#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

// A one-row strip of buttons, left-aligned, that scrolls sideways with two arrow buttons
// (and the wheel) when the buttons are wider than the strip. It has no overflow menu.
class TFavToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TFavToolBar(QWidget* parent = nullptr);

    // The parent of the buttons placed on the strip.
    QWidget* Strip() const { return m_strip; }
    void Insert(int index, QAbstractButton* button);
    // Takes the button off the row; the caller disposes of it.
    void Remove(QAbstractButton* button);
    int IndexOf(QAbstractButton* button) const;
    // Left to right.
    QList<QAbstractButton*> Buttons() const;

    void ScrollBy(int dx);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateArrows();

    QScrollArea* m_area;
    QWidget* m_strip;
    QHBoxLayout* m_row;
    QToolButton* m_left;
    QToolButton* m_right;
};
