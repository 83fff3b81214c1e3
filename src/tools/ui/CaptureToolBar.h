#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

class QComboBox;
class QToolButton;

// The screen capture's tool bar (PanelToolBarMain): the tools, undo, save to a file, close
// and finish in the first row; line width or font size and the 16 colours in the second,
// shown once a tool was chosen.
class TCaptureToolBar : public QFrame {
    Q_OBJECT
public:
    // Tool numbers of the buttons ToolButton1 .. ToolButton6.
    enum Tool { NoTool = 0, ToolRectangle = 1, ToolEllipse = 2, ToolLine = 3, ToolPen = 4, ToolText = 5, ToolArrow = 6 };

    explicit TCaptureToolBar(QWidget* parent);

    int ActiveTool() const;
    // Pen width of the canvas: 1, 2 or 3 pixels (1 when no width is chosen).
    int PenWidth() const;
    // The arrow's own widths: 6.6, 8.0 or 10.0 (6.0 when no width is chosen).
    qreal ArrowWidth() const;
    QColor Color() const;
    int FontPointSize() const;

Q_SIGNALS:
    // A tool button was pressed (and toggled); the second row is showing now.
    void ToolPressed(int tool);
    void ColorChosen(const QColor& color);
    void FontSizeChosen(int pointSize);
    void UndoClicked();
    void SaveFileClicked();
    void CloseClicked();
    void FinishClicked();

private:
    QToolButton* AddButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint);
    void ToolButtonClick(QToolButton* button);
    void WideButtonClick(QToolButton* button);
    void ColorClick(int index);

    QFrame* PanelWide = nullptr;
    QFrame* PanelFontSize = nullptr;
    QComboBox* ComboBoxFontSize = nullptr;
    QFrame* ColorGrid = nullptr;
    QList<QToolButton*> m_toolButtons; // by tool number - 1
    QList<QToolButton*> m_wideButtons;
    QList<QToolButton*> m_colorButtons;
    int m_colorIndex = 9; // red
};
