#pragma once

#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

#include "shell/FilterCriteria.h"

// What the data-set view shows of its records: the records for which the filter's criteria hold
// (all of them while the filter is off or holds no condition), sorted by the typed values. The
// criteria are kept while the filter is switched off, so switching it on again restores them.
class TDataSetFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // A condition of the search bar: the column's text is LIKE Pattern.
    struct TCondition {
        int Column;
        QString Pattern;
    };

    bool Active() const { return fActive; }
    void SetActive(bool Value);
    const TFilterNode& Criteria() const { return fCriteria; }
    // Criteria replace the present ones and the filter is switched on.
    void SetCriteria(TFilterNode Criteria);
    // The search bar's filter: the records in which any of the conditions holds.
    void SetConditions(const std::vector<TCondition>& Conditions);
    // No condition, filter off.
    void ClearFilter();
    // A column's own filter (FilterCriteria.h), or nil; setting one switches the filter on.
    const TFilterNode* ColumnFilter(int Column) const;
    void SetColumnFilter(int Column, std::optional<TFilterNode> Item);

    // The record of a shown row.
    int RecordOfRow(int Row) const { return mapToSource(index(Row, 0)).row(); }
    // The shown row of a record, -1 when the filter hides it.
    int RowOfRecord(int Record) const;

signals:
    // The criteria or the switch changed.
    void FilterChanged();

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;

private:
    void Refilter();

    bool fActive = false;
    TFilterNode fCriteria;
};
