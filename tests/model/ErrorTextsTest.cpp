/*
 * Checks that failed conversions, file reads and writes, and zlib decompression raise an
 * EQuorimaError whose message is in the language set by TLanguageScope, not in a library's
 * English. Raised runs a call and captures the message and table row it raises. Each case then
 * compares that message either with a literal translation or with MessageText(row) filled in by
 * FormatText. The last test goes through TQuorima::LoadFromFile to show that a file that is no
 * project reaches the user as row 202 in Russian.
 */
#include "model/AtomicFile.h"
#include "model/ColorConverter.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/TextConvert.h"
#include "model/ZlibFrame.h"
#include "support/LanguageScope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

// What the user reads when a file, a number in a text or a compressed stream is wrong: the
// message of the language of the run, never the English of a library.

namespace {

// The message a failing call raises (empty when it raises nothing) and its message-table row.
struct TRaised {
    QString Message;
    int Row = -1;
};

// Only EQuorimaError is caught, so any other exception escapes and fails the test. A call that
// returns normally yields the default TRaised (empty message, row -1), so a case that wrongly
// succeeds fails its comparison.
TRaised Raised(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const EQuorimaError& error) {
        return {error.Message(), error.MessageRow()};
    }
    return {};
}

// Builds a valid zlib stream, from which the damaged and truncated cases are derived.
QByteArray Compressed(const QByteArray& Bytes)
{
    return DeflateZlib(Bytes);
}

} // namespace

TEST(ErrorTexts, ConversionsSayWhatIsWrongInTheLanguageOfTheRun)
{
    const struct {
        int Language;
        std::function<void()> Call;
        const char16_t* Message;
    } cases[] = {
        {lgEnglish, [] { TextToInt(QString()); }, u"'' is not a valid integer value"},
        {lgRussian, [] { TextToInt(QString()); }, u"'' не является допустимым целым числом"},
        {lgTurkish, [] { TextToFloat(QStringLiteral("1,5")); }, u"'1,5' geçerli bir ondalıklı sayı değeri değil"},
        {lgAzerbaijani, [] { TextToBool(QStringLiteral("bəli")); }, u"'bəli' düzgün məntiqi qiymət deyil"},
        {lgRussian, [] { TNV_LLP_ColorConverter::StringToARGB(QStringLiteral("1.2.3.999")); },
         u"'1.2.3.999' не является допустимым значением цвета"},
    };
    for (const auto& c : cases) {
        // The scope lives for one iteration only, so each case runs under its own language
        // whatever the case before it set.
        TLanguageScope language(c.Language);
        // The whole sentence is compared, including the quotes around the input, so an empty text
        // shows as ''.
        EXPECT_EQ(Raised(c.Call).Message, QString::fromUtf16(c.Message)) << c.Language;
    }
}

TEST(ErrorTexts, FilesThatCannotBeReadOrWrittenNameTheFileAndTheReason)
{
    QTemporaryDir folder;
    // A real, empty file: the path under it (underAFile) has a file where a folder should be,
    // which produces the "not a directory" reason. The non-ASCII names check that the path reaches
    // the message intact.
    const QString plain = folder.filePath(QStringLiteral("Şagirdlər.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = folder.filePath(QStringLiteral("Экзамен.zentavio"));
    const QString inMissingFolder = folder.filePath(QStringLiteral("yok/Sınav.zentavio"));
    const QString underAFile = plain + QStringLiteral("/nəticə.zwf");
    const struct {
        int Language;
        std::function<void()> Call;
        int Row;
        QString File;
        const char16_t* Reason;
    } cases[] = {
        {lgTurkish, [&] { ReadWholeFile(missing); }, 201, missing, u"Böyle bir dosya ya da dizin yok"},
        {lgRussian, [&] { SaveFileAtomically(inMissingFolder, QByteArray("x")); }, 200, inMissingFolder,
         u"Нет такого файла или каталога"},
        {lgAzerbaijani, [&] { SaveFileAtomically(underAFile, QByteArray("x")); }, 200, underAFile, u"Qovluq deyil"},
        {lgAzerbaijani, [&] { ReadWholeFile(folder.path()); }, 201, folder.path(), u"Bu qovluqdur"},
    };
    for (const auto& c : cases) {
        TLanguageScope language(c.Language);
        const TRaised raised = Raised(c.Call);
        // In these cases saving raises row 200 and reading raises row 201. The raised message is
        // streamed so that a wrong row can be diagnosed.
        EXPECT_EQ(raised.Row, c.Row) << raised.Message.toStdString();
        // The expected text fills the row's template with the path in native separators and the
        // localized system reason.
        EXPECT_EQ(raised.Message,
                  FormatText(MessageText(c.Row), {QDir::toNativeSeparators(c.File), QString::fromUtf16(c.Reason)}));
    }
}

TEST(ErrorTexts, AReasonTheTablesDoNotKnowIsShownAsTheSystemGaveIt)
{
    TLanguageScope turkish(lgTurkish);
    // A reason that has no translation passes through unchanged, an empty reason becomes the
    // localized "unknown error", and a known one is translated.
    EXPECT_EQ(SystemErrorText(QStringLiteral("Stale file handle")), QStringLiteral("Stale file handle"));
    EXPECT_EQ(SystemErrorText(QString()), QStringLiteral("Bilinmeyen hata"));
    EXPECT_EQ(SystemErrorText(QStringLiteral("No space left on device")), QStringLiteral("Aygıtta boş yer kalmadı"));
}

TEST(ErrorTexts, CompressedDataThatCannotBeReadSaysWhy)
{
    // 200 repeats make the stream long enough that cutting it in half ends it mid-data rather than
    // in the header.
    const QByteArray data = QByteArray("Nəticələr; Результаты; Sonuçlar. ").repeated(200);
    const QByteArray stream = Compressed(data);
    QByteArray damaged = stream;
    // Overwrites 30 bytes, 10 to 39, past the start of the stream, so the damage lies in the
    // compressed data.
    for (qsizetype i = 10; i < 40; ++i)
        damaged[i] = char(0xFF);
    const struct {
        QByteArray Bytes;
        int Row;
    } cases[] = {
        {QByteArray("PK\x03\x04 this is no project"), 202}, // "incorrect header check" in zlib's words
        {stream.left(stream.size() / 2), 202},
        {damaged, 202},
    };
    // Every language index from 0 to LanguageCount - 1 is checked, each against that language's
    // own text for row 202.
    for (int language = 0; language < LanguageCount; ++language) {
        TLanguageScope scope(language);
        for (const auto& c : cases) {
            const TRaised raised = Raised([&] { InflateZlib(c.Bytes); });
            EXPECT_EQ(raised.Row, c.Row) << raised.Message.toStdString();
            EXPECT_EQ(raised.Message, MessageText(c.Row, language));
        }
        // A size limit one byte short of the real length raises row 203 instead of 202.
        EXPECT_EQ(Raised([&] { InflateZlib(stream, data.size() - 1); }).Row, 203);
        // The undamaged stream still inflates to the original bytes in every language.
        EXPECT_EQ(InflateZlib(stream), data);
    }
}

TEST(ErrorTexts, OpeningAFileThatIsNoProjectTellsTheUserInTheirLanguage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Imtahan.zentavio"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html>not a project</html>");
    file.close();
    TLanguageScope russian(lgRussian);
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    // The file holds HTML, so loading it must fail with the same "cannot be read" row as damaged
    // compressed data.
    const TRaised raised = Raised([&] { quorima.LoadFromFile(path); });
    EXPECT_EQ(raised.Message, MessageText(202, lgRussian));
}
