/*
 * Tests the Lua host: the mapping of fourteen letters to control codes at the text boundary, the
 * sandbox line that starts each prepared script, file loading, error line numbering, hex character
 * codes, the dialog globals, stopping by the user, failing package functions, nested runs and
 * per-run resources. Most tests run a script through the fixture's Run, Printed or Failure and
 * compare what reached Console or Messages. Some drive TQuorimaLua directly with PrepareScript or
 * PrepareDebugScript and DoString. Windows are replaced by TScriptedWindows or TStoppingWindows,
 * and the lifetime of such an object in a test bounds the answers it gives.
 */
#include "model/Project.h"
#include "model/TextTables.h"
#include "model/WebExam.h"
#include "scripting/LuaText.h"
#include "scripting/QuorimaLua.h"
#include "ScriptFixture.h"
#include "support/HostileScripts.h"
#include "support/LanguageScope.h"
#include "support/NonRegularFiles.h"
#include "support/Sanitizers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <lua.hpp>
#include <stdexcept>
#include <unistd.h>

namespace {

using LuaHost = TScriptFixture;

// ---- text across the boundary ----------------------------------------------------------------

TEST(LuaText, FourteenLettersCrossAsControlCodesAndComeBack)
{
    // Each of the fourteen letters maps to the code in the same position. For example ş, the
    // twelfth letter, becomes 20, which is why string.byte('ş') prints 20 further down.
    const QString letters = QString::fromUtf8("ƏəÜüÖöĞğÇçŞşİı");
    const int codes[] = {1, 5, 6, 7, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22};
    const QString lua = StringToLuaString(letters);
    // One control code stands for one letter, so the length does not change.
    ASSERT_EQ(lua.size(), letters.size());
    for (int i = 0; i < letters.size(); ++i)
        EXPECT_EQ(lua[i].unicode(), codes[i]) << i;
    EXPECT_EQ(LuaStringToString(lua), letters);
    // Tab, line feed, carriage return and the unused codes pass unchanged both ways.
    const QString others = QString::fromUtf8("\t\n\r\x02\x03\x04\x08\x0e aä€Ж");
    EXPECT_EQ(StringToLuaString(others), others);
    EXPECT_EQ(LuaStringToString(others), others);
}

TEST(LuaText, BytesFromLuaAreUtf8OrElseTheAnsiCodePage)
{
    const QByteArray utf8 = QString::fromUtf8("Страница ş").toUtf8();
    // Valid UTF-8 is decoded as UTF-8.
    EXPECT_EQ(LuaBytesToText(utf8.constData(), size_t(utf8.size())), QString::fromUtf8("Страница ş"));
    // Bytes that are not valid UTF-8 are read through the code page, where this test expects 0xE9
    // and 0x80 to give é and €.
    EXPECT_EQ(LuaBytesToText("caf\xE9\x80", 5), QString::fromUtf8("café€"));
    // The length is passed explicitly, so an embedded zero byte is kept.
    EXPECT_EQ(LuaBytesToText("a\0b", 3), QString::fromUtf16(u"a\u0000b", 3));
    // Control codes coming from Lua map back to their letters: 6 gives Ü and 22 gives ı.
    EXPECT_EQ(LuaBytesToText("\x06\x16", 2), QString::fromUtf8("Üı"));
    // A byte order mark is not stripped; it comes through as U+FEFF.
    EXPECT_EQ(LuaBytesToText("\xEF\xBB\xBFx", 4), QString(QChar(0xFEFF)) + u'x');
}

TEST_F(LuaHost, LettersOfTheScriptComeBackThroughPrint)
{
    // Inside Lua, ş is the single byte 20, so its length is 1.
    EXPECT_EQ(Printed(QString::fromUtf8("print('ə Ş', #'ş', 'Страница', string.byte('ş'))")),
              QStringList{QString::fromUtf8("ə Ş\t1\tСтраница\t20")});
    // 0xE9 on its own is not UTF-8, so it falls back to the code page and reads as é.
    EXPECT_EQ(Printed("print(string.char(6, 22, 0xE9))"), QStringList{QString::fromUtf8("Üıé")});
}

// ---- the sandbox -----------------------------------------------------------------------------

TEST_F(LuaHost, TheSandboxLineLeavesNoWayBackToIoLoadAndRequire)
{
    // Beyond io, load and require, the expectations show package.loaded.io, the registry's output
    // handle, loadlib and debug.debug are gone too, with a single searcher left.
    EXPECT_EQ(Printed("print(io, load, require, package.loaded.io, debug.getregistry()._IO_output,"
                      " package.loadlib, #package.searchers, debug.debug)"),
              QStringList{"nil\tnil\tnil\tnil\tnil\tnil\t1\tnil"});
    // What remains usable: the package functions, os.time, string.format and debug.traceback.
    EXPECT_EQ(Printed("print(type(project.first), type(os.time()), type(string.format), type(debug.traceback))"),
              QStringList{"function\tnumber\tfunction\tfunction"});
}

// Projects come from other people and their scripts run on ordinary clicks: no script starts a
// program. The clock and calendar functions stay.
TEST_F(LuaHost, ScriptsCannotStartProcesses)
{
    // os.execute is nil, while os.time, os.date and os.clock still work.
    EXPECT_EQ(Printed("print(os.execute, io, package.loadlib, type(os.time()), type(os.date('%Y')), type(os.clock()))"),
              QStringList{"nil\tnil\tnil\tnumber\tstring\tnumber"});
    EXPECT_FALSE(Run("os.execute('echo started')"));
    // The error names execute, so the attempt fails as a call to a missing field.
    EXPECT_TRUE(Messages[0].contains("execute")) << Messages[0].toStdString();
}

TEST_F(LuaHost, GlobalsOfOneRunNeverReachTheNext)
{
    // Each Run gets a fresh state, so a global set in one run is nil in the next.
    EXPECT_TRUE(Run("leftover = 42"));
    EXPECT_EQ(Printed("print(leftover)"), QStringList{"nil"});
}

TEST_F(LuaHost, FilesLoadAsTextOnlyAndOnlyByName)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("text.lua");
    const QString binary = dir.filePath("binary.luac");
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("return value or 7");
    textFile.close();
    // A binary chunk of the same Lua, as luac would write it.
    lua_State* L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "return 1"), LUA_OK);
    QByteArray chunk;
    // The writer appends each piece to the QByteArray passed as user data; returning 0 tells
    // lua_dump to continue.
    lua_dump(L, [](lua_State*, const void* p, size_t sz, void* ud) {
        static_cast<QByteArray*>(ud)->append(static_cast<const char*>(p), qsizetype(sz));
        return 0;
    }, &chunk, 0);
    lua_close(L);
    QFile binaryFile(binary);
    ASSERT_TRUE(binaryFile.open(QIODevice::WriteOnly));
    binaryFile.write(chunk);
    binaryFile.close();

    // The text file loads even under mode 'b' and honours the given environment, so value = 9. The
    // binary file is refused with a message mentioning binary, dofile on it raises, and loadfile
    // without a name raises instead of reading standard input.
    const QString script = QStringLiteral(
        "print(dofile(%1), loadfile(%1)(), loadfile(%1, 'b', {value = 9})())\n"
        "local f, message = loadfile(%2, 'b')\n"
        "print(f, message:find('binary') ~= nil)\n"
        "print(pcall(dofile, %2))\n"
        "print(pcall(loadfile))")
                               .arg("'" + text + "'", "'" + binary + "'");
    const QStringList printed = Printed(script);
    ASSERT_EQ(printed.size(), 4);
    EXPECT_EQ(printed[0], "7\t7\t9");
    EXPECT_EQ(printed[1], "nil\ttrue");
    EXPECT_TRUE(printed[2].startsWith("false\t")) << printed[2].toStdString();
    EXPECT_TRUE(printed[3].startsWith("false\t")) << printed[3].toStdString();
}

// Lua's own file functions name files with the script's letters, as the package's functions do,
// although those letters cross into Lua as control characters: never a file of another name.
TEST_F(LuaHost, LuasOwnFileFunctionsNameTheFilesOfTheScriptsLetters)
{
    QTemporaryDir dir;
    // The non-ASCII names check that letters mapped to control codes are mapped back before the
    // file system sees the name.
    const QString chunk = dir.filePath(QString::fromUtf8("Gülşən.lua"));
    QFile file(chunk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("return 'İsmayıl', ...");
    file.close();
    const QString moved = dir.filePath(QString::fromUtf8("Əli Çağ.lua"));
    EXPECT_EQ(Printed(QStringLiteral("print(dofile('%1'), select(2, loadfile('%1')('ö')), os.rename('%1', '%2'), os.remove('%2'))")
                          .arg(chunk, moved)),
              QStringList{QString::fromUtf8("İsmayıl\tö\ttrue\ttrue")});
    // The folder is empty afterwards, so the rename and the remove both acted on the very file
    // that was created.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

namespace {

// A pipe whose writer stays open for the test's life (a reader of it waits for ever), the read end
// also put in the place of standard input meanwhile.
class TPipeKeptOpen {
public:
    TPipeKeptOpen()
    {
        // Saves descriptor 0 with dup and puts the pipe's read end in its place. Any failing step
        // throws, so the test never runs on a half-made setup.
        if (::pipe(fEnds) != 0 || (fInput = ::dup(0)) < 0 || ::dup2(fEnds[0], 0) < 0)
            throw std::runtime_error("the pipe cannot be made");
    }
    // Puts the saved standard input back before closing the saved copy and both pipe ends. The
    // write end stays open until then, so a reader would block instead of seeing end of file.
    ~TPipeKeptOpen()
    {
        ::dup2(fInput, 0);
        for (const int fd : {fInput, fEnds[0], fEnds[1]})
            ::close(fd);
    }
    TPipeKeptOpen(const TPipeKeptOpen&) = delete;
    TPipeKeptOpen& operator=(const TPipeKeptOpen&) = delete;

    // A Linux path that opens the same pipe through its descriptor number.
    QString ReadEndName() const { return QStringLiteral("/proc/self/fd/%1").arg(fEnds[0]); }

private:
    int fEnds[2] = {-1, -1};
    int fInput = -1;
};

} // namespace

// loadfile and dofile refuse at once what is no regular file, saying what it is in the user's
// language, as the package's file functions do: a named pipe, a device, a folder, standard input
// and the pipe behind a descriptor, whose writers stay (before, each of the last two waited for
// ever, and no stop reached the run).
TEST_F(LuaHost, LoadfileAndDofileRefusePipesDevicesAndFoldersAtOnce)
{
    // The refusal reasons are expected in Azerbaijani message text, and the file names carry
    // non-ASCII letters.
    const TLanguageScope language(lgAzerbaijani);
    QTemporaryDir dir;
    const TNonRegularFiles files = MakeNonRegularFiles(QDir(dir.path()), QString::fromUtf8("Gülşən İı"), ".lua");
    const TPipeKeptOpen kept;
    const struct {
        QString Name;
        QString Reason;
    } cases[] = {
        {files.Pipe, MessageText(480)},
        {files.Device, MessageText(480)},
        {files.Folder, MessageText(340)},
        {QStringLiteral("/dev/stdin"), MessageText(480)},
        {kept.ReadEndName(), MessageText(480)},
    };
    // Each name is tried with loadfile, which returns nil and the reason, and with dofile under
    // pcall, which raises the same text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const QString refusal = QStringLiteral("cannot open %1: %2").arg(c.Name, c.Reason);
        QStringList printed;
        EXPECT_TRUE(EndsWithoutWaiting(
            [&] {
                printed = Printed(QStringLiteral("print(loadfile('%1'))\nprint(pcall(dofile, '%1'))").arg(c.Name));
            },
            {files.Pipe}));
        EXPECT_EQ(printed, (QStringList{"nil\t" + refusal, "false\t" + refusal}));
        // Clears the console so the next case's two lines are compared on their own.
        Console.clear();
    }
}

TEST_F(LuaHost, LuaCountsTheSandboxLineInItsLineNumbers)
{
    EXPECT_FALSE(Run("local a = 1\nlocal b = 2\nerror('third line')"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(":4: third line")) << Messages[0].toStdString();
    EXPECT_FALSE(Run("x = = 1"));
    EXPECT_TRUE(Messages[0].contains(":2:")) << Messages[0].toStdString();
}

// The error texts of real runs: the line the user wrote, counted without the sandbox line.
TEST_F(LuaHost, ErrorLinesAreCountedInTheScript)
{
    QTemporaryDir dir;
    QFile library(dir.filePath(QString::fromUtf8("kitabxana-Жä.lua")));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("local x = 1\nerror('in the file')\n");
    library.close();
    const struct { QString script; QString expected; } cases[] = {
        {"local a = 1\nlocal b = 2\nerror('third line')", "Error line 3: third line"},
        {"x = = 1", "Error line 1: unexpected symbol near '='"},
        {QString::fromUtf8("\n\nlocal t = nil\nprint(t['ş'])"), QString::fromUtf8("Error line 4: attempt to index a nil value (local 't')")},
        {QString::fromUtf8("error('Ошибка: ə, İ, ı', 0)"), QString::fromUtf8("Ошибка: ə, İ, ı")},
        {"error({})", ""},
    };
    for (const auto& c : cases) {
        Messages.clear();
        EXPECT_FALSE(Run(c.script));
        ASSERT_EQ(Messages.size(), c.expected.isEmpty() ? 0 : 1) << c.script.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(TQuorimaLua::ExtractErrorLine(Messages[0]), c.expected) << Messages[0].toStdString();
        }
    }
    // A file the script loads has lines of its own: nothing to take off.
    Messages.clear();
    // An error inside a loaded file names that file and its own line, so ExtractErrorLine leaves
    // it whole.
    EXPECT_FALSE(Run("dofile('" + library.fileName() + "')"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].endsWith(QString::fromUtf8("kitabxana-Жä.lua:2: in the file"))) << Messages[0].toStdString();
    EXPECT_EQ(TQuorimaLua::ExtractErrorLine(Messages[0]), Messages[0]);
}

TEST(LuaErrorLine, TextsWithoutALineOfTheChunkComeBackAsTheyAre)
{
    // This is the chunk name Lua gives the prepared script: its first line, cut short.
    const QString chunk = QStringLiteral("[string \"project = require \"ProjectPackage\"; io = nil; load = n...\"]");
    // Only this chunk name followed by a line number and a colon is rewritten, one lower: 12 gives
    // 11, and the sandbox line itself gives 0. A number too large, a missing colon, another chunk
    // name or no line at all leaves the text as it was.
    const struct { QString text; QString expected; } cases[] = {
        {chunk + ":12: x", "Error line 11: x"},
        {chunk + ":1: in the sandbox line", "Error line 0: in the sandbox line"},
        {chunk + ":2:", "Error line 1:"},
        {chunk + ":99999999999999999999: x", chunk + ":99999999999999999999: x"},
        {chunk + ": no line", chunk + ": no line"},
        {chunk + ":7 no colon", chunk + ":7 no colon"},
        {"meeting at 10:30:00", "meeting at 10:30:00"},
        {"", ""},
        {"x.lua:3: y", "x.lua:3: y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TQuorimaLua::ExtractErrorLine(c.text), c.expected) << c.text.toStdString();
}

TEST_F(LuaHost, TheDebugScriptAsksForALineHookThatTheHostDoesNotGive)
{
    const QString script = QString::fromUtf8("function hook() print('hooked') end\nprint('ə')");
    // The debug form adds debug.sethook(hook,"l") to the sandbox line and ends that line with CR
    // LF; the script's ə becomes code 5.
    const QString prepared = TQuorimaLua::PrepareDebugScript(script);
    EXPECT_EQ(prepared, QString::fromUtf8("project = require \"ProjectPackage\"; io = nil; load = nil; require = nil;"
                                          " debug.sethook(hook,\"l\");\r\nfunction hook() print('hooked') end\nprint('\x05')"));
    // After the first line, both forms give the same script text.
    EXPECT_EQ(prepared.section(u'\n', 1), TQuorimaLua::PrepareScript(script).section(u'\n', 1));

    TQuorimaLua lua(&Quorima);
    QStringList console, messages;
    lua.SetConsole(&console);
    lua.SetMessages(&messages);
    EXPECT_NE(lua.DoString(prepared), 0);
    EXPECT_TRUE(console.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(TQuorimaLua::ExtractErrorLine(messages[0]), "Error line 0: attempt to call a nil value (field 'sethook')");
}

TEST(LuaCharacterCodes, EveryCharacterIsFourHexDigitsAndBack)
{
    // CharToHex writes four upper-case digits and HexToChar also accepts lower case. A lone
    // surrogate round-trips like any other code.
    const struct { char16_t c; const char* hex; } cases[] = {
        {u'A', "0041"}, {u'\0', "0000"}, {u'ə', "0259"}, {u'İ', "0130"}, {u'ı', "0131"}, {u'Ж', "0416"},
        {u'\uFFFF', "FFFF"}, {char16_t(0xD800), "D800"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQuorimaLua::CharToHex(QChar(c.c)), c.hex);
        EXPECT_EQ(TQuorimaLua::HexToChar(QString::fromLatin1(c.hex).toLower()), QChar(c.c)) << c.hex;
    }
    // Checks all 65536 UTF-16 code units in both directions.
    for (int code = 0; code <= 0xFFFF; ++code) {
        const QString hex = TQuorimaLua::CharToHex(QChar(char16_t(code)));
        ASSERT_EQ(hex.size(), 4) << code;
        ASSERT_EQ(TQuorimaLua::HexToChar(hex).unicode(), code) << hex.toStdString();
    }
}

TEST(LuaCharacterCodes, AnythingButFourHexDigitsIsRefusedByName)
{
    TLanguageScope azerbaijani(lgAzerbaijani);
    // Refused inputs include lengths other than four, prefixes, signs, spaces, a non-hex letter,
    // non-ASCII digits and a leading letter.
    for (const QString& bad : {QString(), QString("12"), QString("12345"), QString("0x12"), QString("+123"),
                               QString(" 123"), QString("123 "), QString("12G4"), QString::fromUtf8("١٢٣٤"),
                               QString::fromUtf8("ə123"), QString("$FFF")}) {
        try {
            TQuorimaLua::HexToChar(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EConvertError& error) {
            // Each refusal carries message row 490 with the offending text put into it.
            EXPECT_EQ(error.MessageRow(), 490);
            EXPECT_EQ(error.Message(), QString::fromUtf8("\"%1\" simvol kodu deyil: dörd onaltılıq rəqəm lazımdır.").arg(bad));
        }
    }
}

TEST_F(LuaHost, OsExitEndsTheRunNotTheProgram)
{
    // No argument, true and 0 each end the run as a success, and pcall does not catch the exit;
    // false and 3 end it as a failure. Nothing after an exit prints.
    EXPECT_TRUE(Run("os.exit() print('after')"));
    EXPECT_TRUE(Run("os.exit(true)"));
    EXPECT_TRUE(Run("pcall(os.exit, 0) print('after')"));
    EXPECT_FALSE(Run("os.exit(false)"));
    EXPECT_FALSE(Run("os.exit(3)"));
    EXPECT_TRUE(Console.isEmpty());
}

TEST_F(LuaHost, AStateCannotTakeMoreThanItsMemoryLimit)
{
    // A 1 GiB string is beyond the state's limit. Unprotected, the run fails with a memory error;
    // under pcall the error is caught and the script continues.
    EXPECT_FALSE(Run("local s = string.rep('x', 1 << 30)"));
    EXPECT_TRUE(Messages[0].contains("memory")) << Messages[0].toStdString();
    const QStringList printed = Printed("print(pcall(string.rep, 'x', 1 << 30)) print('goes on')");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].startsWith("false\tnot enough memory")) << printed[0].toStdString();
}

TEST_F(LuaHost, ScriptsCannotTurnPackageFunctionsIntoOthers)
{
    AddTable("T", {"A"}, {{"1"}});
    // Each attempt fails, since the expectations below show debug.setupvalue is nil, and the
    // package function still works afterwards.
    for (const char* value : {"1e9", "-1", "'x'", "print"})
        EXPECT_FALSE(Run(QStringLiteral("debug.setupvalue(project.first, 1, %1) project.first('@Tables:T')").arg(value)))
            << value;
    EXPECT_EQ(Printed("print(debug.setupvalue, project.rowsCount('@Tables:T'))"), QStringList{"nil\t1"});
}

// ---- the globals -----------------------------------------------------------------------------

TEST_F(LuaHost, CoutJoinsTheConsoleLineThatPrintEnds)
{
    // cout writes without ending the line and print ends it, so 'a', 1 and 'b' share one console
    // line.
    EXPECT_EQ(Printed("cout('a', 1) cout('b') print('c') print(nil, true, 1.5, 2)"),
              (QStringList{"a\t1b", "c", "nil\ttrue\t1.5\t2"}));
    // print converts its arguments through the global tostring and refuses any result that is not
    // a string.
    EXPECT_FALSE(Run("tostring = function() return {} end print(1)"));
    EXPECT_TRUE(Messages[0].contains("\"tostring\" must return a string to \"print\"")) << Messages[0].toStdString();
}

TEST_F(LuaHost, WithoutAConsolePrintedTextIsDropped)
{
    // With no console set, printing still succeeds but nothing is kept.
    Engine.SetConsole(nullptr);
    EXPECT_TRUE(Run("cout('a') print('b')"));
    EXPECT_TRUE(Console.isEmpty());
}

TEST_F(LuaHost, AlertAskAndCinOpenTheirWindows)
{
    TScriptedWindows windows;
    // Answers are used in order, one per ask: Yes here, then No and Cancel in the second script,
    // both of which read as false.
    windows.Answers = {TModalWindows::mrYes, TModalWindows::mrNo, TModalWindows::mrCancel};
    windows.Typed = QString::fromUtf8("yazı");
    EXPECT_EQ(Printed(QString::fromUtf8("alert('Salam, dünya') alert() print(ask('Davam?', 'Bəli', 'Xeyr'), cin())")),
              QStringList{QString::fromUtf8("true\tyazı")});
    EXPECT_EQ(windows.Shown, (QStringList{QString::fromUtf8("Salam, dünya"), QString()}));
    ASSERT_EQ(windows.Asked.size(), 1u);
    const TFakeDialogs::TAsked& asked = windows.Asked[0];
    EXPECT_EQ(asked.Msg, "Davam?");
    EXPECT_EQ(asked.DlgType, mtConfirmation);
    EXPECT_EQ(asked.Buttons, mbYesNo);
    EXPECT_EQ(asked.Caption, (QStringList{QString::fromUtf8("Bəli"), "Xeyr"}));
    EXPECT_EQ(asked.DlgCaption, "Quorima");
    EXPECT_FALSE(asked.Center);
    // cin with no arguments opens its input window with three empty strings.
    EXPECT_EQ(windows.Inputs, (QList<QStringList>{{"", "", ""}}));

    EXPECT_EQ(Printed("print(ask('q', 'y', 'n'), ask('q', '', 'n'), cin('Caption', 'Prompt', 12))"),
              QStringList{"false\tfalse\tyazı"});
    // An empty yes caption is replaced by caption row 44.
    EXPECT_EQ(windows.Asked.back().Caption, (QStringList{CaptionText(44), "n"}));
    // cin's arguments reach the window as text, so the number 12 arrives as "12".
    EXPECT_EQ(windows.Inputs.last(), (QStringList{"Caption", "Prompt", "12"}));
}

TEST_F(LuaHost, WrongCountsOfTheGlobalsShowErrorAndTheScriptGoesOn)
{
    TScriptedWindows windows;
    // Wrong argument counts show the text Error in a message window, return no values, and let the
    // script go on.
    EXPECT_EQ(Printed("alert('a', 'b') print(select('#', ask(1, 2, 3, 4)), select('#', cin(1, 2, 3, 4)))"),
              QStringList{"0\t0"});
    EXPECT_EQ(windows.Shown, (QStringList{"Error", "Error", "Error"}));
    EXPECT_TRUE(windows.Asked.empty());
    EXPECT_TRUE(windows.Inputs.isEmpty());
}

TEST_F(LuaHost, HeadlessDialogsAnswerAsCancelled)
{
    // Without scripted windows, alert returns, ask answers false and cin returns its third
    // argument.
    EXPECT_EQ(Printed("alert('x') print(ask('q', 'y', 'n'), cin('c', 'p', 'default'))"), QStringList{"false\tdefault"});
}

// ---- stopping a script -----------------------------------------------------------------------

namespace {

// Stop windows whose user asks to stop after the run has looked at the window a number of times.
class TStoppingWindows : public TScriptedWindows {
public:
    // The window a run creates; its counts live in the owner so they outlast the window.
    struct TWindow : TScriptStopWindow {
        TStoppingWindows& Owner;
        explicit TWindow(TStoppingWindows& Owner) : Owner(Owner) {}
        // While the user waits for output that has not yet been printed, a look does not count.
        // After that, each look counts, and from the LooksBeforeStop-th look on the answer is
        // stop, with the timer started at the first stop.
        bool StopRequested() override
        {
            if (Owner.ReadyWhenPrinted && Owner.ReadyWhenPrinted->isEmpty())
                return false;
            const bool stop = ++Owner.Looks >= Owner.LooksBeforeStop;
            if (stop && !Owner.Stopped.isValid())
                Owner.Stopped.start();
            return stop;
        }
    };
    // Counts the windows made, so tests can check how many a run opened.
    std::unique_ptr<TScriptStopWindow> NewScriptStopWindow() override
    {
        ++Made;
        return std::make_unique<TWindow>(*this);
    }
    int LooksBeforeStop = 3;
    int Looks = 0;
    int Made = 0;
    // The user waits until the script has printed this much, when set.
    const QStringList* ReadyWhenPrinted = nullptr;
    QElapsedTimer Stopped; // since the user asked to stop
};

} // namespace

TEST_F(LuaHost, ARunThatNeverEndsIsStoppedByTheUserPastEveryPcall)
{
    // Loops that call pcall, coroutines, loops that make garbage, and endless tail calls must all
    // give way to the stop.
    const char* const endless[] = {
        "while true do end",
        "pcall(function() while true do end end) print('caught')",
        "while true do pcall(error, 'x') end",
        "coroutine.wrap(function() while true do end end)() print('after')",
        "local t = {} for i = 1, math.huge do t[i % 7] = tostring(i) end",
        "local function f() return f() end f()",
    };
    for (const char* script : endless) {
        SCOPED_TRACE(script);
        TStoppingWindows windows;
        // The run fails with the stop message in the current language.
        EXPECT_EQ(Failure(script), MessageText(240, LanguageIndex()));
        EXPECT_EQ(windows.Made, 1);
        // Stopping on the third look and asking no more shows the run ended as soon as the user
        // asked.
        EXPECT_EQ(windows.Looks, windows.LooksBeforeStop); // the window was looked at while it ran
        EXPECT_TRUE(Console.isEmpty());
        // The program goes on.
        EXPECT_EQ(Printed("print('goes on')"), QStringList{"goes on"});
    }
}

// Every script that tries to keep the user from stopping it ends within a second of the user's
// stop, and the program goes on.
TEST_F(LuaHost, NoScriptKeepsTheUserFromStoppingIt)
{
    // Sets the project up for the hostile scripts, and Script turns each text into a runnable
    // script.
    const THostileGround ground(Quorima);
    for (const char* text : kHostileScripts) {
        const QString script = ground.Script(text);
        SCOPED_TRACE(script.toStdString());
        {
            TStoppingWindows windows;
            // For a script that prints when it is ready, the user waits for that output before any
            // look counts.
            if (THostileGround::SaysReady(script))
                windows.ReadyWhenPrinted = &Console;
            EXPECT_EQ(Failure(script), MessageText(240, LanguageIndex()));
            ASSERT_TRUE(windows.Stopped.isValid());
            // A second on a quiet machine (closing a state of millions of tables takes most of it);
            // the bound leaves room for a machine whose every core is busy with other work.
            if (!UnderSanitizer) {
                EXPECT_LT(windows.Stopped.elapsed(), 3000);
            }
        }
        // The next run, which its user lets run (a slow one looks at the window too), goes on.
        EXPECT_EQ(Printed("print('goes on')"), QStringList{"goes on"});
    }
    // A finalizer that never ends holds neither the run nor the closing of its state.
    QElapsedTimer clock;
    clock.start();
    // getmetatable(nil) is nil, so x becomes a plain table. The endless finalizer belongs to the
    // first table and must not keep Run from returning success within five seconds.
    EXPECT_TRUE(Run("setmetatable({}, {__gc = function() while true do end end}) x = setmetatable({}, getmetatable(x))"));
    EXPECT_LT(clock.elapsed(), 5000);
}

// The run ends between two instructions of the script, never inside a package function: every
// row the script added is whole.
TEST_F(LuaHost, AStoppedRunLeavesNoRowHalfWritten)
{
    TTable* table = AddTable("Marks", {"Name", "Mark", "Note"});
    TStoppingWindows windows;
    windows.LooksBeforeStop = 5;
    EXPECT_EQ(Failure(QString::fromUtf8("project.insert('@Tables:Marks', 'Name', 'Mark', 'Note')\n"
                                        "local i = 0\n"
                                        "while true do i = i + 1 project.values('@Tables:Marks', 'Şəfa ' .. i, i % 5, 'ok') end")),
              MessageText(240, LanguageIndex()));
    // All three columns have the same row count, and the last name carries that count, so each
    // values call wrote either a whole row or none.
    const qsizetype rows = table->GetFieldByIndex(0)->Data().size();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(table->GetFieldByIndex(1)->Data().size(), rows);
    EXPECT_EQ(table->GetFieldByIndex(2)->Data().size(), rows);
    EXPECT_EQ(table->GetFieldByIndex(0)->Data().last(), QString::fromUtf8("Şəfa %1").arg(rows));
}

TEST_F(LuaHost, AShortRunNeverOpensTheStopWindow)
{
    TStoppingWindows windows;
    // A thousand iterations finish without the stop window ever being made.
    EXPECT_EQ(Printed("local s = 0 for i = 1, 1000 do s = s + i end print(s)"), QStringList{"500500"});
    EXPECT_EQ(windows.Made, 0);
}

// ---- failures of package functions -----------------------------------------------------------

TEST_F(LuaHost, AFailingFunctionEndsTheRunPastEveryPcall)
{
    TScriptedWindows windows;
    // project.first without its argument raises this error, and neither pcall, xpcall's handler
    // nor a coroutine may catch it: the run ends and nothing after it prints.
    const QString expected = "The number of arguments must be one!";
    for (const char* script : {
             "print(pcall(project.first)) print('after')",
             "print(xpcall(project.first, function(m) print('handler') return m end)) print('after')",
             "local co = coroutine.create(function() project.first() end) print(coroutine.resume(co)) print('after')",
             "local f = coroutine.wrap(function() project.first() end) print(pcall(f)) print('after')",
         }) {
        EXPECT_EQ(Failure(script), expected) << script;
        EXPECT_TRUE(Console.isEmpty()) << script << ": " << Console.join('|').toStdString();
    }
}

TEST_F(LuaHost, AnExceptionInAWindowEndsTheRunAsWell)
{
    TScriptedWindows windows;
    // An exception thrown by a window also escapes pcall and ends the run with its own text.
    windows.OnShowMessage = [](const QString&) { throw EQuorimaError("the window failed"); };
    EXPECT_EQ(Failure("pcall(alert, 'x') print('after')"), "the window failed");
    EXPECT_TRUE(Console.isEmpty());
}

TEST_F(LuaHost, FinalizersRunNothingAfterTheRun)
{
    TTable* table = AddTable("T", {"A"}, {{"1"}, {"2"}});
    // The finalizers of an unreachable table and of a global one run only once the run is over,
    // and they may not change the table.
    EXPECT_TRUE(Run("setmetatable({}, {__gc = function() project.truncate('@Tables:T') end})"
                    " keep = setmetatable({}, {__gc = function() project.truncate('@Tables:T') end})"));
    EXPECT_EQ(table->RowsCount(), 2);
}

TEST_F(LuaHost, NoScriptCodeRunsInsideAPackageFunction)
{
    QList<QStringList> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append({QString::number(i)});
    // 20000 rows make the column large enough for garbage collection to run while it is being
    // built.
    TTable* table = AddTable("T", {"A"}, rows);
    // Garbage whose finalizers would empty the table while its column is handed to the script.
    EXPECT_EQ(Printed("for i = 1, 5000 do setmetatable({}, {__gc = function()\n"
                      "  if armed then project.truncate('@Tables:T') end end}) end\n"
                      "armed = true local column = project.getFieldAsLuaTable('@Tables:T', 'A') armed = false\n"
                      "print(#column, column[20000])"),
              QStringList{"20000\t19999"});
    // The table is intact, so no finalizer ran during getFieldAsLuaTable.
    EXPECT_EQ(table->RowsCount(), 20000);
}

// ---- runs inside runs ------------------------------------------------------------------------

TEST_F(LuaHost, ARunInsideAnotherGivesTheOuterRunItsStateBack)
{
    TTable* table = AddTable("T", {"A", "B"});
    table->GetFieldByName("A")->Constraints().Nullable = true;
    table->GetFieldByName("B")->Constraints().Nullable = true;
    TScriptedWindows windows;
    // The handler runs during the outer run's alert and starts an inner run with a different
    // sender link.
    windows.OnShowMessage = [&](const QString&) {
        // The outer run waits in its message box while a table event runs another script.
        Quorima.WebExam = std::make_unique<TWebExam>("Outer", 45000, "", 0);
        const TWebExam* outerBuffer = Quorima.WebExam.get();
        Project->SetExampleLock(true);
        const QString outerLock = Project->ExampleLockIdentifier();
        // After the inner run, senderLink, WebExam and the example lock must be back to what the
        // outer run had set.
        EXPECT_TRUE(Run("project.insert('@Tables:T', 'B') project.values('@Tables:T', 'inner')", "@Tables:Inner"));
        EXPECT_EQ(Quorima.senderLink, "@Tables:T");
        EXPECT_EQ(Quorima.WebExam.get(), outerBuffer);
        EXPECT_TRUE(Project->ExampleLock());
        EXPECT_EQ(Project->ExampleLockIdentifier(), outerLock);
    };
    EXPECT_TRUE(Run("project.insert('@Tables:T', 'A') alert('wait') project.values('@Tables:T', 'outer')", "@Tables:T"));
    EXPECT_EQ(windows.Shown.size(), 1);
    // Rows land in the order of the values calls, with the inner row first, and empty nullable
    // cells read as a single zero character.
    EXPECT_EQ(table->GetFieldByName("A")->Data(), (QStringList{QString(QChar(0)), "outer"}));
    EXPECT_EQ(table->GetFieldByName("B")->Data(), (QStringList{"inner", QString(QChar(0))}));
    // Once the outer run ends, the web exam buffer and the example lock set during it are gone.
    EXPECT_EQ(Quorima.WebExam, nullptr);
    EXPECT_FALSE(Project->ExampleLock());
}

// ---- the run's resources ---------------------------------------------------------------------

struct TCountedResource {
    // Counts live instances, so a test can tell when a run has dropped its resource.
    TCountedResource() { ++Alive; }
    ~TCountedResource() { --Alive; }
    static inline int Alive = 0;
};

TEST_F(LuaHost, RunResourcesLastForOneChunkHoweverItEnds)
{
    AddTable("T", {"A"});
    for (const char* script : {"x = 1", "error('x')", "project.first()", "os.exit(false)"}) {
        TQuorimaLua lua(&Quorima);
        // RunResource creates an instance of the type on first request and returns that same
        // instance afterwards.
        TCountedResource& resource = lua.RunResource<TCountedResource>();
        EXPECT_EQ(&lua.RunResource<TCountedResource>(), &resource);
        EXPECT_EQ(TCountedResource::Alive, 1);
        // DoString may throw EQuorimaError when a package function fails; this test checks only
        // the cleanup.
        try {
            lua.DoString(TQuorimaLua::PrepareScript(script));
        } catch (const EQuorimaError&) {
        }
        // After every kind of ending (success, error, a failing package call or os.exit(false))
        // the resource is gone while lua itself is still in scope.
        EXPECT_EQ(TCountedResource::Alive, 0) << script;
    }
}

} // namespace
