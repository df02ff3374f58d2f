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

// A list of lines as one text, each line followed by CR LF, and back: any line break splits,
// and a break at the end makes no empty last line.
QString LinesToText(const QStringList& Lines);
QStringList TextToLines(const QString& Text);
