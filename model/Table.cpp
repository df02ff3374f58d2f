/*
 * Keeps a table as a list of fields, each a column of string values with its name, type, comment,
 * visual parameters and constraints; the first column's length is the row count. A cursor selects
 * the row that the field-data getters read and that Delete removes; Next stops at the row count
 * and Prior at -1, and the row exporters move it. A record holds the events, then the cursor, top
 * row and field count, then the functions, then each field. Reading evens the columns to one
 * length, also when the record breaks off.
 */
#include "model/Table.h"

#include "model/Actions.h"
#include "model/AtomicFile.h"
#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/ScriptBridge.h"
#include "model/StringListDecoder.h"
#include "model/ValueStream.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <limits>
#include <new>

// ---- field ----------------------------------------------------------------------------------

TField::TField(TQuorima* Quorima, TTable* Table)
    : TQuorimaObject(Quorima, Table), fTable(Table),
      fFieldVisualParams(std::make_unique<TFieldVisualParams>(Quorima))
{
}

TField::~TField() = default;

// Size of one value: 4 for int, 8 for long and number, the longest stored value for string and
// any-data (0 for an empty column), and 1 for every other type.
int TField::GetMaxSize() const
{
    switch (fFieldType) {
    case cftInt: return 4;
    case cftLong:
    case cftNumber: return 8;
    case cftString:
    case cftAnyData: {
        qsizetype longest = 0;
        for (qsizetype row = 0; row < fData.size(); ++row)
            longest = std::max(longest, fData.View(row).size());
        return int(longest);
    }
    case cftBoolean:
    case cftChar: break;
    }
    return 1;
}

std::unique_ptr<TField> TField::Clone(TQuorima* Quorima, TTable* Table) const
{
    auto clone = std::make_unique<TField>(Quorima, Table);
    CopyTo(clone.get());
    return clone;
}

// Copies all but the owning table, which Target keeps from its constructor; the visual parameters
// go into Target's own object.
void TField::CopyTo(TField* Target) const
{
    if (!Target)
        return;
    Target->fName = fName;
    Target->fFieldType = fFieldType;
    Target->fComment = fComment;
    fFieldVisualParams->CopyTo(Target->fFieldVisualParams.get());
    Target->fConstraints = fConstraints;
    Target->fData = fData;
}

// ReadDataFromStream reads back this layout: a list of name, type and comment, the visual
// parameters, the constraints, a list holding the row count, then a list of all values.
void TField::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteString(fName);
    Writer.WriteEnum(fFieldType);
    Writer.WriteString(fComment);
    Writer.WriteListEnd();
    fFieldVisualParams->WriteDataToStream(Writer);
    fConstraints.WriteDataToStream(Writer);
    Writer.WriteListBegin();
    Writer.WriteInteger(int32_t(fData.size()));
    Writer.WriteListEnd();
    Writer.WriteListBegin();
    for (qsizetype row = 0; row < fData.size(); ++row)
        Writer.WriteString(fData.View(row));
    Writer.WriteListEnd();
}

// Values is one decoder shared by all fields of a table read; it turns the stored row count of
// values into fData.
void TField::ReadDataFromStream(TValueReader& Reader, TStringListDecoder& Values)
{
    Reader.ReadListBegin();
    fName = Reader.ReadString();
    fFieldType = Reader.ReadEnum(cftAnyData);
    fComment = Reader.ReadString();
    Reader.ReadListEnd();
    fFieldVisualParams->ReadDataFromStream(Reader);
    fConstraints.ReadDataFromStream(Reader);
    Reader.ReadListBegin();
    const int32_t count = Reader.ReadCount();
    Reader.ReadListEnd();
    Reader.ReadListBegin();
    Values.Read(Reader, count, fData);
    Reader.ReadListEnd();
}

// ---- table ----------------------------------------------------------------------------------

TTable::TTable(TQuorima* Quorima, TPage* Page, TContainer* Container)
    : TQuorimaComponent(Quorima, Page, Container, ectTable, stNone, veElement),
      fEvents(std::make_unique<TTableEvents>(Quorima, this)),
      fFunctions(std::make_unique<TActions>(Quorima, this))
{
}

TTable::~TTable() = default;

TField* TTable::AddField()
{
    fFields.push_back(std::make_unique<TField>(Quorima(), this));
    return fFields.back().get();
}

int TTable::RowsCount() const
{
    return fFields.empty() ? 0 : int(fFields.front()->Data().size());
}

TField* TTable::GetFieldByIndex(int index) const
{
    return index >= 0 && index < FieldsCount() ? fFields[size_t(index)].get() : nullptr;
}

TField* TTable::GetFieldByName(const QString& FieldName) const
{
    const auto found = std::find_if(fFields.begin(), fFields.end(),
                                    [&](const auto& field) { return field->Name() == FieldName; });
    return found == fFields.end() ? nullptr : found->get();
}

namespace {

QString ValueAt(const TField* Field, int32_t Row)
{
    // Empty for no field, a negative row or a row past this field's own column, so a short column
    // reads as empty values.
    return Field && Row >= 0 && Row < Field->Data().size() ? Field->Data()[Row] : QString();
}

} // namespace

QString TTable::GetFieldDataByIndex(int index) const
{
    // A cursor of -1 or at the row count gives an empty string; ValueAt then checks the field's
    // own column.
    return fCursor < RowsCount() ? ValueAt(GetFieldByIndex(index), fCursor) : QString();
}

QString TTable::GetFieldDataByName(const QString& FieldName) const
{
    return fCursor < RowsCount() ? ValueAt(GetFieldByName(FieldName), fCursor) : QString();
}

void TTable::Next()
{
    // Stops one past the last row: with 3 rows the cursor goes 0, 1, 2, 3 and stays at 3.
    if (fCursor < RowsCount())
        ++fCursor;
}

void TTable::Prior()
{
    if (fCursor >= 0)
        --fCursor;
}

void TTable::Delete()
{
    // The cursor row leaves every column that reaches it; the cursor stays put, so it then stands
    // on the following row, or at the row count after deleting the last row.
    if (fCursor < 0 || fCursor >= RowsCount())
        return;
    for (auto& field : fFields)
        if (fCursor < field->Data().size())
            field->Data().removeAt(fCursor);
}

void TTable::Truncate()
{
    fCursor = -1;
    fStateTopRow = 0;
    for (auto& field : fFields) {
        field->Constraints().ResetGenerators();
        field->Data().clear();
    }
}

void TTable::UnCheckAllFields()
{
    for (auto& field : fFields)
        field->Check = false;
}

QString TTable::RowAsLine(int32_t Row)
{
    // Moves the cursor to Row, so after RowsAsLines or an export of a table with rows it stands on
    // the last row. Values are joined by ';' as stored.
    fCursor = Row;
    QStringList values;
    for (const auto& field : fFields)
        values.append(ValueAt(field.get(), Row));
    return values.join(u';');
}

QStringList TTable::RowsAsLines()
{
    QStringList lines;
    for (int32_t row = 0; row < RowsCount(); ++row)
        lines.append(RowAsLine(row));
    return lines;
}

bool TTable::ExportDataToFile(const QString& FileName, const std::function<void()>& AfterEachRow)
{
    if (FileName.isEmpty())
        return false;
    // The file is these three bytes, then the rows in UTF-8 with CRLF between them and none after
    // the last; a table without rows gives the three bytes alone. AfterEachRow runs once per row
    // and is handed on to the save.
    QByteArray bytes("\xEF\xBB\xBF");
    for (int32_t row = 0; row < RowsCount(); ++row) {
        if (row > 0)
            bytes += "\r\n";
        bytes += RowAsLine(row).toUtf8();
        if (AfterEachRow)
            AfterEachRow();
    }
    SaveFileAtomically(FileName, bytes, AfterEachRow);
    return true;
}

bool TTable::ExportDataToStringList(QStringList* DataList)
{
    if (!DataList)
        return false;
    *DataList = RowsAsLines();
    return true;
}

QString TTable::FieldNamesText() const
{
    QStringList names;
    for (const auto& field : fFields)
        names.append(u'"' + field->Name() + u'"');
    return names.join(u',');
}

void TTable::CopyFieldsAsStringToClipboard() const
{
    // The clipboard needs the GUI application; headless there is none to copy to.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(FieldNamesText());
}

void TTable::DestroyScriptsRefrencesFromFunctions(const TScript* Script)
{
    fFunctions->DestroyScriptsRefrences(Script);
}

void TTable::DestroyImageStyleRefrencesFromFunctions(const TImageStyle* ImageStyle)
{
    fFunctions->DestroyImageStyleRefrences(ImageStyle);
}

bool TTable::PadColumns()
{
    qsizetype rows = 0;
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    qsizetype held = 0;
    for (const auto& field : fFields) {
        rows = std::max(rows, field->Data().size());
        shortest = std::min(shortest, field->Data().size());
        held += field->Data().size();
    }
    // Padding mends a column or two that lost values. A table missing more values than it holds
    // is no such damage: padding it would build far more than the file holds (a long column
    // beside thousands of empty ones), so it is cut to its shortest column instead.
    const bool mendable = rows * qsizetype(fFields.size()) - held <= held;
    for (auto& field : fFields) {
        if (mendable)
            field->Data().resize(rows);
        else
            field->Data().resize(shortest);
    }
    return mendable;
}

TQuorimaComponent* TTable::CloneInto(TContainer* Target) const
{
    return CloneChildInto(*this, Target, nullptr);
}

// Target's fields and functions are replaced by clones owned by Target; the events are copied into
// Target's existing events object.
void TTable::CopyTo(TTable* Target) const
{
    if (!Target)
        return;
    TQuorimaComponent::CopyTo(Target);
    Target->fFields.clear();
    for (const auto& field : fFields)
        Target->fFields.push_back(field->Clone(Target->Quorima(), Target));
    Target->fCursor = fCursor;
    Target->fStateTopRow = fStateTopRow;
    fEvents->CopyTo(Target->fEvents.get());
    Target->fFunctions = fFunctions->Clone(Target->Quorima(), Target);
}

void TTable::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteHeader(Writer);
    fEvents->WriteDataToStream(Writer, Version);
    Writer.WriteListBegin();
    Writer.WriteInteger(fCursor);
    Writer.WriteInteger(fStateTopRow);
    Writer.WriteInteger(FieldsCount());
    Writer.WriteListEnd();
    fFunctions->WriteDataToStream(Writer, Version);
    for (const auto& field : fFields)
        field->WriteDataToStream(Writer);
}

void TTable::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    ReadHeader(ReadHeaderToo, Reader);
    fEvents->ReadDataFromStream(Reader, Version);
    Reader.ReadListBegin();
    // Cursor and top row are taken unchecked; the field-data getters check the cursor against the
    // rows.
    fCursor = Reader.ReadInteger();
    fStateTopRow = Reader.ReadInteger();
    const int32_t count = Reader.ReadCount();
    Reader.ReadListEnd();
    fFunctions->ReadDataFromStream(Reader, Version);
    // Also a record that breaks off leaves every row with every field.
    struct TPadOnExit {
        TTable* Table;
        // Runs on every exit, normal or by exception; a destructor is implicitly noexcept, so an
        // exception escaping it would call std::terminate.
        ~TPadOnExit()
        {
            // Padding asks for memory; out of it, the failure under way is what the caller hears,
            // and the table that failed to read goes with it.
            try {
                Table->PadColumns();
            } catch (const std::bad_alloc&) {
            }
        }
    } pad{this};
    TStringListDecoder values; // done before the padding, also when the record breaks off
    // Each field is added before it is read, so one whose record breaks off stays in the table and
    // is padded with the rest.
    for (int32_t i = 0; i < count; ++i)
        AddField()->ReadDataFromStream(Reader, values);
    values.Finish();
    // A table that lost more values than it kept fails the read here, with its columns already cut
    // to equal length.
    if (!PadColumns())
        throw EReadError::InvalidPropertyValue();
}
