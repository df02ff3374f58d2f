/*
 * Formats a double by a sectioned display format. Sections splits the format at unquoted
 * semicolons, and FormatFloat picks the positive, negative or zero section. Parse reads that
 * section into a prefix, a suffix and digit counts. Digits then rounds the magnitude and pads or
 * trims its digits by those counts. A value written by its own negative section gets no minus sign
 * from here, and a section without '0' or '#' writes only its text.
 */
#include "shell/FormatFloat.h"

#include "model/TextConvert.h"

#include <QStringList>
#include <cmath>

namespace {

// The sections of a format; separators inside quotes do not count.
QStringList Sections(const QString& Format)
{
    // Starts with one empty section, so a format without ';' gives one section and "a;" gives two,
    // the second empty.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : Format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        // Quote characters stay in the section text, so Parse can tell quoted text from
        // placeholders again.
        sections.last() += c;
    }
    return sections;
}

// One section read into text around the number and the digit counts that Digits applies.
struct TNumberFormat {
    QString Prefix;
    QString Suffix;
    int IntegerZeros = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool HasDigits = false;
};

// Quoted text and other literal characters go to the prefix until the first digit placeholder and
// to the suffix after it.
TNumberFormat Parse(const QString& Section)
{
    TNumberFormat format;
    bool inDecimals = false;
    QChar quote;
    for (const QChar c : Section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (format.HasDigits ? format.Suffix : format.Prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            format.HasDigits = true;
            format.Suffix.clear(); // text between digits belongs to no side
            if (inDecimals) {
                ++format.MaxDecimals;
                if (c == u'0')
                    format.MinDecimals = format.MaxDecimals;
            } else if (c == u'0') {
                ++format.IntegerZeros;
            }
        } else if (c == u'.' && !inDecimals) {
            // A second '.' fails this test and is kept as literal text.
            inDecimals = true;
        } else if (c == u',') {
            // thousands separators: the program's number format has none
        } else {
            (format.HasDigits ? format.Suffix : format.Prefix) += c;
        }
    }
    return format;
}

// Example for "0.0#": IntegerZeros 1, MinDecimals 1, MaxDecimals 2; 2.5 becomes "2.50", is trimmed
// to "2.5", and 3.14159 becomes "3.14".
QString Digits(const TNumberFormat& Format, double Magnitude)
{
    // Halves go away from zero, as display formats round.
    const double scale = std::pow(10.0, Format.MaxDecimals);
    QString text = QString::number(std::round(Magnitude * scale) / scale, 'f', Format.MaxDecimals);
    QString integer = text.section(u'.', 0, 0);
    QString decimals = text.section(u'.', 1);
    // Trailing zeros are trimmed only down to the count of '0' decimal placeholders.
    while (decimals.size() > Format.MinDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    // With "#.##", 0.5 gives "0.50", then ".5", because the lone integer zero is dropped when no
    // '0' asks for it.
    if (integer == u"0" && Format.IntegerZeros == 0)
        integer.clear();
    integer = integer.rightJustified(Format.IntegerZeros, u'0');
    return decimals.isEmpty() ? integer : integer + u'.' + decimals;
}

} // namespace

QString FormatFloat(const QString& Format, double Value)
{
    if (Format.isEmpty())
        return FloatToText(Value);
    const QStringList sections = Sections(Format);
    QString section = sections[0];
    bool sign = Value < 0;
    // The negative and zero sections are used only when present and non-empty; the negative
    // section writes the magnitude unsigned, so its own text shows the sign.
    if (Value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (Value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const TNumberFormat format = Parse(section);
    // A zero section of "\"none\"" has no digits, so it writes just none.
    if (!format.HasDigits)
        return format.Prefix;
    return format.Prefix + (sign ? QStringLiteral("-") : QString()) + Digits(format, std::fabs(Value)) + format.Suffix;
}
