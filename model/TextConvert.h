#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Conversions between text and numbers as stored texts and scripts write them. They never follow
// the user's locale: "." is the decimal separator, there is no grouping, and "nan", "inf" or
// hexadecimal forms are not numbers.

// Removes every character up to U+0020 (blanks and control characters) at both ends.
QString TrimText(const QString& Text);

// A decimal integer with an optional sign; anything else, or a value outside the type, raises
// EConvertError.
int32_t TextToInt(const QString& Text);
int64_t TextToInt64(const QString& Text);
// A decimal number with optional sign, fraction and exponent; anything else, or a value too large
// for a double, raises EConvertError.
double TextToFloat(const QString& Text);
// The general text of a stored float: up to 15 significant digits, fixed notation unless the
// value needs more than 15 digits before the point or lies below 0.00001, then scientific
// ("1.5E-7", "1E20": no plus sign, no padded exponent). Non-finite values give "NAN", "INF" and
// "-INF".
QString FloatToText(double Value);
// A number (any value but zero is true) or "True" / "False" in any letter case; anything else
// raises EConvertError.
bool TextToBool(const QString& Text);

// The lines of a text: any line break splits, and a break at the end makes no empty last line
// (SplitLines, as a list).
QStringList TextToLines(const QString& Text);
