/*
 * Evaluates an arithmetic expression by recursive descent and formats the result. Sum calls
 * Product, Product calls Unary, and Unary calls Operand, which reads a number or goes back to Sum
 * for a bracket. They share the position m_pos and the error m_error; once an error is set the
 * loops stop and the values returned mean nothing. CalculatorResult replaces the calculator's
 * signs, evaluates and turns the value into text.
 */
#include "tools/VbsArithmetic.h"

#include <cmath>

namespace {

// VBScript itself runs out of stack on very deep expressions; a fixed bound keeps the
// recursion well inside any thread's stack.
constexpr int kMaxDepth = 200;

// Serves one expression: the position and the error are not reset, so Run may be called once per
// object.
class Parser {
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
    }

    VbsValue Run()
    {
        VbsValue result;
        const double value = Sum(0);
        SkipBlanks();
        // Text left over after a complete expression is an error, as in "1 2" or "2)".
        if (m_error == VbsError::None && m_pos != m_text.size())
            m_error = VbsError::Syntax;
        result.Error = m_error;
        if (m_error == VbsError::None)
            result.Value = value;
        return result;
    }

private:
    bool Failed() const { return m_error != VbsError::None; }
    void Fail(VbsError error)
    {
        // The first error stays, so a later one that follows from it can't hide the cause.
        if (!Failed())
            m_error = error;
    }

    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char(' ') || m_text[m_pos] == QLatin1Char('\t')))
            ++m_pos;
    }

    QChar Peek()
    {
        // Moves m_pos past blanks as a side effect. At the end the null QChar matches no operator
        // or bracket, which ends the callers' loops.
        SkipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    // Applied to each result, so an infinity is caught at the operation that made it and doesn't
    // travel on as a value.
    double Checked(double value)
    {
        if (!std::isfinite(value))
            Fail(VbsError::Overflow);
        return value;
    }

    double Sum(int depth)
    {
        double left = Product(depth);
        while (!Failed()) {
            const QChar op = Peek();
            if (op != QLatin1Char('+') && op != QLatin1Char('-'))
                break;
            ++m_pos;
            const double right = Product(depth);
            if (Failed())
                break;
            // Folding into left makes equal operators group from the left: 10-4-3 is 6-3 = 3.
            left = Checked(op == QLatin1Char('+') ? left + right : left - right);
        }
        return left;
    }

    double Product(int depth)
    {
        // Operands are complete signed values, so 2+3*4 reaches Sum as 2 and 12. Here too grouping
        // is from the left: 8/4*2 is 4.
        double left = Unary(depth);
        while (!Failed()) {
            const QChar op = Peek();
            if (op != QLatin1Char('*') && op != QLatin1Char('/'))
                break;
            ++m_pos;
            const double right = Unary(depth);
            if (Failed())
                break;
            if (op == QLatin1Char('*')) {
                left = Checked(left * right);
            } else if (right == 0) {
                // VBScript reports 0/0 as an overflow, anything else over 0 as division by zero.
                Fail(left == 0 ? VbsError::Overflow : VbsError::DivisionByZero);
            } else {
                left = Checked(left / right);
            }
        }
        return left;
    }

    // Signs may repeat ("2*--3"); each one counts towards the depth like a bracket.
    double Unary(int depth)
    {
        int negations = 0;
        int signs = 0;
        for (QChar c = Peek(); c == QLatin1Char('-') || c == QLatin1Char('+'); c = Peek()) {
            if (c == QLatin1Char('-'))
                ++negations;
            ++m_pos;
            // At depth 0, 200 signs pass and the 201st fails, although this loop doesn't recurse.
            if (depth + ++signs > kMaxDepth) {
                Fail(VbsError::TooComplex);
                return 0;
            }
        }
        // The signs are handed on as depth, so signs and brackets mixed together draw on one
        // common limit.
        const double value = Operand(depth + signs);
        // An even number of minus signs cancels out: "--3" is 3, "---3" is -3.
        return negations % 2 ? -value : value;
    }

    double Operand(int depth)
    {
        const QChar c = Peek();
        if (c == QLatin1Char('(')) {
            // Tested before descending, so 200 nested brackets are accepted and the 201st is
            // refused without a further call.
            if (depth + 1 > kMaxDepth) {
                Fail(VbsError::TooComplex);
                return 0;
            }
            ++m_pos;
            const double value = Sum(depth + 1);
            if (Failed())
                return 0;
            if (Peek() != QLatin1Char(')')) {
                Fail(VbsError::Syntax);
                return 0;
            }
            ++m_pos;
            return value;
        }
        return Number();
    }

    static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // Digits with at most one point ("5", "5.", ".5", "1.25") and an optional exponent
    // ("1E5", "2.5e-3", "1E+15").
    double Number()
    {
        // Peek has already skipped the blanks before the number. None are skipped within it, so "1
        // .5" is a syntax error and not 1.5.
        const int start = m_pos;
        int digits = 0;
        while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
            ++m_pos;
            ++digits;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
                ++m_pos;
                ++digits;
            }
        }
        // Catches a lone "." and also a missing operand, as in "2+" or an empty expression, and
        // any character that can't begin a number.
        if (digits == 0) {
            Fail(VbsError::Syntax);
            return 0;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('E') || m_text[m_pos] == QLatin1Char('e'))) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('+') || m_text[m_pos] == QLatin1Char('-')))
                ++m_pos;
            int exponentDigits = 0;
            while (m_pos < m_text.size() && IsDigit(m_text[m_pos])) {
                ++m_pos;
                ++exponentDigits;
            }
            // The "E" is already consumed and isn't given back, so "1E" and "1E+" are errors.
            if (exponentDigits == 0) {
                Fail(VbsError::Syntax);
                return 0;
            }
        }
        // Completes the short forms before conversion: "5." becomes "5" and ".5" becomes "0.5".
        QString literal = m_text.mid(start, m_pos - start);
        if (literal.endsWith(QLatin1Char('.')))
            literal.chop(1);
        else if (literal.startsWith(QLatin1Char('.')))
            literal.prepend(QLatin1Char('0'));
        bool ok = false;
        // The byte array conversion uses the C locale, so "." is the decimal point whatever the
        // user's settings.
        const double value = literal.toLatin1().toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            Fail(VbsError::Overflow);
            return 0;
        }
        return value;
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString& m_text;
    int m_pos = 0;
    VbsError m_error = VbsError::None;
};

} // namespace

VbsValue EvalVbsArithmetic(const QString& expression)
{
    return Parser(expression).Run();
}

QString VbsNumberText(double value)
{
    // Negative zero compares equal to 0, so it loses its sign here.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen digits hide binary rounding: 0.1+0.2 gives "0.3". 1E14 is written out in full, while
    // 1E15 becomes "1E+15".
    QString text = QString::number(value, 'G', 15);
    // Qt writes at least two exponent digits, as VBScript does ("1E+15", "1E-05").
    return text;
}

QString CalculatorResult(const QString& expression)
{
    QString script = expression;
    // The two signs are given by code point, U+00F7 for division and U+00D7 for multiplication:
    // "6÷4×2" is evaluated as 6/4*2 and shows "3".
    script.replace(QChar(0x00F7), QLatin1Char('/'));
    script.replace(QChar(0x00D7), QLatin1Char('*'));
    const VbsValue result = EvalVbsArithmetic(script);
    return result.Ok() ? VbsNumberText(result.Value) : QString();
}
