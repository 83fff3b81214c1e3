#pragma once

#include <QDialog>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "计算器": builds an arithmetic expression with its keys or the keyboard and shows what
// VBScript would compute for it (tools/VbsArithmetic.h). Modal; returns nothing.
class TFormCalculator : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalculator(QWidget* parent = nullptr);

    QString Expression() const { return m_expression; }
    QString Result() const;
    // 0: the bracket key appends "(" next, 1: ")".
    int BracketTag() const { return m_bracketTag; }

    void AppendDigit(int digit);
    void AppendPoint();
    void AppendOperator(QChar op);
    void TogglePlusMinus();
    void AppendBracket();
    void DeleteLast();
    void Clear();
    void Calculate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(const char* name, const QString& caption, const QString& accessibleName, int row, int column);
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void SetExpression(const QString& text);
    void Refocus();

    QFrame* PanelExpression = nullptr;
    QPlainTextEdit* EditExpression = nullptr;
    QLineEdit* EditResult = nullptr;

    QString m_expression;
    int m_bracketTag = 0;
};
