#include "model/Errors.h"
#include "model/TextTables.h"
#include "support/LanguageScope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <stdexcept>
#include <vector>

namespace {

// The rows that the program reads (as listed by tools/extract_text_tables.py --list).
const std::vector<int> kCaptionRowsRead = {
    0, 3, 8, 18, 20, 24, 25, 43, 44, 45, 46, 47, 48, 49, 58, 59, 60, 74, 79, 85, 165, 167, 168, 169,
    170, 171, 172, 178, 179, 180, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
    196, 197, 198, 204, 205, 206, 207, 208, 209, 210, 211, 212, 221, 248, 251, 252, 253, 264, 265,
    266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284,
    285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 320, 321, 322,
    323, 324, 325, 326, 327, 328, 329, 335, 337, 339, 340, 341, 342, 352, 358, 359,
    // the stop window of scripts
    420, 421,
    // the scan folder
    450, 451,
    // The program's own: tooltips, the empty main window's hint, the message dialog's All button,
    // the file types of the file dialogs.
    470, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 483, 484, 485, 486, 487, 488, 489,
    // the sample exam's texts
    550, 551, 552, 553, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564, 565, 566, 567, 670, 671, 672,
    // the filters' texts
    570, 571, 572, 573, 574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 585, 586, 587, 588};
const std::vector<int> kMessageRowsRead = {
    1, 11, 12, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46, 47, 48, 49, 50, 51, 52, 53,
    54, 55, 59, 62, 63, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 79, 80, 82, 85, 86, 87, 88, 90, 91,
    92, 94, 95, 96, 97, 98, 99, 101, 103, 104, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
    123, 125, 126, 127, 128, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 240,
    // The program's own: the failures of reading and converting, the system's reasons for file
    // failures, and the failures of exports.
    320, 321, 322, 323, 324, 325, 326, 334, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 347, 348,
    349, 350, 351, 352, 353, 354,
    380, 381,
    // a character code of four hexadecimal digits, no number left for a new file
    490, 491};

using TTextReader = QString (*)(int row, int language);

struct TTableCase {
    const char* name;
    TTextReader read;
    int rowCount;
    const std::vector<int>* rowsRead;
};

const TTableCase kTables[] = {
    {"caption", CaptionText, CaptionRowCount, &kCaptionRowsRead},
    {"message", MessageText, MessageRowCount, &kMessageRowsRead},
};

// What a translation must keep from the English text: the placeholders in their order, the
// '|' that splits a text from its hint and the number of '&' accelerator marks.
QString Structure(const QString& text)
{
    static const QRegularExpression marks(QStringLiteral("%[sd]|\\|"));
    QString out;
    for (auto it = marks.globalMatch(text); it.hasNext();)
        out += it.next().captured();
    return out + QString(text.count(u'&'), u'&');
}

} // namespace

TEST(TextTables, EveryRowTheProgramReadsHasAllFourLanguages)
{
    for (const auto& table : kTables)
        for (int row : *table.rowsRead)
            for (int language = 0; language < LanguageCount; ++language)
                EXPECT_FALSE(table.read(row, language).trimmed().isEmpty())
                    << table.name << " row " << row << ", language " << language;
}

TEST(TextTables, TranslationsKeepPlaceholdersHintsAndAccelerators)
{
    int rowsSeen = 0;
    for (const auto& table : kTables)
        for (int row = 0; row < table.rowCount; ++row) {
            const QString english = table.read(row, lgEnglish);
            if (english.isEmpty())
                continue;
            ++rowsSeen;
            for (int language = lgAzerbaijani; language < LanguageCount; ++language)
                EXPECT_EQ(Structure(table.read(row, language)), Structure(english))
                    << table.name << " row " << row << ", language " << language;
        }
    EXPECT_GE(rowsSeen, int(kCaptionRowsRead.size() + kMessageRowsRead.size()));
}

TEST(TextTables, FixedTextsStandExactlyAsGiven)
{
    const struct { TTextReader read; int row; int language; const char16_t* text; } cases[] = {
        {CaptionText, 24, lgEnglish, u"Ok"}, {CaptionText, 24, lgAzerbaijani, u"Oldu"},
        {CaptionText, 24, lgRussian, u"Ок"}, {CaptionText, 24, lgTurkish, u"Tamam"},
        {CaptionText, 44, lgEnglish, u"Yes"}, {CaptionText, 44, lgAzerbaijani, u"Bəli"},
        {CaptionText, 44, lgRussian, u"Да"}, {CaptionText, 44, lgTurkish, u"Evet"},
        {CaptionText, 45, lgEnglish, u"No"}, {CaptionText, 45, lgAzerbaijani, u"Yox"},
        {CaptionText, 45, lgRussian, u"Нет"}, {CaptionText, 45, lgTurkish, u"Hayır"},
        {MessageText, 47, lgEnglish, u"Error in script \"%s\"!"},
        {MessageText, 47, lgAzerbaijani, u"\"%s\" skriptində xəta!"},
        {MessageText, 47, lgRussian, u"Ошибка в скрипте \"%s\"!"},
        {MessageText, 47, lgTurkish, u"\"%s\" kodunda hata!"},
        {CaptionText, 327, lgTurkish, u"Fonksiyonlar"},
        // The usual words: Turkish "Betik" for scripts, Azerbaijani "Qat" for layers, Russian "ОК"
        // in capital Cyrillic letters for the filter builder's button.
        {CaptionText, 48, lgTurkish, u"Betikler"}, {CaptionText, 352, lgTurkish, u"Betik seçin"},
        {MessageText, 74, lgTurkish, u"Bağlantıdaki bileşen bir betik değil!"},
        {CaptionText, 49, lgAzerbaijani, u"Qatlar"}, {CaptionText, 207, lgAzerbaijani, u"Skan edilə bilməyən: %d"},
        {CaptionText, 275, lgRussian, u"ОК"},
        // The system's own wording, odd spellings and characters included.
        {CaptionText, 168, lgEnglish, u"%s  { size: %s, transparency = %s }"},
        {CaptionText, 191, lgEnglish, u"Azerbaijani lower casess"},
        {CaptionText, 251, lgEnglish, u"No data to display"},
        {CaptionText, 278, lgEnglish, u"&Save As…"},
        {CaptionText, 282, lgEnglish, u"Filters (.flt)|.flt"},
        {CaptionText, 285, lgEnglish, u"&Save As…"},
        {CaptionText, 288, lgEnglish, u"Can’’t build filter from source"},
        {CaptionText, 335, lgEnglish, u"Account: \"%s\", Exam: \"%s\", Date: \"%s\""},
        {MessageText, 62, lgEnglish, u"The current identifier will be deleted from all tables! Let `s continue?"},
        {MessageText, 72, lgEnglish, u"The link component is not a TViusalSet!"},
        {MessageText, 77, lgEnglish, u"The link component is not a font style!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.row, c.language), QString::fromUtf16(c.text))
            << "row " << c.row << ", language " << c.language;
}

TEST(TextTables, ReadsFollowTheCurrentLanguageAndCheckTheirBounds)
{
    TLanguageScope turkish(lgTurkish);
    EXPECT_EQ(CaptionText(327), QStringLiteral("Fonksiyonlar"));
    EXPECT_EQ(MessageText(47), MessageText(47, lgTurkish));

    SetLanguageIndex(7);
    SetLanguageIndex(-1);
    EXPECT_EQ(LanguageIndex(), lgTurkish);

    EXPECT_TRUE(CaptionText(1, lgEnglish).isEmpty()); // a row nothing reads may be absent
    for (int row : {-1, CaptionRowCount})
        EXPECT_THROW(CaptionText(row), std::out_of_range) << row;
    for (int row : {-1, MessageRowCount})
        EXPECT_THROW(MessageText(row), std::out_of_range) << row;
    EXPECT_THROW(CaptionText(24, LanguageCount), std::out_of_range);
    EXPECT_THROW(MessageText(47, -1), std::out_of_range);
}

TEST(FormatText, FillsPlaceholdersInOrderWithoutReadingTheArguments)
{
    const struct { const char* pattern; QStringList args; const char* expected; } cases[] = {
        {"Count of fields: %d; File: %s", {"3", "a.zwf"}, "Count of fields: 3; File: a.zwf"},
        {"%s (zwf)", {"Editor"}, "Editor (zwf)"},
        // An argument that looks like a placeholder is text, not a pattern.
        {"Wrong value \"%s\" for %s", {"%s%d", "x"}, "Wrong value \"%s%d\" for x"},
        {"100%% of %d", {"7"}, "100% of 7"},
        {"%s and %s", {"one"}, "one and %s"},
        {"trailing %", {}, "trailing %"},
        {"%x stays", {"unused"}, "%x stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
}

TEST(FormatText, MessageOfAFailedScriptInTurkish)
{
    TLanguageScope turkish(lgTurkish);
    const EQuorimaError error = EQuorimaError::FromMessageRow(47, {QStringLiteral("S")});
    EXPECT_EQ(error.Message(), QStringLiteral("\"S\" kodunda hata!"));
    EXPECT_EQ(error.MessageRow(), 47);
}
