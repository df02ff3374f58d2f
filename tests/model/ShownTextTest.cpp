#include "model/ShownText.h"
#include "model/TextTables.h"
#include "support/LanguageScope.h"

#include <gtest/gtest.h>

namespace {

// What a window shows of a text: within the bounds the text itself, beyond them its beginning to
// the last place before the bound where two letters meet, and the mark.
TEST(ShownText, LongTextsAreCutBetweenLettersWithTheMark)
{
    TLanguageScope turkish(lgTurkish);
    const QString mark = MoreFollowsMark();
    EXPECT_EQ(mark, QStringLiteral("… (gerisi gösterilmiyor)"));
    const QString pair = QStringLiteral("\U0001D538");  // one letter, two UTF-16 characters
    const QString dotted = QStringLiteral("ı\u0307");   // a letter and its combining mark
    const qsizetype n = kShownCharacters;
    const struct {
        const char* Name;
        QString Text;
        qsizetype Kept; // characters kept; -1: the text whole, without the mark
    } cases[] = {
        {"short", QStringLiteral("Işığ İnci əla"), -1},
        {"at the bound", QString(n, u'ə'), -1},
        {"one past the bound", QString(n + 1, u'ə'), n},
        {"a pair across the bound", QString(n - 1, u'a') + pair + QStringLiteral("b"), n - 1},
        {"a pair ending at the bound", QString(n - 2, u'a') + pair + QStringLiteral("b"), n},
        {"a mark across the bound", QString(n - 1, u'a') + dotted + QStringLiteral("b"), n - 1},
        {"CR LF across the bound", QString(n - 1, u'a') + QStringLiteral("\r\nb"), n - 1},
        {"lines at the bound", QStringLiteral("ə\n").repeated(kShownLines - 1) + QStringLiteral("ə"), -1},
        {"a line past the bound", QStringLiteral("ə\n").repeated(kShownLines) + QStringLiteral("ə"), 2 * kShownLines - 1},
        {"empty lines", QString(kShownLines + 5, u'\n'), kShownLines - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString shown = ShownText(c.Text);
        if (c.Kept < 0) {
            EXPECT_EQ(shown, c.Text);
            EXPECT_EQ(ShownBeginning(c.Text), c.Text);
        } else {
            EXPECT_EQ(shown, c.Text.first(c.Kept) + mark);
            EXPECT_EQ(ShownBeginning(c.Text), c.Text.first(c.Kept));
        }
    }
}

TEST(ShownText, CaptionsKeepTenLinesOfAThousandCharacters)
{
    TLanguageScope russian(lgRussian);
    const QString mark = MoreFollowsMark();
    EXPECT_EQ(ShownCaption(QString(kShownCaptionCharacters, u'ж')), QString(kShownCaptionCharacters, u'ж'));
    EXPECT_EQ(ShownCaption(QString(kShownCaptionCharacters + 1, u'ж')), QString(kShownCaptionCharacters, u'ж') + mark);
    const QString lines = QStringLiteral("Ə\n").repeated(kShownCaptionLines);
    EXPECT_EQ(ShownCaption(lines), lines.first(2 * kShownCaptionLines - 1) + mark);
    // The bounds of captions hold within the beginning that a window reads of a long text.
    const QString beginning = QString(kShownCharacters + 1, u'ж');
    EXPECT_EQ(ShownCaption(beginning), QString(kShownCaptionCharacters, u'ж') + mark);
}

} // namespace

// Letters of every language stay as they are, also those written with combining marks and beyond
// the first plane; what shows nothing or turns the text around becomes an escape that shows its
// code, and a backslash one too, so that a name cannot pass an escape of its own off as one.
TEST(ShownText, NamesShowEveryCharacterThatHidesAsAnEscape)
{
    const struct {
        const char* Name;
        QString Text;
        QString Shown;
    } cases[] = {
        {"letters", QString::fromUtf8("Gülşən Жёлтый İıŞğ 名前 e\u0301 😀.txt"), QString::fromUtf8("Gülşən Жёлтый İıŞğ 名前 e\u0301 😀.txt")},
        {"direction", QString::fromUtf8("a\u202Eb\u200Ec\u2067d"), QStringLiteral("a\\u{202E}b\\u{200E}c\\u{2067}d")},
        {"controls", QStringLiteral("a\tb\rc\x7F") + QChar(0x85), QStringLiteral("a\\u{0009}b\\u{000D}c\\u{007F}\\u{0085}")},
        {"blanks", QString::fromUtf8("a\u00A0b\u3164c\u2800d\u2028e"), QStringLiteral("a\\u{00A0}b\\u{3164}c\\u{2800}d\\u{2028}e")},
        {"invisible", QString::fromUtf8("a\u200Db\uFEFFc\u00ADd"), QStringLiteral("a\\u{200D}b\\u{FEFF}c\\u{00AD}d")},
        {"beyond the first plane", QString::fromUtf8("a\U000E0041b\U000F0000c"), QStringLiteral("a\\u{E0041}b\\u{F0000}c")},
        {"lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a\\u{D800}b")},
        {"backslash", QStringLiteral("a\\u{202E}b"), QStringLiteral("a\\u{005C}u{202E}b")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(VisibleCharacters(item.Text), item.Shown);
    }
}
