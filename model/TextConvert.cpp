#include "model/TextConvert.h"

#include "model/Errors.h"

#include <QRegularExpression>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text as ASCII bytes, or false when it holds anything beyond ASCII (never part of a number).
bool ToAscii(const QString& Text, std::string& Ascii)
{
    Ascii.clear();
    for (const QChar c : Text) {
        if (c.unicode() > 0x7F)
            return false;
        Ascii.push_back(char(c.unicode()));
    }
    return true;
}

// Optional sign, then one or more decimal digits.
bool IsDecimalInteger(const QString& Text)
{
    const qsizetype start = !Text.isEmpty() && (Text[0] == u'+' || Text[0] == u'-') ? 1 : 0;
    if (Text.size() == start)
        return false;
    for (qsizetype i = start; i < Text.size(); ++i)
        if (!IsDigit(Text[i]))
            return false;
    return true;
}

template <typename T>
T ParseInteger(const QString& Text)
{
    std::string ascii;
    if (!IsDecimalInteger(Text) || !ToAscii(Text, ascii))
        throw EConvertError::NotAnInteger(Text);
    // from_chars takes no plus sign.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const char* last = ascii.data() + ascii.size();
    T value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last)
        throw EConvertError::NotAnInteger(Text);
    return value;
}

} // namespace

QString TrimText(const QString& Text)
{
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text[first].unicode() <= 0x20)
        ++first;
    while (last > first && Text[last - 1].unicode() <= 0x20)
        --last;
    return Text.mid(first, last - first);
}

int32_t TextToInt(const QString& Text)
{
    return ParseInteger<int32_t>(Text);
}

int64_t TextToInt64(const QString& Text)
{
    return ParseInteger<int64_t>(Text);
}

double TextToFloat(const QString& Text)
{
    static const QRegularExpression kNumber(
        QStringLiteral(R"(\A[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\z)"));
    static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::string ascii;
    if (!ToAscii(Text, ascii) || !kNumber.match(Text).hasMatch())
        throw EConvertError::NotAFloat(Text);
    errno = 0;
    const double value = strtod_l(ascii.c_str(), nullptr, kCLocale);
    // An underflow gives zero or a tiny value, which is kept; an overflow is no number.
    if (errno == ERANGE && std::isinf(value))
        throw EConvertError::NotAFloat(Text);
    return value;
}

QString LinesToText(const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList TextToLines(const QString& Text)
{
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Text.split(kLineBreak);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
