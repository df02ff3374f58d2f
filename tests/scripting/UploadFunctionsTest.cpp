/*
 * Tests the script functions that build an exam buffer, hand it to the upload window and reach the
 * web transport. Each test runs Lua text through the fixture. The fixture holds a TUploadWindows
 * whose ExecuteUpLoadWebExam turns the buffer into lines with Dump at the moment of upload. The
 * tests then compare those lines, the recorded exam text and account, the console, or the failure
 * text. The buffer lives for one run only, so every case that inspects it starts the buffer with
 * addBufferExam and uploads it with uploadBufferExam in the same script.
 */
#include "model/DateTime.h"
#include "model/WebExam.h"
#include "ScriptFixture.h"

#include <algorithm>

namespace {

// Gives the position of Item among the owned pointers of List, or -1 when Item is null or no
// longer in the list. Dump relies on -1 to show an empty selection or a candidate whose variant
// was replaced.
template <typename T>
int IndexIn(const std::vector<std::unique_ptr<T>>& List, const T* Item)
{
    const auto found = std::find_if(List.begin(), List.end(), [&](const auto& item) { return item.get() == Item; });
    return found == List.end() ? -1 : int(found - List.begin());
}

// The buffer as lines of text: the exam, each variant with its subjects, each candidate with the
// index of its variant, its results and parameters, and the two selections (-1 for none).
QStringList Dump(const TWebExam& Buffer)
{
    // The first line holds the name, the date as the buffer keeps it, the language number and the
    // search marks. The tests compare it whole, so its layout is part of every expected buffer.
    QStringList lines{QStringLiteral("exam %1 %2 lang %3 search %4")
                          .arg(Buffer.examname)
                          .arg(Buffer.examdate)
                          .arg(Buffer.defaultlang)
                          .arg(Buffer.searchparam)};
    for (const auto& param : Buffer.ExamParams) {
        QString line = QStringList{param->section, param->class_, param->variant_, param->kind, param->foreignlang,
                                   param->formats, param->tdata}
                           .join(u'|');
        for (const auto& predmet : param->Predmets)
            line += QStringLiteral("; %1 %2 %3").arg(predmet->index).arg(predmet->predmet).arg(predmet->questioncount);
        lines.append("variant " + line);
    }
    for (const auto& example : Buffer.Examples) {
        // The variant is shown by its index in ExamParams, so a candidate whose variant pointer
        // has left the list prints " of -1".
        QString line = QStringList{example->worknumber, example->surname, example->name, example->farname,
                                   example->telephone, example->adata, example->rdata}
                           .join(u'|')
            + QStringLiteral(" of %1").arg(IndexIn(Buffer.ExamParams, example->examparam));
        // Results appear in buffer order. A result added again under an existing index shows after
        // the others, as EntriesWithTheSameKeysAreReplaced expects.
        for (const auto& r : example->PredmetResults)
            line += QStringLiteral("; %1: %2 %3 %4 %5 %6 %7")
                        .arg(r->index)
                        .arg(r->right)
                        .arg(r->wrong)
                        .arg(r->unanswered)
                        .arg(r->score)
                        .arg(r->percent)
                        .arg(r->mark);
        // Parameter names are printed as stored, so the case of each key stays visible in the
        // comparison.
        for (const auto& p : example->AdditionalParams)
            line += QStringLiteral("; %1=%2").arg(p->param, p->Value);
        lines.append("example " + line);
    }
    lines.append(QStringLiteral("selected %1 %2")
                     .arg(IndexIn(Buffer.ExamParams, Buffer.SelectionExamParam))
                     .arg(IndexIn(Buffer.Examples, Buffer.SelectionExample)));
    return lines;
}

// The upload window, answered by the test: it records the exam text, the account and the buffer
// as it is handed over (the run frees the buffer when it ends).
class TUploadWindows : public TScriptedWindows {
public:
    // Each upload appends the exam text built by the script function and the login, joined by " /
    // ".
    QStringList Uploads;
    // Holds only the latest upload. BufferAfter clears it first, so a run that never reaches the
    // window leaves it empty.
    QStringList Buffer;
    // The window's answer. mrOk makes uploadBufferExam give true, and one test sets mrCancel to
    // see false.
    int Result = mrOk;

    int ExecuteUpLoadWebExam(TWebExam& WebExam, const QString& WebExamName, const QString& Login) override
    {
        Uploads.append(WebExamName + " / " + Login);
        Buffer = Dump(WebExam);
        return Result;
    }
};

// A transport that removes every exam it is asked to and records the requests.
class TRecordingUploader : public TWebExamUploader {
public:
    QStringList Removed;
    // Reports success without sending anything; the tests here only use removal by name and date.
    TUploadingError Upload(TWebExam&) override { return ueSuccess; }
    bool RemoveUploadExam(int64_t) override { return false; }
    bool RemoveUploadExam(const QString& examname, const QString& examdate) override
    {
        // Name and date are recorded exactly as the script passed them; the date text is not
        // checked here.
        Removed.append(examname + " " + examdate);
        return true;
    }
};

class UploadFunctions : public TScriptFixture {
protected:
    // The buffer that Code leaves, after a buffer for the exam "Final" was started.
    QStringList BufferAfter(const QString& Code)
    {
        // Clearing first means an empty result shows that the upload window was never reached.
        Windows.Buffer.clear();
        // The code runs between the start of the buffer and its upload in one script, since the
        // buffer does not outlive the run.
        EXPECT_TRUE(Run("project.addBufferExam('Final', '2024-03-05', 'az')\n" + Code + "\nproject.uploadBufferExam()"));
        return Windows.Buffer;
    }

    TUploadWindows Windows;
};

// The first line of every buffer BufferAfter starts. 45356 is the day the date test expects for
// 2024-03-05, az gives language 1, and a fresh buffer has all twelve search marks off.
const QString kExam = "exam Final 45356 lang 1 search ------------";

// ---- the buffer -----------------------------------------------------------------------------

TEST_F(UploadFunctions, AddBufferExamKeepsTheWholeDaysOfTheDateAndTheLanguageOfTheCode)
{
    // The date keeps whole days, rounded down: 1899-12-30 at any time is day 0, while 06:00 on the
    // day before is -1 rather than 0. A time alone gives day 0, and a two-digit year or loose
    // spacing still yields 45356. Language codes match without regard to case, and empty or other
    // codes give 0.
    const struct {
        const char* Date;
        const char* Language;
        const char* Expected;
    } cases[] = {
        {"2024-03-05", "az", "exam X 45356 lang 1"},
        {"2024-03-05 23:59:59", "TR", "exam X 45356 lang 3"},
        {" 2024 - 3 - 5  8:07 ", "Ru", "exam X 45356 lang 2"},
        {"24-03-05", "EN", "exam X 45356 lang 0"},
        {"1899-12-30 12:00:00.5", "de", "exam X 0 lang 0"},
        {"12:30", "", "exam X 0 lang 0"},
        {"1899-12-29 06:00", "", "exam X -1 lang 0"},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh buffer and uploads it so the window records its first line.
        EXPECT_TRUE(Run(QStringLiteral("project.addBufferExam('X', '%1', '%2') project.uploadBufferExam()")
                            .arg(QString::fromLatin1(c.Date), QString::fromLatin1(c.Language))));
        // value(0) gives an empty text when the window was never reached, so a missing upload
        // fails the comparison instead of indexing past the list.
        EXPECT_EQ(Windows.Buffer.value(0), QString::fromLatin1(c.Expected) + " search ------------") << c.Date;
    }
}

TEST_F(UploadFunctions, ADateThatIsNotOneRaisesAConversionError)
{
    // Each text breaks a different rule: empty, an impossible day or hour, other separators,
    // day-first order, trailing text, a five-digit year, an extra time field. The message quotes
    // the text as given.
    for (const char* text : {"", "2024-02-30", "2024-03-05 25:00", "2024/03/05", "05.03.2024", "2024-03-05x",
                             "20245-03-05", "2024-03-05 10:00:00:00"})
        EXPECT_EQ(Failure(QStringLiteral("project.addBufferExam('X', '%1', 'en')").arg(QString::fromLatin1(text))),
                  QStringLiteral("'%1' is not a valid date and time").arg(QString::fromLatin1(text)))
            << text;
}

TEST_F(UploadFunctions, ANewBufferReplacesTheOldOneAndTheRunsEndFreesIt)
{
    // The second addBufferExam drops the variant added under the first, so only the new exam and
    // two empty selections reach the window.
    EXPECT_EQ(BufferAfter("project.addBufferExamParam('S', 'C', 'V', 'K', 'F', 'f', 't')\n"
                          "project.addBufferExam('Second', '2024-01-01', 'ru')"),
              (QStringList{"exam Second 45292 lang 2 search ------------", "selected -1 -1"}));
    // Without a user, both the account inside the exam text and the login after the slash are
    // empty.
    EXPECT_EQ(Windows.Uploads.last(), "Account: \"\", Exam: \"Second\", Date: \"2024-01-01\" / ");
    // The buffer is freed once the run ends, so the next run's addBufferPredmet finds no exam.
    EXPECT_EQ(Quorima.WebExam, nullptr);
    EXPECT_EQ(Failure("project.addBufferPredmet(1, 'Math', 20)"), "Not found buffer exam!");
    // Clearing twice raises no error; only the upload that follows finds the buffer gone.
    EXPECT_EQ(Failure("project.addBufferExam('X', '2024-01-01', 'en') project.clearUploadBuffer() project.clearUploadBuffer()"
                      " project.uploadBufferExam()"),
              "Not found buffer exam!");
}

TEST_F(UploadFunctions, SearchParametersAreSetByNameOrAsAWholeText)
{
    // Setting 'surname' on turns on the ninth of the twelve marks.
    EXPECT_EQ(BufferAfter("project.addBufferSearchParam('surname', true)").value(0),
              "exam Final 45356 lang 1 search --------+---");
    // The whole text is set first. Then nil turns examname (the first mark) off, and 0 turns
    // telephone (the last) on, because only nil and false are false in Lua. So '++++++------'
    // becomes '-+++++-----+'.
    EXPECT_EQ(BufferAfter("project.addBufferSearchParams('++++++------') project.addBufferSearchParam('examname', nil)"
                          " project.addBufferSearchParam('telephone', 0)")
                  .value(0),
              "exam Final 45356 lang 1 search -+++++-----+");
    // Names are compared with their case, so 'Surname' is not found.
    EXPECT_EQ(Failure("project.addBufferExam('X', '2024-01-01', 'en') project.addBufferSearchParam('Surname', true)"),
              "Search parameter not found!");
    EXPECT_EQ(Failure("project.addBufferSearchParam('surname', true)"), "Not found buffer exam!");
    // The text is checked before the buffer is looked for.
    EXPECT_EQ(Failure("project.addBufferSearchParams('+++++-----+')"), "Search parameters string length must be 12!");
    EXPECT_EQ(Failure("project.addBufferSearchParams('+++++-----+*')"),
              "The search parameters line can only contain \"+\" or \"-\"!");
    // A valid text still needs a buffer, and this run started none.
    EXPECT_EQ(Failure("project.addBufferSearchParams('+++++-----++')"), "Not found buffer exam!");
}

// ---- variants, candidates and what they hold ------------------------------------------------

TEST_F(UploadFunctions, TheBufferCollectsVariantsCandidatesResultsAndParameters)
{
    // Subject index and question count keep only their low byte, so 257 and 266 come back as 1 and
    // 10, and Physics replaces Math at index 1. Each new variant or candidate becomes the
    // selection. Chemistry therefore goes to variant B, the second candidate also goes to B, and
    // both selections end on index 1.
    EXPECT_EQ(BufferAfter("project.addBufferExamParam('S', 'C', 'A', 'K', 'en', 'f', 't')\n"
                          "project.addBufferPredmet(1, 'Math', 20) project.addBufferPredmet(257, 'Physics', 266)\n"
                          "project.addBufferExample('7', 'Aliyev', 'Ali', 'Vali', '555', 'a', 'r')\n"
                          "project.addBufferExamplePredmetResult(1, 15, 3, 2, 15.5, 77.5, 4)\n"
                          "project.addBufferExampleAdditionalParam('school', '5')\n"
                          "project.addBufferExamParam('S', 'C', 'B', 'K', 'en', '', '')\n"
                          "project.addBufferPredmet(1, 'Chemistry', 10)\n"
                          "project.addBufferExample('8', 'Mammadova', 'Aysel', '', '', '', '')"),
              (QStringList{kExam, "variant S|C|A|K|en|f|t; 1 Physics 10", "variant S|C|B|K|en||; 1 Chemistry 10",
                           "example 7|Aliyev|Ali|Vali|555|a|r of 0; 1: 15 3 2 15.5 77.5 4; school=5",
                           "example 8|Mammadova|Aysel|||| of 1", "selected 1 1"}));
}

TEST_F(UploadFunctions, EntriesWithTheSameKeysAreReplaced)
{
    // Both parts of the first case start with these two entries; 'old' marks the fields a
    // replacement should change.
    const QString variantAndCandidate = "project.addBufferExamParam('S', 'C', 'A', 'K', 'en', 'old', '')\n"
                                        "project.addBufferExample('7', 'Aliyev', 'Ali', '', '', 'old', '')\n";
    // Result 257 is taken as index 1, replaces the first result and moves after result 2. 'P' and
    // 'p' differ by case, so 'P' stays, while the second 'p' replaces the first and moves behind
    // 'P'.
    EXPECT_EQ(BufferAfter(variantAndCandidate
                          + "project.addBufferExamplePredmetResult(1, 1, 1, 1, 1, 1, 1)\n"
                            "project.addBufferExamplePredmetResult(2, 2, 2, 2, 2, 2, 2)\n"
                            "project.addBufferExamplePredmetResult(257, 3, 3, 3, 3, 3, 3)\n"
                            "project.addBufferExampleAdditionalParam('p', 'old') project.addBufferExampleAdditionalParam('P', 'x')\n"
                            "project.addBufferExampleAdditionalParam('p', 'new')"),
              (QStringList{kExam, "variant S|C|A|K|en|old|",
                           "example 7|Aliyev|Ali|||old| of 0; 2: 2 2 2 2 2 2; 1: 3 3 3 3 3 3; P=x; p=new", "selected 0 0"}));
    // A candidate is replaced with its results and parameters; the keys compare exactly.
    EXPECT_EQ(BufferAfter(variantAndCandidate
                          + "project.addBufferExampleAdditionalParam('p', 'v')\n"
                            "project.addBufferExample('7', 'Aliyev', 'Ali', '', '', 'new', '')\n"
                            "project.addBufferExample('7', 'aliyev', 'Ali', '', '', 'other', '')"),
              (QStringList{kExam, "variant S|C|A|K|en|old|", "example 7|Aliyev|Ali|||new| of 0",
                           "example 7|aliyev|Ali|||other| of 0", "selected 0 1"}));
    // A variant added again with the same five keys leaves its candidates without a variant.
    EXPECT_EQ(BufferAfter("project.addBufferExamParam('S', 'C', 'A', 'K', 'en', 'old', '')\n"
                          "project.addBufferPredmet(1, 'Math', 20)\n"
                          "project.addBufferExample('7', 'Aliyev', 'Ali', '', '', '', '')\n"
                          "project.addBufferExampleAdditionalParam('p', 'v')\n"
                          "project.addBufferExamParam('S', 'C', 'A', 'K', 'en', 'new', '')\n"
                          "project.addBufferExampleAdditionalParam('q', 'w')"),
              (QStringList{kExam, "variant S|C|A|K|en|new|", "example 7|Aliyev|Ali|||| of -1; p=v; q=w",
                           "selected 0 0"}));
}

TEST_F(UploadFunctions, SelectionsChooseWhereLaterEntriesGo)
{
    // The first select fails because candidate 1 belongs to variant A while B is selected; once A
    // is selected, the candidate is found. The last select fails on the case of 's' and clears the
    // variant selection, so the window shows -1 for it while candidate 1 stays selected.
    EXPECT_EQ(BufferAfter("project.addBufferExamParam('S', 'C', 'A', 'K', 'en', '', '')\n"
                          "project.addBufferExample('1', 'X', 'Y', '', '', '', '')\n"
                          "project.addBufferExamParam('S', 'C', 'B', 'K', 'en', '', '')\n"
                          "project.addBufferExample('2', 'Z', 'W', '', '', '', '')\n"
                          "print(project.selectBufferExample('1', 'X', 'Y', '', ''))\n"
                          "print(project.selectBufferExamParam('S', 'C', 'A', 'K', 'en'), project.selectBufferExample('1', 'X', 'Y', '', ''))\n"
                          "project.addBufferPredmet(3, 'Math', 5) project.addBufferExamplePredmetResult(3, 1, 0, 0, 1, 100, 5)\n"
                          "print(project.selectBufferExamParam('s', 'C', 'A', 'K', 'en'))"),
              (QStringList{kExam, "variant S|C|A|K|en||; 3 Math 5", "variant S|C|B|K|en||",
                           "example 1|X|Y|||| of 0; 3: 1 0 0 1 100 5", "example 2|Z|W|||| of 1", "selected -1 0"}));
    // print separates its values with tabs, giving one console line per print.
    EXPECT_EQ(Console, (QStringList{"false", "true\ttrue", "false"}));
}

TEST_F(UploadFunctions, EntriesNeedTheBufferAndTheirSelection)
{
    // Each code runs twice. Without a buffer, every one reports the missing exam first; with one,
    // each reports what it lacks. The last code shows that a failed select leaves no variant for
    // the subject.
    const struct {
        const char* Code;
        const char* Message;
    } cases[] = {
        {"project.addBufferPredmet(1, 'Math', 20)", "For add predmet there are no exam parameters!"},
        {"project.addBufferExample('1', '', '', '', '', '', '')", "No selected exam parameters to add example!"},
        {"project.addBufferExamplePredmetResult(1, 0, 0, 0, 0, 0, 0)", "For add result there are no examples!"},
        {"project.addBufferExampleAdditionalParam('p', 'v')", "For addtional param there are no examples!"},
        {"project.addBufferExamParam('S', '', '', '', '', '', '') project.selectBufferExamParam('', '', '', '', '')"
         " project.addBufferPredmet(1, 'Math', 20)",
         "For add predmet there are no exam parameters!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Failure(QString::fromLatin1(c.Code)), "Not found buffer exam!") << c.Code;
        EXPECT_EQ(Failure("project.addBufferExam('X', '2024-01-01', 'en') " + QString::fromLatin1(c.Code)),
                  QString::fromLatin1(c.Message))
            << c.Code;
    }
    // These three need only the buffer, so without one they fail with its message.
    for (const char* code : {"project.addBufferExamParam('1', '2', '3', '4', '5', '6', '7')",
                             "project.selectBufferExamParam('1', '2', '3', '4', '5')",
                             "project.selectBufferExample('1', '2', '3', '4', '5')"})
        EXPECT_EQ(Failure(QString::fromLatin1(code)), "Not found buffer exam!") << code;
}

// ---- the web service ------------------------------------------------------------------------

TEST_F(UploadFunctions, UploadBufferExamShowsTheExamAndTellsWhetherItWasUploaded)
{
    // A user makes its name appear as the account inside the exam text and be passed as the login.
    Quorima.User = std::make_unique<TUser>(5, "teacher", "secret");
    EXPECT_EQ(Printed("project.addBufferExam(\"Final 'A'\", '2024-03-05 10:00', 'en') print(project.uploadBufferExam())"),
              QStringList{"true"});
    // Quotes inside the name pass through as typed, and the date keeps only its day, dropping
    // 10:00.
    EXPECT_EQ(Windows.Uploads, QStringList{"Account: \"teacher\", Exam: \"Final 'A'\", Date: \"2024-03-05\" / teacher"});
    Windows.Result = TModalWindows::mrCancel;
    EXPECT_EQ(Printed("project.addBufferExam('Final', '2024-03-05', 'en') print(project.uploadBufferExam())"),
              QStringList{"false"});
}

TEST_F(UploadFunctions, WithoutTheWindowNothingIsUploaded)
{
    // With no window installed, the upload gives false without raising an error. The window is put
    // back afterwards so later code in the fixture sees it.
    SetModalWindows(nullptr);
    EXPECT_EQ(Printed("project.addBufferExam('Final', '2024-03-05', 'en') print(project.uploadBufferExam())"),
              QStringList{"false"});
    SetModalWindows(&Windows);
}

TEST_F(UploadFunctions, RemoveUploadExamGoesToTheTransportWithOrWithoutABuffer)
{
    // Without a transport, removal gives false.
    EXPECT_EQ(Printed("print(project.removeUploadExam('Final', '2024-03-05'))"), QStringList{"false"});
    TRecordingUploader uploader;
    Quorima.SetWebExamUploader(&uploader);
    // Removal neither needs nor touches the buffer. It runs once before any exam and once with a
    // buffer for another name, and both calls reach the transport.
    EXPECT_EQ(Printed("print(project.removeUploadExam('Final', '2024-03-05'))\n"
                      "project.addBufferExam('Other', '2024-01-01', 'en') print(project.removeUploadExam('Old', 'x'))"),
              (QStringList{"true", "true"}));
    EXPECT_EQ(uploader.Removed, (QStringList{"Final 2024-03-05", "Old x"}));
    // The transport is a local, so it is taken out before the test returns.
    Quorima.SetWebExamUploader(nullptr);
}

TEST_F(UploadFunctions, NoExamHasAWebAddress)
{
    // Any language, and nil, gives the text ERROR.
    EXPECT_EQ(Printed("print(project.getExamWebURL('en'), project.getExamWebURL(nil))"), QStringList{"ERROR\tERROR"});
}

TEST_F(UploadFunctions, EachFunctionChecksItsArgumentCountFirst)
{
    // Each call passes one argument too few or too many, or any argument at all to the functions
    // that take none; the message names the count expected.
    const struct {
        const char* Call;
        const char* Message;
    } cases[] = {
        {"addBufferExam('X', '2024-01-01')", "The number of arguments must be three!"},
        {"addBufferExamParam(1, 2, 3, 4, 5, 6)", "The number of arguments must be seven!"},
        {"addBufferExample(1, 2, 3, 4, 5, 6, 7, 8)", "The number of arguments must be seven!"},
        {"addBufferExampleAdditionalParam('p')", "The number of arguments must be two!"},
        {"addBufferExamplePredmetResult(1)", "The number of arguments must be seven!"},
        {"addBufferPredmet(1, 'M')", "The number of arguments must be three!"},
        {"addBufferSearchParam('surname')", "The number of arguments must be two!"},
        {"addBufferSearchParams()", "The number of arguments must be one!"},
        {"clearUploadBuffer(1)", "This function must be without arguments!"},
        {"getExamWebURL()", "The number of arguments must be one!"},
        {"removeUploadExam('X')", "The number of arguments must be two!"},
        {"selectBufferExamParam(1, 2, 3, 4)", "The number of arguments must be five!"},
        {"selectBufferExample(1, 2, 3, 4, 5, 6)", "The number of arguments must be five!"},
        {"uploadBufferExam(nil)", "This function must be without arguments!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(QStringLiteral("project.addBufferExam('X', '2024-01-01', 'en') project.")
                          + QString::fromLatin1(c.Call)),
                  QString::fromLatin1(c.Message))
            << c.Call;
    // uploadBufferExam(nil) is refused on its count alone, so the window is never reached.
    EXPECT_TRUE(Windows.Uploads.isEmpty());
}

} // namespace
