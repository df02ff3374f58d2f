/*
 * Tests a table component. The tests cover writing its record in the 2.0 and 1.0 formats and
 * reading it back, cursor navigation, row deletion, truncation, text export, copying, and how
 * damaged or oversized records fail. The fixture creates tables in the project's tables root, and
 * `TableOf` adds named columns and then appends each row's values field by field. `ReadBack` reads
 * a record into a new table and checks that the reader used all of it. `NewTableRecord` builds the
 * expected record of a new, empty table with a given run of event references spliced in, so that
 * the 2.0 and 1.0 forms differ only in that run.
 */
#include "model/Actions.h"
#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/Table.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// It starts with a space so that repeated copies concatenate into one valid hex string.
const char* const kEmptyReference = " 01 12 00 00 00 00 00";

class Tables : public TModelFixture {
protected:
    // Each new table is added to the tables root, which names it; the first one in a fixture is
    // `Table1`.
    TTable* NewTable() { return Project->TablesContainer()->NewChild<TTable>(nullptr); }

    // A table with the columns given and the rows given, row by row.
    TTable* TableOf(const QStringList& Names, const QList<QStringList>& Rows)
    {
        TTable* table = NewTable();
        for (const QString& name : Names)
            table->AddField()->SetName(name);
        // Every row must hold at least as many entries as Names, since `row[i]` is read for each
        // column; columns get equal lengths only if every row does.
        for (const QStringList& row : Rows)
            for (int i = 0; i < Names.size(); ++i)
                table->GetFieldByIndex(i)->Data().append(row[i]);
        return table;
    }

    // The record of a table read back into a new table of the tables root.
    TTable* ReadBack(const QByteArray& Record, TFileVersion Version)
    {
        // The new table is made in the tables root before reading, so references in the record
        // resolve against the same project.
        TTable* table = NewTable();
        TValueReader reader(Record);
        table->ReadDataFromStream(true, reader, Version);
        EXPECT_TRUE(reader.AtEnd());
        return table;
    }

    QByteArray NewTableRecord(const char* Events)
    {
        // Events is inserted between the fixed head and the cursor part; a new table writes five
        // empty event references in 2.0 and three in 1.0.
        return HexBytes((std::string("01 03 00 00 00 01 06 06 \"Table1\" 09 00") + Events
                         + " 01 02 FF 02 00 02 00 00"                       // cursor -1, top row 0, no fields
                           " 01 03 F0 00 02 28 02 04 08 08 08 08 02 00 00" // functions: 240, 40, 4, flags, none
                         + kEmptyReference)                                  // no font style
                            .c_str());
    }
};

// A Count of zero or less gives an empty string, so `NewTableRecord` then gets no event references
// at all.
std::string Repeat(const char* Text, int Count)
{
    std::string out;
    for (int i = 0; i < Count; ++i)
        out += Text;
    return out;
}

} // namespace

TEST_F(Tables, RecordOfANewTable)
{
    TTable* table = NewTable();
    EXPECT_EQ(table->Name(), "Table1");
    const QByteArray record = RecordOf(*table);
    // With five empty event references the record of a new table is 81 bytes.
    EXPECT_EQ(ToHex(record), ToHex(NewTableRecord(Repeat(kEmptyReference, 5).c_str())));
    EXPECT_EQ(record.size(), 81);
    // Version 1.0 writes two event references fewer than 2.0, with the rest unchanged.
    EXPECT_EQ(ToHex(RecordOf(*table, TFileVersion::v1_0)), ToHex(NewTableRecord(Repeat(kEmptyReference, 3).c_str())));
}

TEST_F(Tables, VersionOneRecordGainsEmptyDatabaseModeEvents)
{
    auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    TTable* source = TableOf({"Id", "Mark"}, {{"1", "a"}, {"2", "b"}});
    source->Events()->OnDbClickRecord()->SetScript(script);
    // The database-mode events are not part of a 1.0 record, so this script is lost in the round
    // trip below while the click script survives.
    source->Events()->OnBeginEditInDatabaseMode()->SetScript(script); // not in a 1.0 record
    source->SetCursor(1);
    source->SetStateTopRow(16);

    TTable* back = ReadBack(RecordOf(*source, TFileVersion::v1_0), TFileVersion::v1_0);
    EXPECT_EQ(back->Events()->OnDbClickRecord()->Script(), script);
    EXPECT_EQ(back->Events()->OnBeginEditInDatabaseMode()->Script(), nullptr);
    EXPECT_EQ(back->Cursor(), 1);
    EXPECT_EQ(back->StateTopRow(), 16);
    EXPECT_EQ(back->GetFieldByName("Mark")->Data(), QStringList({"a", "b"}));

    const QByteArray record = RecordOf(*back);
    // Written again in 2.0, the table gains empty references for the events that 1.0 could not
    // hold.
    EXPECT_TRUE(record.contains(HexBytes("09 00 01 12 00 00 00 00 00 01 12 00 00 00 00 00 01 06 01 \"0\" 00"
                                         " 01 12 00 00 00 00 00 01 12 00 00 00 00 00 01 02 01")));
    // A second round trip, this time entirely in 2.0, reproduces the same bytes, so nothing
    // further is lost.
    EXPECT_EQ(RecordOf(*ReadBack(record, TFileVersion::v2_0)), record);
}

TEST_F(Tables, NavigationStopsAtBothEnds)
{
    TTable* empty = TableOf({"A"}, {});
    // On an empty table, any cursor value, whether negative, zero or past the end, counts as both
    // start and end.
    for (int cursor : {-1, 0, 5}) {
        empty->SetCursor(cursor);
        EXPECT_TRUE(empty->Bof() && empty->Eof()) << cursor;
    }
    // `Last` on an empty table leaves the cursor at -1, while `First` always moves it to 0.
    empty->Last();
    EXPECT_EQ(empty->Cursor(), -1);
    empty->First();
    EXPECT_EQ(empty->Cursor(), 0);
    EXPECT_TRUE(empty->Bof());

    TTable* table = TableOf({"A"}, {{"x"}, {"y"}});
    table->Last();
    table->Next();
    table->Next();
    // `Next` stops at the row count, 2 here, one past the last row, where reading any field gives
    // an empty string.
    EXPECT_EQ(table->Cursor(), 2);
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->GetFieldDataByIndex(0), "");
    table->First();
    table->Prior();
    table->Prior();
    // `Prior` stops at -1, one before the first row.
    EXPECT_EQ(table->Cursor(), -1);
    EXPECT_TRUE(table->Bof());
    table->Next();
    EXPECT_EQ(table->GetFieldDataByName("A"), "x");
    EXPECT_EQ(table->GetFieldDataByName("a"), ""); // names are case-sensitive
    // A field index beyond the last column also reads as empty rather than failing.
    EXPECT_EQ(table->GetFieldDataByIndex(1), "");
}

TEST_F(Tables, DeleteRemovesTheRowAtTheCursor)
{
    TTable* table = TableOf({"A", "B"}, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    table->SetCursor(2);
    // Cursor 2 is the last of three rows, so "3" and "c" go; the cursor stays at 2, which is now
    // past the end.
    table->Delete();
    EXPECT_EQ(table->RowsCount(), 2);
    EXPECT_EQ(table->Cursor(), 2);
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->GetFieldByIndex(1)->Data(), QStringList({"a", "b"}));
    // A cursor of -1, or one equal to the row count, points at no row, so `Delete` removes
    // nothing.
    for (int cursor : {-1, 2}) {
        table->SetCursor(cursor);
        table->Delete();
        EXPECT_EQ(table->RowsCount(), 2);
    }
    table->First();
    // Deleting row 0 shifts the former row 1 up into the cursor's place.
    table->Delete();
    EXPECT_EQ(table->GetFieldDataByName("A"), "2");
    EXPECT_EQ(table->GetFieldDataByName("B"), "b");
}

TEST_F(Tables, TruncateKeepsFieldsAndRestartsGenerators)
{
    TTable* table = TableOf({"Id"}, {{"1"}, {"2"}});
    TField* field = table->GetFieldByIndex(0);
    field->FieldVisualParams()->SetWidth(150);
    field->Constraints().IntGenerator = 2;
    field->Constraints().IntGeneratorStart = true;
    field->Constraints().NumberGenerator = 2.5;
    field->Constraints().Start = "1";
    table->SetCursor(1);
    table->SetStateTopRow(3);
    // `Truncate` drops every row, resets cursor and top row, and zeroes the generators, but keeps
    // the field, its start value and its width.
    table->Truncate();
    EXPECT_EQ(table->FieldsCount(), 1);
    EXPECT_EQ(table->RowsCount(), 0);
    EXPECT_EQ(table->Cursor(), -1);
    EXPECT_EQ(table->StateTopRow(), 0);
    EXPECT_EQ(field->Constraints().IntGenerator, 0);
    EXPECT_FALSE(field->Constraints().IntGeneratorStart);
    EXPECT_EQ(field->Constraints().NumberGenerator, 0);
    EXPECT_EQ(field->Constraints().Start, "1");
    EXPECT_EQ(field->FieldVisualParams()->Width(), 150);
}

TEST_F(Tables, TextExportWritesRowsWithoutHeaderOrQuoting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.txt");
    TTable* table = TableOf({"N", "L"}, {{"1", "a"}, {"2", "b"}});
    ASSERT_TRUE(table->ExportDataToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds a UTF-8 byte order mark, then rows whose values are joined by ";" and
    // separated by CRLF, with no line break after the last row.
    EXPECT_EQ(ToHex(file.readAll()), "EF BB BF 31 3B 61 0D 0A 32 3B 62");
    // After export the cursor rests on the last row written, 1 for two rows.
    EXPECT_EQ(table->Cursor(), 1);

    QStringList lines;
    EXPECT_TRUE(table->ExportDataToStringList(&lines));
    EXPECT_EQ(lines, QStringList({"1;a", "2;b"}));
    // A null list or an empty path returns false, while an unwritable path throws (next test).
    EXPECT_FALSE(table->ExportDataToStringList(nullptr));
    EXPECT_FALSE(table->ExportDataToFile(""));

    TTable* empty = TableOf({"N", "L"}, {});
    ASSERT_TRUE(empty->ExportDataToFile(path));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An empty table still writes the byte order mark, and its cursor stays at -1.
    EXPECT_EQ(ToHex(file.readAll()), "EF BB BF");
    EXPECT_EQ(empty->Cursor(), -1);
}

TEST_F(Tables, TextExportToAnUnwritablePlaceRaises)
{
    TTable* table = TableOf({"N"}, {{"1"}});
    EXPECT_THROW(table->ExportDataToFile("/nonexistent-folder/rows.txt"), EFileError);
}

TEST_F(Tables, FieldsAndTheirValuesRoundTrip)
{
    // The values include non-ASCII text, an empty string and a ";", so the round trip covers them
    // unchanged.
    TTable* table = TableOf({"Id", "Name", "Note"}, {{"1", "Ələsgər", ""}, {"2", "Пётр", "x;y"}});
    TField* id = table->GetFieldByIndex(0);
    id->SetFieldType(cftInt);
    id->SetComment("key");
    id->Constraints().Primary = true;
    id->Constraints().Auto = true;
    id->Constraints().Step = "1";
    id->FieldVisualParams()->SetMask("99");
    table->GetFieldByIndex(2)->SetFieldType(cftAnyData);
    auto* category = table->Functions()->AddCategory();
    category->SetText("Tools");
    category->AddButton()->SetText("Run");

    const QByteArray record = RecordOf(*table);
    TTable* back = ReadBack(record, TFileVersion::v2_0);
    EXPECT_EQ(back->Name(), "Table1"); // the stored name, beside the original
    // The read table writes byte-for-byte the same record, so every field setting, constraint,
    // mask and function category survived the read.
    EXPECT_EQ(RecordOf(*back), record);
    EXPECT_EQ(back->GetFieldByIndex(0)->FieldType(), cftInt);
    EXPECT_TRUE(back->GetFieldByIndex(0)->Constraints().Primary);
    EXPECT_EQ(back->GetFieldByIndex(1)->Data(), QStringList({"Ələsgər", "Пётр"}));
    // Each read field is bound to the table that read it.
    EXPECT_EQ(back->GetFieldByIndex(0)->Table(), back);
    EXPECT_EQ(back->Functions()->Categories().size(), 1u);
}

TEST_F(Tables, ColumnsOfUnequalLengthArePadded)
{
    TTable* table = TableOf({"A", "B"}, {{"1", "x"}});
    table->GetFieldByIndex(1)->Data().append("y"); // B has two values, A one
    TTable* back = ReadBack(RecordOf(*table), TFileVersion::v2_0);
    // Reading pads the shorter column with empty strings up to the longest: A gets "" as its
    // second value.
    EXPECT_EQ(back->RowsCount(), 2);
    EXPECT_EQ(back->GetFieldByIndex(0)->Data(), QStringList({"1", ""}));
    EXPECT_EQ(back->GetFieldByIndex(1)->Data(), QStringList({"x", "y"}));
}

TEST_F(Tables, LongColumnsReadBackExactly)
{
    // Columns long enough to be decoded beside the reading, among short ones, in every string form.
    TTable* table = NewTable();
    const QString names[] = {QString::fromUtf8("Əliyev Rəşad"), QString::fromUtf8("Иванова Мария"),
                             QString::fromUtf8("Şahin Gökçe"), "Smith", "", QString(300, u'z')};
    for (int f = 0; f < 6; ++f) {
        TField* field = table->AddField();
        field->SetName(QString::fromUtf8("Sütun %1").arg(f));
        // Even columns hold numbers `row * f`; odd columns cycle through the names with a suffix
        // `row % (f + 3)`, mixing long non-ASCII, short, empty and 300-character values.
        for (int row = 0; row < 20000; ++row)
            field->Data() << (f % 2 ? names[(row + f) % 6] + QString::number(row % (f + 3)) : QString::number(row * f));
    }
    TTable* back = ReadBack(RecordOf(*table), TFileVersion::v2_0);
    ASSERT_EQ(back->FieldsCount(), 6);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(back->GetFieldByIndex(f)->Data(), table->GetFieldByIndex(f)->Data()) << f;

    // A damaged value deep in a long column fails the read at once, and the columns stay even.
    QByteArray damaged = RecordOf(*table);
    // Column 2 holds `row * 2`, so its last value, at row 19999, is "39998".
    const qsizetype value = damaged.indexOf(HexBytes("06 05 \"39998\"")); // the last value of column 2
    ASSERT_GT(value, 0);
    // Overwriting the value's type byte with the `vaInt8` tag turns it into a value of another
    // kind.
    damaged[value] = char(vaInt8);
    TTable* cut = NewTable();
    TValueReader reader(damaged);
    EXPECT_THROW(cut->ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError);
    // Even after the failure, every column of the partly read table has exactly `RowsCount`
    // values.
    for (const auto& field : cut->Fields())
        EXPECT_EQ(field->Data().size(), cut->RowsCount());
}

TEST_F(Tables, ColumnsMissingMoreThanTheyHoldAreNotPadded)
{
    // One long column beside many empty ones: padding would build hundreds of MB from a record of
    // less than one.
    TTable* table = NewTable();
    // The single field of 100000 values is left unnamed; only the 400 empty fields get names.
    table->AddField()->Data() = QStringList(100000, QStringLiteral("1"));
    for (int i = 0; i < 400; ++i)
        table->AddField()->SetName(QString::fromUtf8("Sütun %1").arg(i));
    const QByteArray record = RecordOf(*table);
    // Padding every empty column up to 100000 rows would mean 40 million strings, built from a
    // record of under 1 MB.
    ASSERT_LT(record.size(), 1 << 20);

    TTable* back = NewTable();
    TValueReader reader(record);
    ResetPeakMemory();
    const double resident = ResidentMB();
    try {
        back->ReadDataFromStream(true, reader, TFileVersion::v2_0);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        // The read is rejected with the same message used for any invalid value, rather than being
        // padded.
        EXPECT_EQ(e.Message(), "Invalid property value");
    }
    // Peak memory is checked only without sanitizers, since these change memory use; growth must
    // stay under 100 MB.
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - resident, 100);
    }
    for (const auto& field : back->Fields())
        EXPECT_EQ(field->Data().size(), back->RowsCount());
}

TEST_F(Tables, DamagedRecordsRaiseReadErrors)
{
    TTable* table = TableOf({"A"}, {{"1"}, {"2"}});
    const QByteArray good = RecordOf(*table);
    // A record of a table with no fields has the same length as good up to where good's first
    // field begins, so its size is that offset.
    const qsizetype fieldStart = RecordOf(*TableOf({}, {})).size();
    struct TDamage {
        const char* What;
        QByteArray Bytes;
    };
    auto patched = [&](qsizetype Offset, const char* Hex) {
        QByteArray bytes = good;
        const QByteArray patch = HexBytes(Hex);
        // Each patch overwrites bytes in place at Offset, keeping the record's length except where
        // the patch is longer.
        bytes.replace(Offset, patch.size(), patch);
        return bytes;
    };
    const qsizetype fieldTypeAt = fieldStart + 4; // 01 06 01 "A" <type>
    const qsizetype fieldCountAt = 51 + 5;        // 01 02 FF 02 00 <count>
    const qsizetype rowCountAt = good.indexOf(HexBytes("01 02 02 00 01"), fieldStart) + 1;
    const TDamage damages[] = {
        {"field type beyond the last", patched(fieldTypeAt, "07")},
        {"negative field count", patched(fieldCountAt, "02 FF")},
        {"field count beyond the data", patched(fieldCountAt, "04 FF FF FF 7F")},
        {"negative row count", patched(rowCountAt, "02 FE")},
        {"row value of another kind", patched(good.size() - 4, "02 01")},
    };
    for (const TDamage& damage : damages) {
        try {
            ReadBack(damage.Bytes, TFileVersion::v2_0);
            ADD_FAILURE() << damage.What;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid property value") << damage.What;
        }
    }
    // Every prefix of good, from empty to one byte short, must throw, and the partly read table
    // must keep its columns of equal length.
    for (qsizetype size = 0; size < good.size(); ++size) {
        TTable* cut = NewTable();
        const QByteArray bytes = good.left(size);
        TValueReader reader(bytes);
        EXPECT_THROW(cut->ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError) << size;
        for (const auto& field : cut->Fields())
            EXPECT_EQ(field->Data().size(), cut->RowsCount()) << size;
    }
}

TEST_F(Tables, CopyToSharesScriptsAndCopiesFields)
{
    auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    TTable* source = TableOf({"A"}, {{"1"}});
    source->Events()->OnAddRecord()->SetScript(script);
    source->Functions()->AddCategory()->AddButton()->ScriptBridge()->SetScript(script);
    source->GetFieldByIndex(0)->Check = true;
    // The clone is added to the same tables root, which names it.
    auto* copy = static_cast<TTable*>(source->CloneInto(Project->TablesContainer()));
    EXPECT_EQ(copy->Name(), "Table11");
    EXPECT_EQ(copy->GetFieldByIndex(0)->Table(), copy);
    EXPECT_EQ(copy->GetFieldByIndex(0)->Data(), QStringList({"1"}));
    copy->GetFieldByIndex(0)->Data().replace(0, "changed");
    // The source's cursor is on no row, so reading at the cursor gives ""; the stored value is
    // checked directly on the next line.
    EXPECT_EQ(source->GetFieldDataByIndex(0), "");
    EXPECT_EQ(source->GetFieldByIndex(0)->Data()[0], "1");

    // The copy shares the script rather than copying it, so clearing references to it empties both
    // the source's and the copy's event and button.
    Project->DestroyScriptsRefrencesFromTableEvents(script);
    Project->DestroyScriptsRefrencesFromTableFunctions(script);
    for (TTable* table : {source, copy}) {
        EXPECT_EQ(table->Events()->OnAddRecord()->Script(), nullptr);
        EXPECT_EQ(table->Functions()->Categories()[0]->Buttons()[0]->ScriptBridge()->Script(), nullptr);
    }
}

TEST_F(Tables, SizesNamesAndChecks)
{
    TTable* table = TableOf({"A", "B"}, {{"abc", "x"}, {"de", "yz"}});
    TField* a = table->GetFieldByIndex(0);
    // Fixed-size types report a constant size; string and any-data report the longest value in the
    // column, 3 for "abc".
    const std::pair<TFieldType, int> sizes[] = {{cftBoolean, 1}, {cftInt, 4}, {cftLong, 8}, {cftNumber, 8},
                                                {cftChar, 1}, {cftString, 3}, {cftAnyData, 3}};
    for (const auto& [type, size] : sizes) {
        a->SetFieldType(type);
        EXPECT_EQ(a->GetMaxSize(), size) << int(type);
    }
    // Each name is quoted and the names are joined by commas.
    EXPECT_EQ(table->FieldNamesText(), "\"A\",\"B\"");
    a->Check = true;
    table->UnCheckAllFields();
    EXPECT_FALSE(a->Check);
}
