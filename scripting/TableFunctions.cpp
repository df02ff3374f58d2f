// The table functions of the package: the cursor, counts, rows appended in two steps (insert
// names the fields, values appends a row), update and select of one value, whole columns, and
// tables written to and read from text files.

#include "scripting/PackageFamilies.h"

#include "model/Errors.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Table.h"
#include "model/TextConvert.h"
#include "scripting/DatabaseView.h"
#include "scripting/LuaText.h"
#include "scripting/PackageCall.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ScriptWrites.h"
#include "scripting/TextFileLines.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <vector>

namespace {

// What a Nullable field holds when an insert leaves it out: one character of code 0.
const QString kNullText = QString(QChar(0));

[[noreturn]] void RaiseExceeded(const QString& ValueText)
{
    throw EQuorimaError::FromMessageRow(42, {ValueText});
}

template <typename T>
void CheckLimits(T Value, T Min, T Max, const QString& ValueText)
{
    if (Value < Min || Value > Max)
        RaiseExceeded(ValueText);
}

// The field's value in the table's cursor row; empty when the cursor is not on a row.
QString CursorValue(const TTable& Table, const TField& Field)
{
    const int row = Table.Cursor();
    return row >= 0 && row < Field.Data().size() ? Field.Data()[row] : QString();
}

// The text that the script value at Index becomes in Field, after the field's limit test and
// its uniqueness test against every row, the cursor row of an update included. The uniqueness
// test compares the text given exactly; for a character field that is the whole text, of which
// the field keeps the first character.
QString FieldText(const TPackageCall& Call, int Index, TField& Field)
{
    TFieldConstraints& constraints = Field.Constraints();
    QString text;
    QString compared; // when it is not the stored text
    switch (Field.FieldType()) {
    case cftBoolean:
        text = Call.Flag(Index) ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    case cftInt: {
        const int32_t value = Call.Int32(Index);
        text = QString::number(value);
        if (constraints.Checkable)
            CheckLimits(value, constraints.GetMinInt(), constraints.GetMaxInt(), text);
        break;
    }
    case cftLong: {
        const int64_t value = Call.Integer(Index);
        text = QString::number(value);
        if (constraints.Checkable)
            CheckLimits(value, constraints.GetMinLong(), constraints.GetMaxLong(), text);
        break;
    }
    case cftNumber: {
        const double value = Call.Number(Index);
        text = FloatToText(value);
        // "NAN" or "INF" could never be read back as a number.
        if (!std::isfinite(value))
            RaiseExceeded(text);
        if (constraints.Checkable)
            CheckLimits(value, constraints.GetMinNumber(), constraints.GetMaxNumber(), text);
        break;
    }
    case cftChar:
        compared = Call.Text(Index);
        text = compared.isEmpty() ? QString(QChar(0)) : compared.left(1);
        break;
    case cftString:
        text = Call.Text(Index);
        if (constraints.Checkable)
            CheckLimits<qsizetype>(text.size(), constraints.GetMinInt(), constraints.GetMaxInt(),
                                   QLatin1Char('"') + text + QLatin1Char('"'));
        break;
    case cftAnyData:
        text = Call.Text(Index);
        break;
    }
    if (constraints.Unique && Field.Data().contains(Field.FieldType() == cftChar ? compared : text))
        throw EQuorimaError::FromMessageRow(43);
    return text;
}

// The next value of a generator: Start at first, then the last value plus Step. A value beyond
// the type is refused rather than wrapped round onto values the column may already hold.
template <typename T>
T NextGeneratorValue(T& Generator, bool& Started, T Start, T Step)
{
    T next = Start;
    if (Started) {
        if constexpr (std::is_floating_point_v<T>) {
            next = Generator + Step;
            if (!std::isfinite(next))
                RaiseExceeded(FloatToText(next));
        } else if (__builtin_add_overflow(Generator, Step, &next)) {
            RaiseExceeded(FloatToText(double(Generator) + double(Step)));
        }
    }
    Generator = next;
    Started = true;
    return next;
}

// The value of a field that the insert did not name: the next generated value of an Auto number
// field, the null text of a Nullable one, and otherwise the empty text, so that every column
// keeps the same number of rows.
QString UnnamedFieldText(TField& Field)
{
    TFieldConstraints& c = Field.Constraints();
    if (c.Auto) {
        switch (Field.FieldType()) {
        case cftInt:
            return QString::number(NextGeneratorValue(c.IntGenerator, c.IntGeneratorStart, c.GetStartInt(), c.GetStepInt()));
        case cftLong:
            return QString::number(NextGeneratorValue(c.LongGenerator, c.LongGeneratorStart, c.GetStartLong(), c.GetStepLong()));
        case cftNumber:
            return FloatToText(NextGeneratorValue(c.NumberGenerator, c.NumberGeneratorStart, c.GetStartNumber(), c.GetSteptNumber()));
        default:
            break;
        }
    }
    return c.Nullable ? kNullText : QString();
}

// One row appended field by field. Unless it is committed, it takes back every value appended
// and every generator step taken, so that a row that fails leaves the table as it was.
class TRowAppend {
public:
    TRowAppend() = default;
    TRowAppend(const TRowAppend&) = delete;
    TRowAppend& operator=(const TRowAppend&) = delete;
    ~TRowAppend()
    {
        if (fCommitted)
            return;
        for (auto it = fFields.rbegin(); it != fFields.rend(); ++it) {
            if (it->Appended)
                it->Field->Data().removeLast();
            it->Field->SetConstraints(it->Saved);
        }
    }

    // The next field of the row, as it is before its value is made (making it moves generators).
    void Begin(TField& Field) { fFields.push_back({&Field, Field.Constraints()}); }
    void Append(const QString& Text)
    {
        fFields.back().Field->Data().append(Text);
        fFields.back().Appended = true;
    }
    void Commit() { fCommitted = true; }

private:
    struct TFieldState {
        TField* Field;
        TFieldConstraints Saved;
        bool Appended = false;
    };
    std::vector<TFieldState> fFields;
    bool fCommitted = false;
};

// ---- functions of one table link -----------------------------------------------------------

template <bool (TTable::*Property)() const>
int TableFlag(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    Call.PushFlag((Call.Table(1)->*Property)());
    return 1;
}

template <int (TTable::*Property)() const>
int TableInteger(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    Call.PushInteger((Call.Table(1)->*Property)());
    return 1;
}

template <void (TTable::*Operation)()>
int TableOperation(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    (Call.Table(1)->*Operation)();
    return 0;
}

// The memory of the rows First to Last (inclusive) of every field, which their removal gives back to
// the run.
size_t RowsMemory(const TTable& Table, qsizetype First, qsizetype Last)
{
    size_t bytes = 0;
    for (const auto& field : Table.Fields())
        for (qsizetype row = std::max<qsizetype>(First, 0); row <= Last && row < field->Data().size(); ++row)
            bytes += TQuorimaLua::TableMemoryOf(field->Data()[row]);
    return bytes;
}

int Delete(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    TTable* table = Call.Table(1);
    const size_t freed = RowsMemory(*table, table->Cursor(), table->Cursor());
    table->Delete();
    Call.Host().ReleaseTableMemory(freed);
    return 0;
}

int Truncate(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    TTable* table = Call.Table(1);
    const size_t freed = RowsMemory(*table, 0, table->RowsCount());
    table->Truncate();
    Call.Host().ReleaseTableMemory(freed);
    return 0;
}

int SetCursor(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    Call.Table(1)->SetCursor(Call.Int32(2));
    return 0;
}

// ---- rows ----------------------------------------------------------------------------------

int Insert(TPackageCall& Call)
{
    Call.ExpectAtLeastTwoArgs();
    TTable* table = Call.Table(1);
    TQuorima& quorima = Call.Quorima();
    table->UnCheckAllFields();
    quorima.insert_table = table;
    quorima.insert_fields_count = Call.ArgCount() - 1;
    for (int i = 2; i <= Call.ArgCount(); ++i) {
        TField* field = Call.Field(*table, i);
        if (field->Check)
            throw EQuorimaError::FromMessageRow(36);
        field->Check = true;
    }
    for (const auto& field : table->Fields()) {
        const TFieldConstraints& constraints = field->Constraints();
        if (!field->Check && !constraints.Auto && !constraints.Nullable)
            throw EQuorimaError::FromMessageRow(39);
        if (field->Check && constraints.Auto)
            throw EQuorimaError::FromMessageRow(40);
    }
    return 0;
}

// The values go to the named fields in the table's column order, not in the order of the names
// given to insert.
int Values(TPackageCall& Call)
{
    Call.ExpectAtLeastTwoArgs();
    TTable* table = Call.Table(1);
    const TQuorima& quorima = Call.Quorima();
    if (table != quorima.insert_table)
        throw EQuorimaError::FromMessageRow(37);
    if (Call.ArgCount() - 1 != quorima.insert_fields_count)
        throw EQuorimaError::FromMessageRow(38);
    TRowAppend row;
    int argument = 2;
    for (const auto& field : table->Fields()) {
        row.Begin(*field);
        const QString text = field->Check ? FieldText(Call, argument++, *field) : UnnamedFieldText(*field);
        Call.Host().ChargeTableMemory(TQuorimaLua::TableMemoryOf(text));
        row.Append(text);
    }
    row.Commit();
    return 0;
}

int Update(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    TTable* table = Call.Table(1);
    TField* field = table->GetFieldByName(Call.Text(2));
    if (!field || field->Constraints().Primary || field->Constraints().Auto)
        throw EQuorimaError::FromMessageRow(48);
    const int row = table->Cursor();
    const QString text = FieldText(Call, 3, *field);
    if (row < 0 || row >= field->Data().size())
        throw EQuorimaError::FromMessageRow(349, {QString::number(row)});
    Call.Host().ChargeTableMemory(TQuorimaLua::TableMemoryOf(text));
    Call.Host().ReleaseTableMemory(TQuorimaLua::TableMemoryOf(field->Data()[row]));
    field->Data().replace(row, text);
    return 0;
}

void PushEmptyValue(const TPackageCall& Call, TFieldType Type)
{
    switch (Type) {
    case cftBoolean: Call.PushFlag(false); return;
    case cftInt:
    case cftLong: Call.PushInteger(0); return;
    case cftNumber: Call.PushNumber(0); return;
    case cftChar: Call.PushText(kNullText); return;
    case cftString:
    case cftAnyData: Call.PushText(QString()); return;
    }
}

int Select(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const TTable* table = Call.Table(1);
    const TField* field = Call.Field(*table, 2);
    const QString text = CursorValue(*table, *field);
    if (text.isEmpty())
        PushEmptyValue(Call, field->FieldType());
    else if (field->FieldType() == cftChar)
        Call.PushText(text.left(1));
    else
        Call.PushFieldValue(field->FieldType(), text);
    return 1;
}

int GetFieldAsLuaTable(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const TTable* table = Call.Table(1);
    const TField* field = Call.Field(*table, 2);
    const TStringColumn& values = field->Data();
    Call.PushArray(values.size(), [&](qsizetype i) { Call.PushFieldValue(field->FieldType(), values[i]); });
    return 1;
}

// ---- files ---------------------------------------------------------------------------------

// A long table is made into text with a look at the stop window after each row; a stop leaves the
// file as it was.
int SaveTableAsTextFile(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    TTable* table = Call.Table(1);
    TQuorimaLua& host = Call.Host();
    const QString fileName = Call.FileName(2);
    TScriptWrites::Of(host).Check(fileName, TScriptWrites::wWrite);
    Call.PushFlag(table->ExportDataToFile(fileName, [&host] { host.Look(); }));
    return 1;
}

// The project's character translation of read files: a line "a=b" (blanks and control
// characters around it do not count) turns a into b; the first line for a character wins.
QHash<QChar, QChar> CharTranslation(const TProject* Project)
{
    QHash<QChar, QChar> translation;
    if (!Project)
        return translation;
    for (const QString& line : Project->TranslateChars()) {
        const QString rule = TrimText(line);
        if (rule.size() == 3 && rule[1] == u'=' && !translation.contains(rule[0]))
            translation.insert(rule[0], rule[2]);
    }
    return translation;
}

// The file's lines go into the new table as they are read: a line at a time is all that is held
// outside Lua, and the stop is looked at as the file is read.
int FileOpenAsTable(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const QString fileName = Call.FileName(1);
    if (!QFileInfo(fileName).isFile())
        throw EQuorimaError::FromMessageRow(82);
    const QHash<QChar, QChar> translation = CharTranslation(Call.Quorima().Project());
    Call.NewArray(0);
    qsizetype count = 0;
    ReadTextFileLines(fileName, Call.Host(), [&](QString& Line) {
        if (!translation.isEmpty())
            for (QChar& c : Line)
                c = translation.value(c, c);
        Call.PushText(Line);
        Call.SetArrayItem(++count);
    });
    return 1;
}

// ---- the database view ---------------------------------------------------------------------

int IsSelected(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    Call.PushFlag(DatabaseView().IsSelected(*Call.Table(1)));
    return 1;
}

int RefreshTable(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const TTable* table = Call.Table(1);
    bool refreshed = false;
    try {
        refreshed = DatabaseView().RefreshTable(*table);
    } catch (const std::exception&) {
        // A view that could not be rebuilt is reported to the script, not raised.
    }
    Call.PushFlag(refreshed);
    return 1;
}

} // namespace

void AddTableFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"bof", TableFlag<&TTable::Bof>},
        {"eof", TableFlag<&TTable::Eof>},
        {"empty", TableFlag<&TTable::Empty>},
        {"rowsCount", TableInteger<&TTable::RowsCount>},
        {"fieldsCount", TableInteger<&TTable::FieldsCount>},
        {"getCursor", TableInteger<&TTable::Cursor>},
        {"setCursor", SetCursor},
        {"first", TableOperation<&TTable::First>},
        {"last", TableOperation<&TTable::Last>},
        {"next", TableOperation<&TTable::Next>},
        {"prior", TableOperation<&TTable::Prior>},
        {"delete", Delete},
        {"truncate", Truncate},
        {"insert", Insert},
        {"values", Values},
        {"update", Update},
        {"select", Select},
        {"getFieldAsLuaTable", GetFieldAsLuaTable},
        {"saveTableAsTextFile", SaveTableAsTextFile},
        {"fileOpenAsTable", FileOpenAsTable},
        {"isselected", IsSelected},
        {"refreshTable", RefreshTable},
    });
}
