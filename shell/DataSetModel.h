#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVariant>
#include <vector>

#include "model/Table.h"

// The rows of a project table copied into typed values for the data-set view: Booleans, 32- and
// 64-bit integers, floats and texts by the field types. A stored text that does not read as its
// type is shown as an empty cell. Read-only; record k is table row k.
class TDataSetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the rows of Table (nil empties the model); the columns stay those of the table.
    void BuildDataSet(const TTable* Table);
    const TTable* Table() const { return fTable; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // The typed value of a record's field (invalid for an empty cell).
    const QVariant& Value(int Record, int Column) const { return fRecords[Record][Column]; }
    // The value as the view shows it and the filters and text exports read it.
    QString Text(int Record, int Column) const;
    const TField* Field(int Column) const;

private:
    const TTable* fTable = nullptr;
    std::vector<std::vector<QVariant>> fRecords;
};

// What the view shows of the records: the records in which any of the filter's conditions holds
// (all of them while the filter is off or has no condition), sorted by the typed values. A
// condition is the grid's LIKE: "%" stands for any series of characters, "_" for any single
// character, letter case aside.
class TDataSetFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    struct TCondition {
        int Column;
        QString Pattern;
    };

    bool Active() const { return fActive; }
    const std::vector<TCondition>& Conditions() const { return fConditions; }
    // Conditions replace the present ones and the filter is switched on.
    void SetConditions(std::vector<TCondition> Conditions);
    // No condition, filter off.
    void ClearFilter();

    // The record of a shown row.
    int RecordOfRow(int Row) const { return mapToSource(index(Row, 0)).row(); }
    // The shown row of a record, -1 when the filter hides it.
    int RowOfRecord(int Record) const;

    static bool Like(const QString& Text, const QString& Pattern);

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;

private:
    bool fActive = false;
    std::vector<TCondition> fConditions;
};
