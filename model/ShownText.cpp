#include "model/ShownText.h"

#include "model/TextTables.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// "… (the rest is not shown)"
constexpr int kMoreFollows = 673;

// The last place at or before At where Text may be cut without splitting a letter. Letters are
// short: the search looks a few characters around At only, whatever the text's length.
qsizetype LetterBoundary(QStringView Text, qsizetype At)
{
    constexpr qsizetype kReach = 32;
    const qsizetype from = std::max<qsizetype>(0, At - kReach);
    const QStringView around = Text.sliced(from, std::min(Text.size(), At + kReach) - from);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, around);
    letters.setPosition(At - from);
    if (letters.isAtBoundary())
        return At;
    if (const qsizetype before = letters.toPreviousBoundary(); before > 0)
        return from + before;
    // A letter longer than the reach: at least its surrogate pair stays whole.
    return Text[At - 1].isHighSurrogate() && Text[At].isLowSurrogate() ? At - 1 : At;
}

// The beginning of Text within the bounds, cut between two letters.
QStringView Beginning(QStringView Text, qsizetype Characters, qsizetype Lines)
{
    qsizetype end = std::min(Text.size(), Characters);
    const QStringView head = Text.first(end);
    qsizetype line = 1;
    for (qsizetype p = head.indexOf(u'\n'); p >= 0; p = head.indexOf(u'\n', p + 1))
        if (++line > Lines) {
            end = p;
            break;
        }
    return end == Text.size() ? Text : Text.first(LetterBoundary(Text, end));
}

QString Bounded(QStringView Text, qsizetype Characters, qsizetype Lines)
{
    const QStringView shown = Beginning(Text, Characters, Lines);
    return shown.size() == Text.size() ? Text.toString() : shown.toString() + MoreFollowsMark();
}

// Letters that are drawn as nothing: the fillers of Hangul and the blank Braille pattern.
bool IsBlankLetter(char32_t Code)
{
    return Code == 0x115F || Code == 0x1160 || Code == 0x3164 || Code == 0xFFA0 || Code == 0x2800;
}

bool ShowsAsEscape(char32_t Code)
{
    if (Code == u'\\' || IsBlankLetter(Code))
        return true;
    switch (QChar::category(Code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    case QChar::Separator_Space: return Code != u' ';
    default: return false;
    }
}

} // namespace

QString VisibleCharacters(QStringView Text)
{
    QString shown;
    shown.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const bool pair = Text[i].isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(Text[i], Text[i + 1]) : Text[i].unicode();
        if (ShowsAsEscape(code))
            shown += QStringLiteral("\\u{") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0') + u'}';
        else
            shown += Text.sliced(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return shown;
}

QString ShownText(QStringView Text)
{
    return Bounded(Text, kShownCharacters, kShownLines);
}

QString ShownCaption(QStringView Text)
{
    return Bounded(Text, kShownCaptionCharacters, kShownCaptionLines);
}

QStringView ShownBeginning(QStringView Text)
{
    return Beginning(Text, kShownCharacters, kShownLines);
}

QString MoreFollowsMark()
{
    return CaptionText(kMoreFollows);
}
