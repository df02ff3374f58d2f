#include "model/CharSet.h"

#include "model/ValueStream.h"

#include <QStringView>

const std::array<TCharSetPreset, 12> kCharSetPresets{{
    {cstDigits, u"0123456789"},
    {cstDigitsDot, u"0123456789."},
    {cstDigitsComma, u"0123456789,"},
    {cstDigitsDotComma, u"0123456789.,"},
    {cstEnglishLowerCase, u"abcdefghijklmnopqrstuvwxyz"},
    {cstEnglishUpperCase, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {cstAzerbaijanLowerCase, u"abcçdeəfgğhxıijkqlmnoöprsştuüvyz"},
    {cstAzerbaijanUpperCase, u"ABCÇDEƏFGĞHXIİJKQLMNOÖPRSŞTUÜVYZ"},
    {cstRussianLowerCase, u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
    {cstRussianUpperCase, u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
    {cstTurkishLowerCase, u"abcçdefgğhıijklmnoöprsştuüvyz"},
    {cstTurkishUpperCase, u"ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ"},
}};

QString CharSetPresetChars(int CharSetType)
{
    for (const TCharSetPreset& preset : kCharSetPresets)
        if (preset.Type == CharSetType)
            return QString::fromUtf16(preset.Chars);
    return {};
}

namespace {

QString WithoutLineBreaks(QString Label)
{
    Label.replace(u'\r', u' ');
    Label.replace(u'\n', u' ');
    return Label;
}

} // namespace

void TCharSet::SetChars(const QStringList& Value)
{
    fChars.clear();
    for (const QString& label : Value)
        fChars.append(WithoutLineBreaks(label));
}

bool TCharSet::IsFilled(int Index) const
{
    return Index >= 0 && Index < fFilledCells.size() && fFilledCells[Index] == u'1';
}

void TCharSet::AddStringsAsChars(const QString& s)
{
    // By code point, so that a character outside the basic plane stays one label.
    qsizetype added = 0;
    for (qsizetype i = 0; i < s.size(); ++added) {
        const qsizetype length = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        fChars.append(WithoutLineBreaks(s.mid(i, length)));
        i += length;
    }
    fFilledCells.append(QString(added, u'0'));
}

QString TCharSet::CharsText() const
{
    QString text;
    for (const QString& label : fChars)
        text += label + QStringLiteral("\r\n");
    return text;
}

void TCharSet::SetCharsText(const QString& Text)
{
    // Set after set of a sheet carries the same labels: they share the list made for the last.
    thread_local QString lastText;
    thread_local QStringList lastChars;
    if (Text == lastText && !Text.isEmpty()) {
        fChars = lastChars;
        return;
    }
    SplitCharsText(Text);
    lastText = Text;
    lastChars = fChars;
}

void TCharSet::SplitCharsText(const QString& Text)
{
    fChars.clear();
    qsizetype start = 0;
    while (start < Text.size()) {
        qsizetype end = start;
        while (end < Text.size() && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        fChars.append(Text.mid(start, end - start));
        if (end < Text.size() && Text[end] == u'\r' && end + 1 < Text.size() && Text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

void TCharSet::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteString(CharsText());
    Writer.WriteString(fFilledCells);
    Writer.WriteListEnd();
}

void TCharSet::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    SetCharsText(Reader.ReadSharedString());
    fFilledCells = Reader.ReadSharedString();
    Reader.ReadListEnd();
}
