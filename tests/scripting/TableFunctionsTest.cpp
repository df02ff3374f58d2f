/*
 * Tests the table functions that Lua scripts reach through `project`: moving the cursor, counting
 * rows, deleting, inserting, updating, selecting, saving and reading text files, and asking the
 * database view. Each test builds tables through the fixture's `AddTable`, then runs a script. It
 * checks the lines the script printed (`Printed`), whether the run succeeded (`Run`) or the
 * message it failed with (`Failure`), and then the stored column texts. Tables are named in
 * scripts as '@Tables:<name>'. Loops over cases clear the project's tables after each case, so
 * `AddTable("T", ...)` starts fresh every time.
 */
#include "model/Project.h"
#include "model/TextTables.h"
#include "scripting/DatabaseView.h"
#include "scripting/QuorimaLua.h"
#include "ScriptFixture.h"
#include "support/MemoryTurn.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <iostream>

namespace {

// A one-character string holding the character zero; the tests expect it where a nullable field
// gets no value and where a char field is given an empty text.
const QString kNull = QString(QChar(0));

class TableFunctions : public TScriptFixture {
protected:
    // Sets the field's type after the table is built, and returns the field so a test can set its
    // constraints next.
    TField* Field(TTable* Table, const QString& Name, TFieldType Type)
    {
        TField* field = Table->GetFieldByName(Name);
        field->SetFieldType(Type);
        return field;
    }
    // The column's stored texts in row order, as the table holds them, before any type conversion.
    QStringList Column(const TTable* Table, const QString& Name) const { return Table->GetFieldByName(Name)->Data().ToStringList(); }
};

// Prints a Lua array as its items' texts joined by "|".
const char* const kJoin = "local function join(t) local s = {} for i, v in ipairs(t) do s[i] = tostring(v) end"
                          " return table.concat(s, '|') end\n";

// ---- cursor and counts -----------------------------------------------------------------------

TEST_F(TableFunctions, TheCursorMovesWithinItsEnds)
{
    // Three rows give cursor positions 0 to 2, so 3 is one past the end; the second table has a
    // column but no rows.
    AddTable("T", {"A"}, {{"1"}, {"2"}, {"3"}});
    AddTable("Empty", {"A"});
    // Trace: a new table sits at -1 with bof true. `last` then `next` goes to 3 and sets eof, and
    // a second `next` stays at 3. Two `prior` calls from 0 stop at -1. `setCursor(1000)` keeps
    // 1000 but does not set eof, and `select` there gives the empty text. (1 << 32) + 1 keeps only
    // its low 32 bits, which is 1. On the empty table, `first` leaves bof, eof and empty all true,
    // and `last` leaves -1.
    EXPECT_EQ(Printed("local t = '@Tables:T'\n"
                      "print(project.bof(t), project.eof(t), project.empty(t), project.rowsCount(t), project.fieldsCount(t), project.getCursor(t))\n"
                      "project.first(t) print(project.getCursor(t), project.bof(t))\n"
                      "project.last(t) project.next(t) print(project.getCursor(t), project.eof(t)) project.next(t) print(project.getCursor(t))\n"
                      "project.first(t) project.prior(t) project.prior(t) print(project.getCursor(t))\n"
                      "project.setCursor(t, 1000) print(project.getCursor(t), project.eof(t), project.select(t, 'A') == '')\n"
                      "project.setCursor(t, (1 << 32) + 1) print(project.getCursor(t))\n"
                      "local e = '@Tables:Empty' project.first(e) print(project.bof(e), project.eof(e), project.empty(e))\n"
                      "project.last(e) print(project.getCursor(e))"),
              (QStringList{"true\tfalse\tfalse\t3\t1\t-1", "0\tfalse", "3\ttrue", "3", "-1", "1000\tfalse\ttrue", "1",
                           "true\ttrue\ttrue", "-1"}));
}

// `delete` removes the cursor row only when the cursor is on a row, and `truncate` also resets the
// auto field's generator.
TEST_F(TableFunctions, DeleteAndTruncateRemoveRows)
{
    TTable* table = AddTable("T", {"A", "B"}, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    TField* id = Field(table, "A", cftInt);
    id->Constraints().Auto = true;
    id->Constraints().IntGenerator = 3;
    id->Constraints().IntGeneratorStart = true;
    // Deleting row 2 of three leaves 2 rows with the cursor at 2, now past the end, so eof is
    // true. A delete at 2 and one at -1 then remove nothing, and `truncate` empties the rows but
    // keeps both fields.
    EXPECT_EQ(Printed("local t = '@Tables:T' project.setCursor(t, 2) project.delete(t)"
                      " print(project.rowsCount(t), project.getCursor(t), project.eof(t))"
                      " project.delete(t) project.setCursor(t, -1) project.delete(t) print(project.rowsCount(t))"
                      " project.truncate(t) print(project.rowsCount(t), project.getCursor(t), project.fieldsCount(t))"),
              (QStringList{"2\t2\ttrue", "2", "0\t-1\t2"}));
    // The generator was set to 3 and marked started above; after `truncate` it is back at 0 and
    // not started.
    EXPECT_FALSE(id->Constraints().IntGeneratorStart);
    EXPECT_EQ(id->Constraints().IntGenerator, 0);
}

// ---- insert and values -----------------------------------------------------------------------

// What a run stores in tables counts against its memory limit: past it the run ends with the
// memory message, before the row that would pass it, and every row stored before stays whole.
// Rows the run removes give their memory back.
TEST_F(TableFunctions, TheRunsMemoryLimitCoversWhatItStoresInTables)
{
    // Held for the whole test.
    const TMemoryTurn turn(mwHeaviest);
    TTable* table = AddTable("T", {"Name", "Text"});
    // Each row stores a text of 10,000,000 characters, so a few dozen rows reach the run's memory
    // limit.
    const QString fill = "project.insert('@Tables:T', 'Name', 'Text') local big = string.rep('x', 1e7)\n"
                         "local function fill(rows) for i = 1, rows do project.values('@Tables:T', 'Gülnar ' .. i, big) end end\n";
    // 30 rows, then `truncate`, then 10 rows, then deleting those 10 from the front, then 40 more
    // rows; the run must end with exactly 40 rows.
    EXPECT_TRUE(Run(fill + "fill(30) project.truncate('@Tables:T') fill(10)\n"
                           "for i = 1, 10 do project.first('@Tables:T') project.delete('@Tables:T') end fill(40)"));
    EXPECT_EQ(table->RowsCount(), 40);
    // The memory message is expected, not an ordinary script error.
    EXPECT_EQ(Failure(fill + "fill(1000)"), MessageText(334, LanguageIndex()));
    // The rows kept lie between the 40 already stored and 100, so the limit was hit partway
    // through the new `fill`.
    const qsizetype rows = table->RowsCount();
    EXPECT_GT(rows, 40);
    EXPECT_LT(rows, 100);
    EXPECT_EQ(Column(table, "Name").size(), rows);
    // The new rows are numbered from 1 after the 40 old ones. For example, with 65 rows the last
    // is "Gülnar 25".
    EXPECT_EQ(Column(table, "Name").last(), QString::fromUtf8("Gülnar %1").arg(rows - 40));
    for (const QString& text : Column(table, "Text"))
        ASSERT_TRUE(text.size() == 10'000'000 && text.front() == u'x' && text.back() == u'x');
    // A run after the memory failure still works and prints.
    EXPECT_EQ(Printed("print('goes on')"), QStringList{"goes on"});
}

// `insert` names the fields, but `values` fills them in the table's column order.
TEST_F(TableFunctions, ValuesFollowTheColumnOrderNotTheNamesOrder)
{
    TTable* table = AddTable("T", {"A", "B", "C", "D"});
    table->GetFieldByName("B")->Constraints().Nullable = true;
    table->GetFieldByName("D")->Constraints().Auto = true; // a text field has no generator
    // Fields C and A are named, but A comes first in the table, so the first value of each row
    // goes to A and the second to C.
    EXPECT_TRUE(Run("project.insert('@Tables:T', 'C', 'A') project.values('@Tables:T', 1, 2)"
                    " project.values('@Tables:T', 'x', 'y')"));
    EXPECT_EQ(Column(table, "A"), (QStringList{"1", "x"}));
    // B was named in neither row; being nullable, it takes the zero character. D is an auto text
    // field and takes the empty text.
    EXPECT_EQ(Column(table, "B"), (QStringList{kNull, kNull}));
    EXPECT_EQ(Column(table, "C"), (QStringList{"2", "y"}));
    EXPECT_EQ(Column(table, "D"), (QStringList{"", ""}));
    // Inserting rows does not move the cursor off -1.
    EXPECT_EQ(table->Cursor(), -1);
}

// Each case fails with its own message and leaves the table unchanged.
TEST_F(TableFunctions, InsertAndValuesRefuseWhatTheyCannotFill)
{
    TTable* table = AddTable("T", {"A", "B", "C"});
    AddTable("Other", {"A"});
    // C is an auto int field, so a full list of fields for `insert` is A and B only, and naming C
    // is an error.
    Field(table, "C", cftInt)->Constraints().Auto = true;
    const struct {
        const char* Script;
        QString Message;
    } cases[] = {
        {"project.insert('@Tables:T', 'A')", "Not full enumeration of fields!"},
        {"project.insert('@Tables:T', 'A', 'B', 'A')", "Duplicate fields error!"},
        {"project.insert('@Tables:T', 'A', 'Z')", "Field named \"Z\" does not exist!"},
        {"project.insert('@Tables:T', 'A', 'B', 'C')", "Auto field error!"},
        {"project.values('@Tables:T', 1, 2)", "Wrong choice of insert table!"},
        {"project.insert('@Tables:T', 'A', 'B') project.values('@Tables:Other', 1, 2)", "Wrong choice of insert table!"},
        {"project.insert('@Tables:T', 'A', 'B') project.values('@Tables:T', 1)", "Number of fields and values do not match!"},
        {"project.insert('@Tables:T', 'A', 'B') project.values('@Tables:T', 1, 2, 3)", "Number of fields and values do not match!"},
        {"project.values('@Tables:T')", "The number of arguments must be at least two!"},
    };
    // The script is streamed after a failed expectation to show which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(Failure(c.Script), c.Message) << c.Script;
    // The insert target lasts for one run.
    EXPECT_TRUE(Run("project.insert('@Tables:T', 'A', 'B')"));
    // The `insert` came from the previous run, so this `values` has no target.
    EXPECT_EQ(Failure("project.values('@Tables:T', 1, 2)"), "Wrong choice of insert table!");
    EXPECT_EQ(table->RowsCount(), 0);
}

// An auto field takes its next value for each row; when the row is refused, every generator goes
// back by one step.
TEST_F(TableFunctions, GeneratorsStepBackWhenTheRowFails)
{
    TTable* table = AddTable("T", {"Id", "Code", "Long", "Real"});
    TField* id = Field(table, "Id", cftInt);
    id->Constraints().Auto = true;
    id->Constraints().Start = "100";
    id->Constraints().Step = "5";
    TField* longId = Field(table, "Long", cftLong);
    longId->Constraints().Auto = true;
    longId->Constraints().Start = "10000000000";
    TField* real = Field(table, "Real", cftNumber);
    real->Constraints().Auto = true;
    real->Constraints().Start = "0.5";
    real->Constraints().Step = "0.25";
    table->GetFieldByName("Code")->Constraints().Unique = true;
    // The third `values` repeats 'a' and breaks uniqueness. That row had already taken Id 110, but
    // the step back frees 110 for the next row.
    EXPECT_EQ(Failure("local t = '@Tables:T' project.insert(t, 'Code')"
                      " project.values(t, 'a') project.values(t, 'b') project.values(t, 'a')"),
              "Uniqueness violation!");
    EXPECT_EQ(Column(table, "Id"), (QStringList{"100", "105"}));
    EXPECT_EQ(Column(table, "Code"), (QStringList{"a", "b"}));
    // Trace: Id goes 100, 105, 110 with step 5. Long starts at 10000000000 with the default step
    // of 1. Real goes 0.5, 0.75, 1 with step 0.25.
    EXPECT_TRUE(Run("project.insert('@Tables:T', 'Code') project.values('@Tables:T', 'c')"));
    EXPECT_EQ(Column(table, "Id"), (QStringList{"100", "105", "110"}));
    EXPECT_EQ(Column(table, "Long"), (QStringList{"10000000000", "10000000001", "10000000002"}));
    EXPECT_EQ(Column(table, "Real"), (QStringList{"0.5", "0.75", "1"}));

    // A generator never wraps round onto values the column may hold.
    id->Constraints().IntGenerator = INT32_MAX;
    // From INT32_MAX the next Id would be 2147483647 + 5 = 2147483652, which is past the int
    // range, so the row is refused.
    EXPECT_EQ(Failure("project.insert('@Tables:T', 'Code') project.values('@Tables:T', 'd')"),
              "The value ( 2147483652 ) has exceeded the limit!");
    // The refused row leaves no value in any column, and the Long generator is stepped back to its
    // last used value.
    EXPECT_EQ(table->RowsCount(), 3);
    EXPECT_EQ(Column(table, "Long").size(), 3);
    EXPECT_EQ(longId->Constraints().LongGenerator, 10000000002);
}

// Each case makes a one-column table with limits turned on, stores one Lua value, and checks
// either the stored text or the refusal message.
TEST_F(TableFunctions, ValuesAreStoredAsTheirFieldTypeWantsWithinTheLimits)
{
    const struct {
        TFieldType Type;
        const char* Min;
        const char* Max;
        const char* Value;
        QString Stored;  // when the value is taken
        QString Message; // when it is refused
    } cases[] = {
        {cftBoolean, "", "", "true", "-1", ""},
        {cftBoolean, "", "", "nil", "0", ""},
        {cftBoolean, "", "", "0", "-1", ""},
        {cftInt, "", "", "(1 << 32) + 7", "7", ""},
        {cftInt, "", "", "2.5", "0", ""},
        {cftInt, "0", "10", "10", "10", ""},
        {cftInt, "0", "10", "11", "", "The value ( 11 ) has exceeded the limit!"},
        {cftInt, " -5 ", "", "-6", "", "The value ( -6 ) has exceeded the limit!"},
        {cftLong, "", "", "1 << 40", "1099511627776", ""},
        {cftLong, "", "100", "101", "", "The value ( 101 ) has exceeded the limit!"},
        {cftNumber, "", "", "1/3", "0.333333333333333", ""},
        {cftNumber, "", "", "1e20", "1E20", ""},
        {cftNumber, "", "", "'0.00001'", "0.00001", ""},
        {cftNumber, "", "1.5", "2.25", "", "The value ( 2.25 ) has exceeded the limit!"},
        {cftNumber, "", "", "0/0", "", "The value ( NAN ) has exceeded the limit!"},
        {cftNumber, "", "", "-math.huge", "", "The value ( -INF ) has exceeded the limit!"},
        {cftChar, "", "", "'xyz'", "x", ""},
        {cftChar, "", "", "''", kNull, ""},
        {cftString, "2", "3", "'ab'", "ab", ""},
        {cftString, "2", "3", "'abcd'", "", "The value ( \"abcd\" ) has exceeded the limit!"},
        {cftString, "", "", "{}", "", ""},
        {cftAnyData, "", "", "12.5", "12.5", ""},
    };
    for (const auto& c : cases) {
        TTable* table = AddTable("T", {"V"});
        TField* field = Field(table, "V", c.Type);
        field->Constraints().Checkable = true;
        field->Constraints().Min = c.Min;
        field->Constraints().Max = c.Max;
        // The value is pasted into the script as Lua source, so cases can give expressions such as
        // 1/3.
        const QString script = QStringLiteral("project.insert('@Tables:T', 'V') project.values('@Tables:T', %1)").arg(c.Value);
        EXPECT_EQ(Failure(script), c.Message) << c.Value;
        // A refused value leaves the column with no row at all.
        EXPECT_EQ(field->Data(), c.Message.isEmpty() ? QStringList{c.Stored} : QStringList()) << c.Value;
        Project->TablesContainer()->Clear();
    }
}

// Each case starts from one stored row and checks whether a second row with the given value is
// refused.
TEST_F(TableFunctions, AUniqueFieldNeverTakesAValueARowHolds)
{
    const struct {
        TFieldType Type;
        const char* Held;
        const char* Value;
        bool Refused;
    } cases[] = {
        {cftString, "a", "'a'", true},
        {cftString, "a", "'A'", false},
        {cftInt, "7", "7", true},
        {cftChar, "x", "'x'", true},
        {cftChar, "x", "'xyz'", false}, // the whole text given is compared, not the character stored
        {cftBoolean, "-1", "true", true},
        {cftBoolean, "-1", "false", false},
    };
    for (const auto& c : cases) {
        TTable* table = AddTable("T", {"V"}, {{c.Held}});
        Field(table, "V", c.Type)->Constraints().Unique = true;
        const QString script = QStringLiteral("project.insert('@Tables:T', 'V') project.values('@Tables:T', %1)").arg(c.Value);
        EXPECT_EQ(Failure(script), c.Refused ? "Uniqueness violation!" : "") << c.Value;
        EXPECT_EQ(table->RowsCount(), c.Refused ? 1 : 2) << c.Value;
        Project->TablesContainer()->Clear();
    }
}

// ---- update and select -----------------------------------------------------------------------

TEST_F(TableFunctions, UpdateChangesOneValueOfTheCursorRow)
{
    // Id is the primary key, Serial is auto and Name is unique; the cursor is put on the second
    // row before the run.
    TTable* table = AddTable("T", {"Id", "Serial", "Name", "Flag", "Score"}, {{"1", "1", "a", "0", "1"}, {"2", "2", "b", "0", "2"}});
    table->GetFieldByName("Id")->Constraints().Primary = true;
    table->GetFieldByName("Serial")->Constraints().Auto = true;
    table->GetFieldByName("Name")->Constraints().Unique = true;
    Field(table, "Flag", cftBoolean);
    Field(table, "Score", cftNumber);
    table->SetCursor(1);
    // `update` changes one field of the cursor row at a time, storing the value as the field's
    // type: true becomes "-1" and 2.5 becomes "2.5".
    EXPECT_TRUE(Run("local t = '@Tables:T' project.update(t, 'Name', 'c') project.update(t, 'Flag', true)"
                    " project.update(t, 'Score', 2.5)"));
    EXPECT_EQ(Column(table, "Name"), (QStringList{"a", "c"}));
    EXPECT_EQ(Column(table, "Flag"), (QStringList{"0", "-1"}));
    EXPECT_EQ(Column(table, "Score"), (QStringList{"1", "2.5"}));

    const struct {
        const char* Script;
        QString Message;
    } refusals[] = {
        {"project.update('@Tables:T', 'Id', 5)", "Primary key or auto field updating error!"},
        {"project.update('@Tables:T', 'Serial', 5)", "Primary key or auto field updating error!"},
        {"project.update('@Tables:T', 'Missing', 5)", "Primary key or auto field updating error!"},
        {"project.update('@Tables:T', 'Name', 'a')", "Uniqueness violation!"},
        {"project.update('@Tables:T', 'Name', 'c')", "Uniqueness violation!"}, // the row's own value counts too
        {"project.update('@Tables:T', 'Name')", "The number of arguments must be three!"},
        {"project.setCursor('@Tables:T', -1) project.update('@Tables:T', 'Name', 'd')", "List index out of bounds (-1)"},
        {"project.setCursor('@Tables:T', 2) project.update('@Tables:T', 'Name', 'd')", "List index out of bounds (2)"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(Failure(r.Script), r.Message) << r.Script;
    // None of the refused updates changed Name.
    EXPECT_EQ(Column(table, "Name"), (QStringList{"a", "c"}));
}

TEST_F(TableFunctions, SelectGivesTheCursorValueAsItsTypeOrTheTypesEmptyValue)
{
    // The second row is all empty texts, to show what each type gives for an empty value.
    TTable* table = AddTable("T", {"B", "I", "L", "N", "C", "S", "D"},
                             {{"-1", "42", "10000000000", "3", "xy", "text", "any"}, {"", "", "", "", "", "", ""}});
    const TFieldType types[] = {cftBoolean, cftInt, cftLong, cftNumber, cftChar, cftString, cftAnyData};
    for (int i = 0; i < table->FieldsCount(); ++i)
        table->GetFieldByIndex(i)->SetFieldType(types[i]);
    // Each value prints as its text, its Lua type (`math.type` for numbers), and the length of its
    // text.
    const QString script = QStringLiteral(
        "local t = '@Tables:T'\n"
        "local function row() local s = {} for i, f in ipairs({'B', 'I', 'L', 'N', 'C', 'S', 'D'}) do\n"
        "  local v = project.select(t, f) s[i] = tostring(v) .. ':' .. (math.type(v) or type(v)) .. ':' .. #tostring(v) end\n"
        "  return table.concat(s, ' ') end\n"
        "project.first(t) print(row()) project.next(t) print(row()) project.prior(t) project.prior(t) print(row())");
    // Both the empty row and the cursor at -1 give these values: false, 0, 0.0, the zero character
    // for char, and the empty text for string and any-data fields. The char field gives only "x"
    // from "xy", and Long stays a Lua integer.
    const QString empty = QStringLiteral("false:boolean:5 0:integer:1 0:integer:1 0.0:float:3 %1:string:1 :string:0 :string:0").arg(kNull);
    EXPECT_EQ(Printed(script),
              (QStringList{"true:boolean:4 42:integer:2 10000000000:integer:11 3.0:float:3 x:string:1 text:string:4 any:string:3",
                           empty, empty}));
    EXPECT_EQ(Failure("project.first('@Tables:T') project.select('@Tables:T', 'Z')"), "Field named \"Z\" does not exist!");
    // Text in the column that does not parse as the field's type makes `select` fail instead of
    // giving 0.
    table->GetFieldByName("I")->Data().replace(0, "abc");
    EXPECT_EQ(Failure("project.first('@Tables:T') project.select('@Tables:T', 'I')"), "'abc' is not a valid integer value");
}

// `getFieldAsLuaTable` converts every row of a column to its type and returns them as a Lua array.
TEST_F(TableFunctions, AWholeColumnComesAsAnArrayOfItsType)
{
    TTable* table = AddTable("T", {"B", "I", "N", "C", "S"},
                             {{"-1", "1", "2.5", "x", "a"}, {"0", "-2", "1E20", "y", "b"}, {"true", "3", "0.1", "z", ""}});
    const TFieldType types[] = {cftBoolean, cftInt, cftNumber, cftChar, cftString};
    for (int i = 0; i < table->FieldsCount(); ++i)
        table->GetFieldByIndex(i)->SetFieldType(types[i]);
    // The stored text "true" also reads as true, and 1E20 comes back as a Lua float printed 1e+20.
    EXPECT_EQ(Printed(QString(kJoin) + "for _, f in ipairs({'B', 'I', 'N', 'C', 'S'}) do"
                                       " print(join(project.getFieldAsLuaTable('@Tables:T', f))) end"),
              (QStringList{"true|false|true", "1|-2|3", "2.5|1e+20|0.1", "x|y|z", "a|b|"}));
    // Unlike `select` on an all-empty row, which gave 0, an empty text in an int column makes the
    // whole column fail.
    table->GetFieldByName("I")->Data().replace(1, "");
    EXPECT_EQ(Failure("project.getFieldAsLuaTable('@Tables:T', 'I')"), "'' is not a valid integer value");
    EXPECT_EQ(Failure("project.getFieldAsLuaTable('@Tables:T', 'Z')"), "Field named \"Z\" does not exist!");
}

// ---- files -----------------------------------------------------------------------------------

TEST_F(TableFunctions, ATableIsSavedAsLinesOfValues)
{
    QTemporaryDir dir;
    TTable* table = AddTable("T", {"A", "B"}, {{"1", "a"}, {"2", "b"}});
    const QString file = dir.filePath("t.txt");
    // An empty file name makes the call return false rather than fail the run.
    EXPECT_EQ(Printed(QStringLiteral("print(project.saveTableAsTextFile('@Tables:T', '%1'),"
                                     " project.saveTableAsTextFile('@Tables:T', ''))").arg(file)),
              QStringList{"true\tfalse"});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, separates values with ";" and rows with CR
    // LF, and has no line break after the last row.
    EXPECT_EQ(written.readAll(), QByteArray("\xEF\xBB\xBF" "1;a\r\n2;b"));
    // Saving leaves the cursor on the last row.
    EXPECT_EQ(table->Cursor(), 1);
    // A path inside a directory that does not exist makes the run fail.
    EXPECT_FALSE(Failure(QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')").arg(dir.filePath("none/t.txt"))).isEmpty());
}

TEST_F(TableFunctions, AFileIsReadAsLinesThroughTheProjectsCharacterTranslation)
{
    QTemporaryDir dir;
    const auto write = [&](const char* Name, const QByteArray& Bytes) {
        QFile file(dir.filePath(Name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return dir.filePath(Name);
    };
    // The plain file uses CR LF, LF and a lone CR as line breaks, and a final break adds no empty
    // line.
    const QString plain = write("plain.txt", "a1\r\nba\nc\rlast\r\n");
    const QString utf8 = write("utf8.txt", "\xEF\xBB\xBF" + QString::fromUtf8("ş\nЖ").toUtf8());
    const QString utf16 = write("utf16.txt", QByteArray("\xFF\xFE", 2) + QByteArray("x\0\n\0y\0", 6));
    const QString ansi = write("ansi.txt", "caf\xE9");
    const QString empty = write("empty.txt", "");
    // Each pair maps the text before "=" to the text after it; as the expected lines show, 'a'
    // becomes 'b' and 'c' becomes 'd' in every file read.
    Project->SetTranslateChars({"a=b", " =x", "a=c", "\tc=d\t", "ab=c"});
    const QString script = QString(kJoin) + QStringLiteral(
        "for _, f in ipairs({'%1', '%2', '%3', '%4', '%5'}) do print(join(project.fileOpenAsTable(f))) end\n"
        "print(string.byte(project.fileOpenAsTable('%2')[1]))").arg(plain, utf8, utf16, ansi, empty);
    // The UTF-8 and UTF-16 files are recognized by their byte order marks. The file without a mark
    // that is not valid UTF-8 is read in the ANSI code page. The empty file gives an empty table.
    EXPECT_EQ(Printed(script),
              (QStringList{"b1|bb|d|lbst", QString::fromUtf8("ş|Ж"), "x|y", QString::fromUtf8("dbfé"), "", "20"}));
    EXPECT_EQ(Failure(QStringLiteral("project.fileOpenAsTable('%1')").arg(dir.filePath("missing.txt"))), "The file does not exist!");
    // A directory gets the same message as a missing file.
    EXPECT_EQ(Failure(QStringLiteral("project.fileOpenAsTable('%1')").arg(dir.path())), "The file does not exist!");
}

// A file is read a slice of a megabyte at a time: a line break of two characters, a character of
// two bytes and the line itself may span two slices, and a byte that is no UTF-8 after the first
// slice, or a character cut by the file's end, still makes the whole file read in the ANSI code
// page.
TEST_F(TableFunctions, AFileIsReadAcrossItsSlicesAsAWhole)
{
    QTemporaryDir dir;
    // 1 MiB. The filler is one byte short of it, so the byte after the filler is the last of the
    // first slice.
    constexpr qsizetype kSlice = qsizetype(1) << 20;
    const QByteArray filler(kSlice - 1, 'a');
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Printed; // the count of lines, the bytes of the first and last in Lua, the end of the last
    } cases[] = {
        {"CR LF across", filler + "\r\nb", "2\t1048575\t1\tb"},
        {"two bytes across", filler + "\xC5\x9F\nson", "2\t1048576\t3\tson"},
        {"a line of two slices", "bas\n" + filler + filler + "\r", "2\t3\t2097150\taaaa"},
        {"ANSI after the first slice", "ba\xC5\x9F\n" + filler + filler + "\ncaf\xE9", "3\t6\t5\tafé"},
        {"a character cut by the end", "ba\xC5\x9F\n" + filler + filler + "\xC5", "2\t6\t2097152\taaÅ"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        QFile file(dir.filePath("slices.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(item.Bytes), item.Bytes.size());
        file.close();
        EXPECT_EQ(Printed(QStringLiteral("local t = project.fileOpenAsTable('%1')\n"
                                         "print(#t, #t[1], #t[#t], t[#t]:sub(-4))").arg(file.fileName())),
                  QStringList{QString::fromUtf8(item.Printed)});
        // Clears the console between cases, so each case compares only its own printed line.
        Console.clear();
    }
}

// A file of 600 MB takes a table of its lines and little more: it took 4.4 GB, seven times the
// file, beyond the run's cap of 1 GB.
TEST_F(TableFunctions, AFileOfSixHundredMegabytesStaysWithinTheRunsCap)
{
    // The peak figures would also count the sanitizers' memory.
    if (UnderSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory hides the figures";
    QTemporaryDir dir;
    QFile file(dir.filePath("Şagirdlər.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1,000 lines of 998 bytes plus CR LF make a 1,000,000-byte block; 600 blocks give 600,000
    // lines and 600,000,000 bytes.
    const QByteArray line = QByteArray(998, 'x') + "\r\n";
    const QByteArray block = line.repeated(1000);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(file.write(block), block.size());
    file.close();
    // The peak is measured from the resident size just before the run, so the file writing above
    // does not count.
    ResetPeakMemory();
    const double before = ResidentMB();
    EXPECT_EQ(Printed(QStringLiteral("local t = project.fileOpenAsTable('%1') print(#t, #t[600000])").arg(file.fileName())),
              QStringList{"600000\t998"});
    const double peakMB = PeakResidentMB() - before;
    std::cout << "a file of 600 MB: " << peakMB << " MB\n";
    // The run may use at most its memory limit in MB plus 300 MB.
    EXPECT_LT(peakMB, double(TQuorimaLua::kMemoryLimit) / (1 << 20) + 300);
}

// ---- the database view -----------------------------------------------------------------------

class TFakeDatabaseView : public TDatabaseView {
public:
    // The fake registers itself as the view when built and removes itself when destroyed, so only
    // a test that holds one sees a view.
    TFakeDatabaseView() { SetDatabaseView(this); }
    ~TFakeDatabaseView() override { SetDatabaseView(nullptr); }
    // Only the shown table can be selected, and only while `Selected` is set.
    bool IsSelected(const TTable& Table) override { return &Table == Shown && Selected; }
    // A refresh succeeds only for the shown table, and `Refreshed` counts those refreshes alone.
    bool RefreshTable(const TTable& Table) override
    {
        // Throwing lets a test check that a failing view does not end the script.
        if (Fails)
            throw EQuorimaError("the view failed");
        Refreshed += &Table == Shown;
        return &Table == Shown;
    }
    const TTable* Shown = nullptr;
    bool Selected = false;
    bool Fails = false;
    int Refreshed = 0;
};

TEST_F(TableFunctions, TheDatabaseViewAnswersForTheTableItShows)
{
    const QString script = "print(project.isselected('@Tables:T'), project.refreshTable('@Tables:T'),"
                           " project.isselected('@Tables:U'), project.refreshTable('@Tables:U'))";
    TTable* table = AddTable("T", {"A"});
    AddTable("U", {"A"});
    // With no view registered, both calls answer false for every table.
    EXPECT_EQ(Printed(script), QStringList{"false\tfalse\tfalse\tfalse"}); // headless
    TFakeDatabaseView view;
    view.Shown = table;
    view.Selected = true;
    EXPECT_EQ(Printed(script), QStringList{"true\ttrue\tfalse\tfalse"});
    // Only table T's refresh reached the shown table.
    EXPECT_EQ(view.Refreshed, 1);
    view.Fails = true;
    // The thrown error becomes a false result instead of a failed run.
    EXPECT_EQ(Printed("print(project.refreshTable('@Tables:T'))"), QStringList{"false"});
}

} // namespace
