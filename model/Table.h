#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "model/FieldConstraints.h"
#include "model/QuorimaComponent.h"
#include "model/StringColumn.h"

class TActions;
class TFieldVisualParams;
class TImageStyle;
class TScript;
class TStringListDecoder;
class TTable;
class TTableEvents;

enum TFieldType : uint8_t { cftBoolean, cftInt, cftLong, cftNumber, cftChar, cftString, cftAnyData };

// A column of a project table. Every value is kept as text whatever the type; the type tells the
// views and scripts how to present, check and convert it.
class TField : public TQuorimaObject {
public:
    TField(TQuorima* Quorima, TTable* Table);
    ~TField() override;

    // Marks the fields named by the script insert; never stored.
    bool Check = false;

    const QString& Name() const { return fName; }
    void SetName(const QString& Value) { fName = Value; }
    TFieldType FieldType() const { return fFieldType; }
    void SetFieldType(TFieldType Value) { fFieldType = Value; }
    const QString& Comment() const { return fComment; }
    void SetComment(const QString& Value) { fComment = Value; }
    TTable* Table() const { return fTable; }
    TFieldVisualParams* FieldVisualParams() const { return fFieldVisualParams.get(); }
    // The getters of the constraints store their texts trimmed, hence the non-const access.
    const TFieldConstraints& Constraints() const { return fConstraints; }
    TFieldConstraints& Constraints() { return fConstraints; }
    void SetConstraints(const TFieldConstraints& Value) { fConstraints = Value; }
    // The values, row by row. Whoever adds or removes a row does so in every field of the table.
    const TStringColumn& Data() const { return fData; }
    TStringColumn& Data() { return fData; }

    // The text size the data-set view gives the column.
    int GetMaxSize() const;

    std::unique_ptr<TField> Clone(TQuorima* Quorima, TTable* Table) const;
    void CopyTo(TField* Target) const;

    void WriteDataToStream(TValueWriter& Writer) const;
    // The values are read through Values, which may decode them later: they are there once
    // Values has finished.
    void ReadDataFromStream(TValueReader& Reader, TStringListDecoder& Values);

private:
    QString fName;
    TFieldType fFieldType = cftBoolean;
    QString fComment;
    TTable* fTable;
    std::unique_ptr<TFieldVisualParams> fFieldVisualParams;
    TFieldConstraints fConstraints;
    TStringColumn fData;
};

// A table of the project: columns of text values, a row cursor, the scripts of its events and
// its own action buttons.
class TTable : public TQuorimaComponent {
public:
    using TFieldList = std::vector<std::unique_ptr<TField>>;

    TTable(TQuorima* Quorima, TPage* Page, TContainer* Container);
    ~TTable() override;

    // -1: before the first row; RowsCount: past the last. Any value is stored as given.
    int32_t Cursor() const { return fCursor; }
    void SetCursor(int32_t Value) { fCursor = Value; }
    // The first data row the table grid shows, kept with the table.
    int32_t StateTopRow() const { return fStateTopRow; }
    void SetStateTopRow(int32_t Value) { fStateTopRow = Value; }
    TTableEvents* Events() const { return fEvents.get(); }
    TActions* Functions() const { return fFunctions.get(); }

    const TFieldList& Fields() const { return fFields; }
    TField* AddField();
    // Frees every field with its values.
    void ClearFields() { fFields.clear(); }
    int FieldsCount() const { return int(fFields.size()); }
    // The number of values of the first field.
    int RowsCount() const;
    bool Empty() const { return RowsCount() == 0; }
    bool Bof() const { return Empty() || fCursor == -1; }
    bool Eof() const { return Empty() || fCursor == RowsCount(); }

    TField* GetFieldByIndex(int index) const;
    // Exact, case-sensitive name.
    TField* GetFieldByName(const QString& FieldName) const;
    // The field's value at the cursor; empty without such a field or row.
    QString GetFieldDataByIndex(int index) const;
    QString GetFieldDataByName(const QString& FieldName) const;

    void First() { fCursor = 0; }
    void Last() { fCursor = RowsCount() - 1; }
    void Next();
    void Prior();
    // Removes the row at the cursor; the cursor then stands on the next row or at the end.
    void Delete();
    // Removes every row and restarts the generators; the fields stay.
    void Truncate();
    void UnCheckAllFields();

    // The rows as text: values separated by ";", rows by CR LF, no header, no quoting; the file is
    // UTF-8 with a byte-order mark. An empty file name writes nothing and gives false; a file that
    // cannot be written raises EFileError and keeps its old content. Both leave the cursor on the
    // last row. AfterEachRow is called after each row is made, and between two slices of the
    // file as it is written: an exception out of it ends the export, and the file keeps its old
    // content.
    bool ExportDataToFile(const QString& FileName, const std::function<void()>& AfterEachRow = {});
    bool ExportDataToStringList(QStringList* DataList);
    // The field names in column order, each in double quotes, separated by commas.
    QString FieldNamesText() const;
    void CopyFieldsAsStringToClipboard() const;

    // Empties the action-button references to a deleted script or image style.
    void DestroyScriptsRefrencesFromFunctions(const TScript* Script);
    void DestroyImageStyleRefrencesFromFunctions(const TImageStyle* ImageStyle);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TTable* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // Walks the rows with the cursor and gives each as one line of text.
    QStringList RowsAsLines();
    QString RowAsLine(int32_t Row);
    // Columns of unequal length (a damaged file) get empty values so every row has every field;
    // false when the damage was too large to mend and the columns were cut instead.
    bool PadColumns();

    int32_t fCursor = -1;
    int32_t fStateTopRow = 0;
    std::unique_ptr<TTableEvents> fEvents;
    std::unique_ptr<TActions> fFunctions;
    TFieldList fFields;
};
