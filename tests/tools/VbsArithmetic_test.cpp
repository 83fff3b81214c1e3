/*
 * Checks an arithmetic evaluator that has to give VBScript's results and number format.
 * CalculatorResult returns the text to show, empty on an error, while EvalVbsArithmetic returns
 * the raw value and the kind of error. A table and a few error cases pin down single rules. The
 * fuzz test then feeds in random text, random expression trees from Generate, whose value is
 * computed alongside the text, and mutations of those trees.
 */
#include "tools/VbsArithmetic.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <random>

namespace {

TEST(CalculatorResult, VbscriptResults)
{
    // Results carry at most 15 significant digits, which is why 0.1+0.2 shows 0.3. Whole numbers
    // stay plain up to 15 digits and change to exponent form at 1E+15; on the small side 0.0001 is
    // still plain and 1E-05 is not. The exponent has at least two digits, and a negative zero
    // loses its sign.
    const struct {
        const char* expression;
        const char* result; // empty: an error
    } cases[] = {
        { "1+2*3", "7" },
        { "(1+2)*3", "9" },
        { "7/2", "3.5" },
        { "7÷2", "3.5" },
        { "(1+2)×3", "9" },
        { "10-4-3", "3" },
        { "24/4/3", "2" },
        { "2*-3", "-6" },
        { "2--3", "5" },
        { "2+-+-3", "5" },
        { "-(2+3)*2", "-10" },
        { "+5", "5" },
        { "((((1+1))))*((2))", "4" },
        { "1/3", "0.333333333333333" },
        { "2/3", "0.666666666666667" },
        { "0.1+0.2", "0.3" },
        { "1/0", "" },
        { "0/0", "" },
        { "5/(3-3)", "" },
        { "999999999999999+1", "1E+15" },
        { "1E+15", "1E+15" },
        { "1E15*10", "1E+16" },
        { "123456789012345678", "1.23456789012346E+17" },
        { "123456789012345", "123456789012345" },
        { "1234567890.12345678", "1234567890.12346" },
        { "1/100000", "1E-05" },
        { "1/10000", "0.0001" },
        { "-1/3000000", "-3.33333333333333E-07" },
        { "1E308*10", "" },
        { "1E309", "" },
        { "-0", "0" },
        { "0*-1", "0" },
        { "32767+1", "32768" },
        { "2147483647+1", "2147483648" },
        { "5.", "5" },
        { ".5+.5", "1" },
        { "0.", "0" },
        { " 1 + 2 ", "3" },
        { "0(", "" },
        { "1()(", "" },
        { "(1+2", "" },
        { "1+2)", "" },
        { "()", "" },
        { "1..2", "" },
        { "1.2.3", "" },
        { ".", "" },
        { "+", "" },
        { "1+", "" },
        { "2(3)", "" },
        { "1**2", "" },
        { "1//2", "" },
        { "", "" },
        { "1E", "" },
        { "1E+", "" },
        { "2^3", "" },
        { "7\\2", "" },
        { "7 mod 2", "" },
        { "MsgBox(1)", "" },
        { "1:2", "" },
        { "1,5", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculatorResult(QString::fromUtf8(c.expression)), QString::fromUtf8(c.result)) << c.expression;
}

TEST(CalculatorResult, ErrorKinds)
{
    EXPECT_EQ(EvalVbsArithmetic("1/0").Error, VbsError::DivisionByZero);
    // Zero divided by zero counts as an overflow, unlike any other number divided by zero. The
    // product in the next check is 1E600, far beyond the largest double of about 1.8E308.
    EXPECT_EQ(EvalVbsArithmetic("0/0").Error, VbsError::Overflow);
    EXPECT_EQ(EvalVbsArithmetic("1E300*1E300").Error, VbsError::Overflow);
    EXPECT_EQ(EvalVbsArithmetic("1+*2").Error, VbsError::Syntax);
    // The limit on nesting lies somewhere between 150 pairs of brackets, which must still work,
    // and 5000, which must be refused with an error of its own.
    EXPECT_EQ(EvalVbsArithmetic(QString(5000, '(') + "1" + QString(5000, ')')).Error, VbsError::TooComplex);
    EXPECT_EQ(EvalVbsArithmetic(QString(150, '(') + "1" + QString(150, ')')).Value, 1);
}

// Random expression trees with their value computed alongside, in the same order of
// operations, so the evaluator must agree to the last bit.
struct Generated {
    QString text;
    double value = 0;
    // False once a division by zero or a result that is not finite occurs anywhere in the tree. A
    // parent takes it over from its parts, since one failing part fails the whole expression.
    bool valid = true;
};

// Returns a plain number at depth 0 and in three of ten draws above it. Otherwise two of ten draws
// wrap one subtree in brackets, half of those with a minus in front, and the rest join two
// subtrees. Each recursion lowers the depth by one, so it ends.
Generated Generate(std::mt19937& rng, int depth)
{
    std::uniform_int_distribution<int> pick(0, 9);
    Generated g;
    if (depth <= 0 || pick(rng) < 3) {
        const int n = std::uniform_int_distribution<int>(0, 99999)(rng);
        const int scale = std::uniform_int_distribution<int>(0, 3)(rng);
        g.text = QString::number(n);
        g.value = n;
        if (scale > 0) {
            // Padding to one digit more than the scale leaves a digit before the point: n = 7 with
            // scale 2 becomes "007" and then "0.07".
            const QString digits = QString::number(n).rightJustified(scale + 1, '0');
            g.text = digits.left(digits.size() - scale) + "." + digits.right(scale);
            // Reading the value from the text gives the double nearest to the decimal as written,
            // which is what the evaluator has to arrive at.
            g.value = g.text.toDouble();
        }
        return g;
    }
    const int kind = pick(rng);
    if (kind < 2) {
        Generated inner = Generate(rng, depth - 1);
        g.text = "(" + inner.text + ")";
        g.value = inner.value;
        g.valid = inner.valid;
        if (kind == 1) {
            g.text = "-" + g.text;
            g.value = -g.value;
        }
        return g;
    }
    // Two separate statements fix the order of the random draws; as operands of one expression
    // they could be drawn in either order.
    Generated a = Generate(rng, depth - 1);
    Generated b = Generate(rng, depth - 1);
    static const char ops[] = { '+', '-', '*', '/' };
    const char op = ops[std::uniform_int_distribution<int>(0, 3)(rng)];
    // Both sides bracketed, so precedence cannot change the order of operations.
    g.text = "(" + a.text + ")" + QString(QChar::fromLatin1(op)) + "(" + b.text + ")";
    g.valid = a.valid && b.valid;
    switch (op) {
    case '+': g.value = a.value + b.value; break;
    case '-': g.value = a.value - b.value; break;
    case '*': g.value = a.value * b.value; break;
    default:
        g.valid = g.valid && b.value != 0;
        // On a zero divisor the 0 is only a filler: valid is already false, so the value is not
        // compared.
        g.value = b.value != 0 ? a.value / b.value : 0;
        break;
    }
    // An infinite result or NaN makes the tree invalid, matching the evaluator's overflow error.
    g.valid = g.valid && std::isfinite(g.value);
    return g;
}

TEST(CalculatorResult, FuzzedExpressions)
{
    // Every character the keys can make, the operators they stand for, and a few others.
    const QString alphabet = QString::fromUtf8("0123456789.+-×÷()*/ E");
    // The fixed seed repeats the same expressions on each run, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    QElapsedTimer timer;
    timer.start();
    long long runs = 0;
    long long agreed = 0;
    // The assertion inside returns only from this lambda; after a failure the loops go on with the
    // next expression.
    auto run = [&](const QString& text) {
        ++runs;
        const QString shown = CalculatorResult(text);
        // Anything shown is a number VBScript could print.
        if (!shown.isEmpty()) {
            bool ok = false;
            shown.toDouble(&ok);
            ASSERT_TRUE(ok) << text.left(200).toStdString() << " -> " << shown.toStdString();
        }
    };
    // Errors are reported through the returned value, so an exception that gets out of these loops
    // is itself a failure.
    try {
        for (int i = 0; i < 150000; ++i) {
            const int length = std::uniform_int_distribution<int>(0, 40)(rng);
            QString text;
            // Each pick is a whole character: × and ÷ take two bytes in UTF-8 but a single QChar.
            for (int k = 0; k < length; ++k)
                text += alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(rng)];
            run(text);
        }
        for (int i = 0; i < 100000; ++i) {
            const Generated g = Generate(rng, std::uniform_int_distribution<int>(1, 6)(rng));
            const VbsValue value = EvalVbsArithmetic(g.text);
            ++runs;
            ASSERT_EQ(value.Ok(), g.valid) << g.text.toStdString();
            if (g.valid) {
                // Compared without tolerance; only 0 and -0 count as equal although their bits
                // differ.
                ASSERT_EQ(value.Value, g.value) << g.text.toStdString();
                ++agreed;
            }
            // Mutations of a valid expression: a character replaced, inserted or removed.
            QString mutated = g.text;
            // A removal can empty the text, and an empty text would give the draw below the
            // invalid range 0 to -1.
            for (int m = std::uniform_int_distribution<int>(1, 3)(rng); m > 0 && !mutated.isEmpty(); --m) {
                const int at = std::uniform_int_distribution<int>(0, mutated.size() - 1)(rng);
                const QChar c = alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(rng)];
                switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
                case 0: mutated[at] = c; break;
                case 1: mutated.insert(at, c); break;
                default: mutated.remove(at, 1); break;
                }
            }
            run(mutated);
        }
        // Long and deep inputs.
        for (int i = 0; i < 50; ++i) {
            QString text;
            while (text.size() < 10000)
                text += alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(rng)];
            run(text);
        }
        // Grows by two characters at a time to 10001, which makes 5001 ones and the result 5001. A
        // long chain on one level must not run into the nesting limit.
        QString sum = "1";
        while (sum.size() < 10000)
            sum += "+1";
        EXPECT_EQ(CalculatorResult(sum), QString::number(sum.count(QLatin1Char('1'))));
        ++runs;
        for (const QString& deep : { QString(10000, '('), QString(10000, ')'), QString(10000, '-') + "1",
                 QString(5000, '(') + "1" + QString(5000, ')'), QString(10000, '.'), QString(10000, '9'),
                 "1" + QString(10000, '0'), "0." + QString(10000, '0') + "1", QString("(1+").repeated(3000) }) {
            // Only the check in run applies here: each input must return without an exception, and
            // whatever is shown must be a number.
            run(deep);
        }
    } catch (...) {
        FAIL() << "an exception escaped the evaluator";
    }
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("[ fuzz     ] %lld expressions (%lld checked against their known value) in %.2f s\n", runs, agreed, seconds);
    // Demands that more than half of the 100000 trees were valid, so the exact comparison cannot
    // pass by having compared next to nothing.
    EXPECT_GT(agreed, 50000);
}

} // namespace
