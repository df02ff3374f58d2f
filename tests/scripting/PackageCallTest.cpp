/*
 * Tests the argument frame that package functions read from the Lua stack, and the project module
 * that registers them. The Frame fixture opens a host, pushes the values of a Lua expression list
 * onto an emptied stack and wraps them in a TPackageCall, whose count checks, typed readers and
 * link lookups are then exercised directly. Other tests run whole scripts through the fixture's
 * Printed and Failure helpers. They check link resolution name by name, the order and language of
 * count and link errors, and the byte form of returned text. They also check file names with a
 * zero character and that saves from scripts either finish or keep the earlier file at every
 * amount of free room.
 */
#include "model/Container.h"
#include "model/Page.h"
#include "model/TextTables.h"
#include "model/VisualElement.h"
#include "scripting/PackageCall.h"
#include "scripting/ProjectPackage.h"
#include "scripting/QuorimaLua.h"
#include "ScriptFixture.h"
#include "support/AnswerSheet.h"
#include "support/FreeRoomSweep.h"
#include "support/LanguageScope.h"
#include "support/QtApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <lua.hpp>

namespace {

// A frame over values pushed on an opened host's state, as a package function would see them.
class Frame : public TScriptFixture {
protected:
    // The host is opened in the constructor so that LuaState() is ready before any CallWith pushes
    // values.
    Frame() { Lua.Open(); }

    TPackageCall CallWith(const QByteArray& PushArguments)
    {
        lua_State* L = Lua.LuaState();
        // Emptying the stack first leaves the chunk's results as its only values, so index 1 of
        // the returned call is the first value of the list.
        lua_settop(L, 0);
        // Prefixing "return" turns a list such as "1, 1" into a chunk whose results are those
        // values, and LUA_MULTRET keeps every one of them on the stack.
        const QByteArray chunk = "return " + PushArguments;
        EXPECT_EQ(luaL_loadstring(L, chunk.constData()), LUA_OK);
        lua_call(L, 0, LUA_MULTRET);
        return TPackageCall(L, Lua);
    }

    // Bound to the fixture's Quorima, so functions reached through this host work on the fixture's
    // project.
    TQuorimaLua Lua{&Quorima};
};

// Names must be unique within TProjectPackage::Functions(), every table function must be among
// them, and the Lua table project must hold as many keys as there are distinct names.
TEST_F(Frame, TheModuleHoldsEveryFunctionOnceUnderItsName)
{
    QSet<QString> names;
    for (const TPackageFunctionEntry& entry : TProjectPackage::Functions())
    {
        const QString name = QString::fromLatin1(entry.Name);
        EXPECT_FALSE(names.contains(name)) << entry.Name;
        names.insert(name);
    }
    const QSet<QString> tableFunctions{"bof",        "delete",  "empty",  "eof",      "fieldsCount", "fileOpenAsTable",
                                       "first",      "getCursor", "getFieldAsLuaTable", "next", "prior", "refreshTable",
                                       "rowsCount",  "insert",  "isselected", "last",  "saveTableAsTextFile", "select",
                                       "setCursor",  "truncate", "update", "values"};
    // QSet::contains with a set is true only when all of its members are present, so a missing
    // table function fails here without naming which one.
    EXPECT_TRUE(names.contains(tableFunctions));
    // The loop counts every key of project, not only functions, so any extra entry in the Lua
    // table breaks the equality.
    EXPECT_EQ(Printed("local n = 0 for name, f in pairs(project) do n = n + 1 end print(n)"),
              QStringList{QString::number(names.size())});
}

// "1, 1, ..." with Count ones.
QByteArray Ones(int Count)
{
    // Ones(3) gives "1, 1, 1"; Ones(0) gives an empty list, so the chunk is "return " and pushes
    // nothing.
    QByteArrayList ones;
    for (int i = 0; i < Count; ++i)
        ones.append("1");
    return ones.join(", ");
}

TEST_F(Frame, EachCountHasItsMessage)
{
    // Each case pairs an argument count with the message row that ExpectArgs raises when the count
    // is wrong.
    const struct {
        int Count;
        int Row;
    } cases[] = {{0, 55}, {1, 31}, {2, 32}, {3, 33}, {4, 53}, {5, 70}, {7, 91}, {8, 103}, {10, 121}, {11, 79}};
    for (const auto& c : cases) {
        // Exactly Count arguments pass, and Count + 1 must raise an EQuorimaError carrying that
        // row and its text.
        EXPECT_NO_THROW(CallWith(Ones(c.Count)).ExpectArgs(c.Count)) << c.Count;
        try {
            CallWith(Ones(c.Count + 1)).ExpectArgs(c.Count);
            ADD_FAILURE() << "no failure for " << c.Count;
        } catch (const EQuorimaError& error) {
            EXPECT_EQ(error.MessageRow(), c.Row) << c.Count;
            EXPECT_EQ(error.Message(), MessageText(c.Row)) << c.Count;
            // A count error leaves the stack empty, with top 0, so nothing pushed for the call is
            // left behind.
            EXPECT_EQ(lua_gettop(Lua.LuaState()), 0) << "the stack is emptied";
        }
    }
    // A count of 6 has no message row in the table above, and ExpectArgs(6) throws
    // std::logic_error instead of a script error.
    EXPECT_THROW(CallWith(Ones(6)).ExpectArgs(6), std::logic_error);
    try {
        CallWith(Ones(1)).ExpectAtLeastTwoArgs();
        ADD_FAILURE();
    } catch (const EQuorimaError& error) {
        EXPECT_EQ(error.Message(), "The number of arguments must be at least two!");
    }
}

TEST_F(Frame, ArgumentsOfAnyKindReadWithoutErrors)
{
    // Twelve values are pushed; the thirteenth case reads past them. (1 << 32) + 5 is 4294967301,
    // whose Int32 reading is 5, and 1 << 31 is 2147483648, whose Int32 reading is INT32_MIN.
    const TPackageCall call = CallWith("nil, true, {}, '12', 2.5, 3.0, (1 << 32) + 5, 1 << 31, 'x', '', 'ab', 0");
    const struct {
        int Index;
        QString Text;
        int64_t Integer;
        int32_t Int32;
        double Number;
        bool Flag;
        char16_t Char;
    } cases[] = {
        {1, "", 0, 0, 0, false, 0},
        {2, "", 0, 0, 0, true, 0},
        {3, "", 0, 0, 0, true, 0},
        {4, "12", 12, 12, 12, true, u'1'},
        {5, "2.5", 0, 0, 2.5, true, u'2'},
        {6, "3.0", 3, 3, 3, true, u'3'},
        {7, "4294967301", 4294967301, 5, 4294967301.0, true, u'4'},
        {8, "2147483648", 2147483648, INT32_MIN, 2147483648.0, true, u'2'},
        {9, "x", 0, 0, 0, true, u'x'},
        {10, "", 0, 0, 0, true, 0},
        {11, "ab", 0, 0, 0, true, u'a'},
        {12, "0", 0, 0, 0, true, u'0'},
        {13, "", 0, 0, 0, false, 0}, // beyond the arguments
    };
    // Per the table, Integer and Int32 read 0 for the non-integral 2.5 and for non-numeric text.
    // Text shows a float as "3.0". Flag is false only for nil and beyond the arguments, so 0 and
    // '' are true. Char is the first UTF-16 unit of the text, or 0 when the text is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(call.Text(c.Index), c.Text) << c.Index;
        EXPECT_EQ(call.Integer(c.Index), c.Integer) << c.Index;
        EXPECT_EQ(call.Int32(c.Index), c.Int32) << c.Index;
        EXPECT_EQ(call.Number(c.Index), c.Number) << c.Index;
        EXPECT_EQ(call.Flag(c.Index), c.Flag) << c.Index;
        EXPECT_EQ(call.Char(c.Index).unicode(), c.Char) << c.Index;
    }
    // Reading a number as text leaves it a number.
    EXPECT_EQ(lua_type(Lua.LuaState(), 5), LUA_TNUMBER);
}

TEST_F(Frame, LinksFindComponentsOfTheRequiredClass)
{
    TPage* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    page->SetName("Page1");
    AddTable("T", {"A"});
    // The six arguments are a page, the page container, a table, an unknown link, a number and
    // nil.
    const TPackageCall call = CallWith("'@Pages:Page1', '@Pages', '@Tables:T', '@Nope', 12, nil");
    // The same page is found both as a TContainer under wcContainer and as a TPage under wcPage.
    EXPECT_EQ(call.Component<TContainer>(1, wcContainer), page);
    EXPECT_EQ(call.Component<TPage>(1, wcPage), page);
    EXPECT_NE(call.Table(3), nullptr);
    const struct {
        int Index;
        QString Message;
    } failures[] = {{2, "The link component is not a table!"},
                    {4, "Invalid link!"},
                    {5, "Invalid link!"},
                    {6, "Invalid link!"}};
    // '@Pages' resolves but is not a table, while an unknown name, a number and nil all give
    // "Invalid link!".
    for (const auto& f : failures) {
        try {
            call.Table(f.Index);
            ADD_FAILURE() << f.Index;
        } catch (const EQuorimaError& error) {
            EXPECT_EQ(error.Message(), f.Message) << f.Index;
        }
    }
    // With no project, the lookup of index 3 throws even though it succeeded above, so the call
    // keeps no earlier result.
    Quorima.SetProject(nullptr);
    EXPECT_THROW(call.Component(3), EQuorimaError);
}

// Every function reads its links through the project's one resolver: name by name up to each
// ":", into pages and groups, the rest ignored below anything else.
TEST_F(Frame, LinksOfScriptsAreReadOneNameAtATime)
{
    Project->SetName(QStringLiteral("İmtahan"));
    TPage* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    page->SetName(QStringLiteral("Səhifə"));
    auto* group = page->NewChild<TContainer>(page, nullptr, ectContainer, ctElements);
    group->SetName(QStringLiteral("Qrup"));
    group->NewChild<TVisualElement>(page, nullptr, veElement)->SetName(QStringLiteral("Text2"));
    AddTable(QStringLiteral("Nəticələr"), {QStringLiteral("Field")}, {{QStringLiteral("İ")}, {QStringLiteral("ı")}});
    AddTable(QStringLiteral("A:B"), {QStringLiteral("X")});
    // '@Tables:Nəticələr:Field' names the table because what follows a table is ignored, and the
    // same holds below the element Text2. A trailing ':' stops at the group, and names match
    // case-sensitively. '@Tables:A:B' fails here because the name is cut at the first ':' into
    // 'A', and no table A exists yet.
    const struct {
        const char* Link;
        const char* Name; // nil: "Invalid link!"
    } cases[] = {
        {"@Tables:Nəticələr:Field", "Nəticələr"},
        {"@Tables:Nəticələr:", "Nəticələr"},
        {"@Pages:Səhifə:Qrup:Text2:Other", "Text2"},
        {"@Pages:Səhifə:Qrup:Text2", "Text2"},
        {"@Pages:Səhifə:Qrup:", "Qrup"},
        {"@Pages:Səhifə:Qrup:Другой", nullptr},
        {"@Pages:Səhifə:qrup", nullptr},
        {"@Tables:A:B", nullptr},
        {"@Tables:A", nullptr},
        {"@Tables:", nullptr},
        {"@Pages", "Pages"},
        {"@pages:Səhifə", nullptr},
        {"project", "İmtahan"},
        {"Project", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const QString get = QStringLiteral("print(project.getValue('%1', 'Name'))").arg(QString::fromUtf8(c.Link));
        if (c.Name)
            EXPECT_EQ(Printed(get).value(0), QString::fromUtf8(c.Name)) << c.Link;
        else
            EXPECT_EQ(Failure(get), "Invalid link!") << c.Link;
        // Clearing Console keeps one case's printed line from being read in the next case.
        Console.clear();
    }
    // A table's functions take the link of one of its fields as the table's.
    EXPECT_EQ(Printed("print(project.rowsCount('@Tables:Nəticələr:Field'))"), QStringList{"2"});

    // With a table A beside A:B, the link A:B names A.
    AddTable(QStringLiteral("A"), {QStringLiteral("Y")}, {{QStringLiteral("ə")}});
    Console.clear();
    // Once table A exists, '@Tables:A:B' resolves to it: the name prints as A, and its one row
    // gives rowsCount 1, joined to the name by print's tab.
    EXPECT_EQ(Printed("print(project.getValue('@Tables:A:B', 'Name'), project.rowsCount('@Tables:A:B'))"),
              QStringList{"A\t1"});
}

// A wrong count is reported before a bad link, and a bad link before the wrong class. A language
// scope switches the count message to that language's text for row 31.
TEST_F(Frame, FunctionsCheckTheirCountFirstInTheInterfaceLanguage)
{
    AddTable("T", {"A"});
    EXPECT_EQ(Failure("project.first()"), "The number of arguments must be one!");
    EXPECT_EQ(Failure("project.bof('@Nope')"), "Invalid link!");
    EXPECT_EQ(Failure("project.bof('@Pages')"), "The link component is not a table!");
    EXPECT_EQ(Failure("project.insert('@Tables:T')"), "The number of arguments must be at least two!");
    const TLanguageScope azerbaijani(lgAzerbaijani);
    EXPECT_EQ(Failure("project.first()"), MessageText(31, lgAzerbaijani));
    // The two languages' texts must differ, or the check above would pass without any switch.
    EXPECT_NE(MessageText(31, lgAzerbaijani), MessageText(31, lgEnglish));
}

TEST_F(Frame, ReturnedTextsCrossThroughTheLetterMapping)
{
    AddTable("T", {"A"}, {{QString::fromUtf8("ş")}});
    // The field holds the two-byte UTF-8 letter ş, but the value reaches Lua as a single byte (#v
    // is 1), and print maps that byte back to ş.
    EXPECT_EQ(Printed("project.first('@Tables:T') local v = project.select('@Tables:T', 'A') print(v, string.byte(v), #v)"),
              QStringList{QString::fromUtf8("ş\t20\t1")});
}

} // namespace

// A zero character ends a name early where the system reads it, so that another file than the
// one named would be written, read, opened or removed: every such name is refused with its
// message before anything happens.
TEST_F(Frame, NamesWithAZeroCharacterAreRefusedBeforeAnythingIsTouched)
{
    EnsureQtApplication();
    const QString page = TAnswerSheet::Build(*Project).Page->Link();
    AddTable("T", {"A"}, {{"1"}});
    QTemporaryDir dir;
    // The file that each call would reach instead of the one named.
    const QString cut = dir.filePath(QString::fromUtf8("Nəticə Итог Sonuç"));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
    file.close();
    // In the Lua single-quoted string, "\0" is an escape for a zero byte, so each script passes
    // the path of cut, then a zero, then ".txt".
    const QString named = cut + "\\0.txt";
    // Every refusal must match this message built from row 260 with the full name as its argument.
    const QString refused = EQuorimaError::FromMessageRow(260, {named}).Message();
    for (const QString& script : {
             QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')"),
             QStringLiteral("project.fileOpenAsTable('%1')"),
             QStringLiteral("project.exportDirect('%2', '%1', 'png', false, 1)"),
             QStringLiteral("project.exportDirectEx('%2', '%1', 'bmp', false, 1, true, 0, 0, 0, 0)"),
             QStringLiteral("project.openPicture('%1')"),
             QStringLiteral("project.openURL('%1')"),
         }) {
        SCOPED_TRACE(script.toStdString());
        EXPECT_EQ(Failure(script.arg(named, page)), refused);
    }
    // Lua's own file functions refuse the same names, raising a Lua error that pcall turns into
    // false followed by the message.
    for (const QString& call : {QStringLiteral("os.remove('%1')"), QStringLiteral("os.rename('%1', '%1.moved')"),
                                QStringLiteral("dofile('%1')"), QStringLiteral("loadfile('%1')")}) {
        SCOPED_TRACE(call.toStdString());
        // A Lua error, which tells where the script called the function.
        const QStringList printed = Printed("print(pcall(function() return " + call.arg(named) + " end))");
        ASSERT_EQ(printed.size(), 1);
        // The error text carries a position prefix ending in ":2: ", followed by the same refusal
        // message.
        EXPECT_TRUE(printed[0].startsWith("false\t") && printed[0].endsWith(":2: " + refused)) << printed[0].toStdString();
    }
    // The folder must still hold only the cut file, with its content unchanged, so no refused call
    // touched it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(cut).fileName()});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept");
}

// A script that writes a file onto a disk with some room, but less than the file needs, gets the
// save's error, never a cut file reported as written: the old file stays, byte for byte.
TEST_F(Frame, ScriptSavesEndWholeOrKeepTheOldFileWhateverTheRoom)
{
    EnsureQtApplication();
    const QString page = TAnswerSheet::Build(*Project).Page->Link();
    Project->SetExampleLock(true); // the same sheet identifier in every save
    QList<QStringList> rows;
    // An xorshift step with shifts 13, 7 and 17 from a fixed seed gives 1500 varied but repeatable
    // rows, mixing Latin, Azerbaijani and Cyrillic letters.
    quint64 noise = 0x2545F4914F6CDD1DULL;
    for (int row = 0; row < 1500; ++row) {
        noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
        rows.append({QString::fromUtf8("Əliyeva Gülşən / Иванов, İstanbul ") + QString::number(noise, 36)});
    }
    AddTable("T", {"A"}, rows);
    const struct {
        const char* Name;
        const char* Script;
    } cases[] = {
        {"nəticə.txt", "assert(project.saveTableAsTextFile('@Tables:T', '@file'))"},
        {"şəkil.tif", "project.exportDirectEx('@page', '@file', 'tif', false, 1, true, 0, 0, 0, 0)"},
        {"şəkil.png", "project.exportDirectEx('@page', '@file', 'png', false, 2, true, 0, 0, 0, 0)"},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.Script).replace("@page", page);
        // ExpectWholeOrOldAtEveryRoom calls the lambda with the path to write; every "@file" in
        // the case's script is replaced by that path before the run.
        ExpectWholeOrOldAtEveryRoom(QString::fromUtf8(c.Name), "old file",
                                    [&](const QString& File) { Run(QString(script).replace("@file", File)); });
    }
}
