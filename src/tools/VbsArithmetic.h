#pragma once

#include <QString>

// VBScript arithmetic without a script engine: numbers, "+", "-", "*", "/", unary minus and
// plus, parentheses and blanks, with VBScript's precedence (unary signs before "*" and "/",
// those before "+" and "-") and its errors. Nothing else is accepted and nothing is ever
// executed. Never throws; any input, however long or deeply nested, ends in a value or an
// error in time linear in its length.

enum class VbsError { None, Syntax, DivisionByZero, Overflow, TooComplex };

struct VbsValue {
    VbsError Error = VbsError::None;
    double Value = 0;
    bool Ok() const { return Error == VbsError::None; }
};

VbsValue EvalVbsArithmetic(const QString& expression);

// A number as VBScript turns it into text: at most 15 significant digits, "E+nn"/"E-nn" when
// the exponent is 15 or more or below -4, no trailing zeros, "-0" as "0".
QString VbsNumberText(double value);

// What the calculator shows for an expression built with its keys: "÷" and "×" stand for "/"
// and "*"; empty for any error.
QString CalculatorResult(const QString& expression);
