#pragma once

#include <QFrame>
#include <QTreeView>
#include <functional>

#include "shell/TableExport.h"

class QLabel;
class TIndicatorColumn;
class TDataSetFilter;
class TDataSetHeader;
class TFilterBar;
class TDataSetGrouping;
class TDataSetModel;
class TPrintDevice;
class TTable;

// The records of the data-set view: whole rows selected, several at a time (also by the check
// boxes of the indicator column), sorted by a click on a column's header, filtered from the
// header's buttons; the grid's empty-view text while there is nothing to show.
class TDataSetGridView : public QTreeView {
    Q_OBJECT

public:
    explicit TDataSetGridView(QWidget* Parent);

    TDataSetHeader& ColumnHeader() const;
    // Beside the view, in its frame (TFrameDataSet puts it there).
    TIndicatorColumn* Indicator = nullptr;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

// The indicator column at the left of the records, which stays in place when they scroll
// sideways: a check box on each data row (none on group rows and group footers), ticked while
// the row is selected. A click on a row's box ticks or unticks that row alone and makes it the
// focused row; the other rows keep their selection.
class TIndicatorColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 24;

    // Made beside View, in Parent.
    TIndicatorColumn(TDataSetGridView& View, QWidget* Parent);

    // The check box of a row in the column's own coordinates; empty for a row without one or one
    // that is out of sight.
    QRect CheckBoxRect(const QModelIndex& Row) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    // Where the view's rows start in the column.
    int RowsTop() const;
    QRect RowRect(const QModelIndex& Row) const;
    static bool HasCheckBox(const QModelIndex& Row);

    TDataSetGridView& fView;
};

// The group panel over the records: a column header dragged onto it groups the records by that
// column; a click on a grouped column's button ungroups it. Empty, it shows the grid's hint.
class TGroupPanel : public QFrame {
    Q_OBJECT

public:
    TGroupPanel(TDataSetGrouping& Grouping, TDataSetGridView& View);

    // Shows the grouped columns' buttons, or the hint.
    void Refresh();
    void AddGroupColumn(int Column);
    void RemoveGroupColumn(int Column);

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TDataSetGrouping& fGrouping;
    TDataSetGridView& fView;
    // The header's viewport, watched for drags; the filter only compares events against it.
    QWidget* fHeaderViewport = nullptr;
    QLabel* fHint;
    QList<QWidget*> fButtons;
    QPoint fPressed;
    int fPressedSection = -1;
};

// The footer under the records: each column's summary over the records shown, under its column.
class TDataSetFooter : public QWidget {
    Q_OBJECT

public:
    TDataSetFooter(TDataSetGridView& View, TDataSetModel& Records, TDataSetFilter& Filter);

    // The summary text of a column over the records shown, whole, as exports write it; empty
    // without a footer summary.
    QString SummaryText(int Column) const;
    // True when a column has a footer summary.
    bool HasSummaries() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    // The summary value of a column over the records shown (invalid without one) and its format.
    QVariant Summary(int Column) const;
    const QString& Format(int Column) const;

    TDataSetGridView& fView;
    TDataSetModel& fRecords;
    TDataSetFilter& fFilter;
};

// The read-only database view of one project table: its rows copied into typed records that the
// user sorts, filters, totals and selects. From here the identifiers of records are deleted from
// every table of the project, and the result pages of the selected records are printed.
class TFrameDataSet : public QFrame {
    Q_OBJECT

public:
    explicit TFrameDataSet(QWidget* Parent = nullptr);

    TTable* Table() const { return fTable; }
    // Binds Table, rebuilds the records and the columns, and clears the filter; nil unbinds the
    // view and empties it.
    void SetTable(TTable* Table);
    // Copies the table's rows again, keeping the view's sorting and filter.
    void BuildDataSet(TTable* Table);
    // Empties the records and unbinds the view (the windows' close buttons).
    void FreeDataSet();

    TDataSetGridView* cxGridDBTableView;
    TDataSetModel* ClientDataSet;
    TDataSetFilter* Filter;
    TDataSetGrouping* Grouping;
    TGroupPanel* GroupPanel;
    TDataSetFooter* Footer;
    TFilterBar* FilterBar;

    // The row of the view that shows Record (invalid when the filter hides it).
    QModelIndex IndexOfRecord(int Record) const;
    // The records shown, in the order shown.
    std::vector<int> RecordsShown() const;

    // The column of the table's identifying field, -1 without one: its first primary field, the
    // field by which deleting identifiers matches the rows of every table.
    int PrimaryColumn() const { return fPrimaryColumn; }
    // The record of the focused row, -1 when none.
    int FocusedRecord() const;
    // The record on which the table's cursor stands for the focused row: the focused record, or
    // on a group row or a group's footer the group's first record; -1 while nothing is shown.
    int CurrentRecord() const;
    // True when the view shows Table and the record at the table's cursor is shown and selected.
    bool IsCursorSelected(const TTable& Table) const;

    // The records whose check boxes are ticked (the selected ones), in the order shown: the
    // records printed.
    std::vector<int> CheckedRecords() const;

    // After a confirmation, the identifier of the focused record (none on a group row or a
    // group's footer), or those of every record shown, are deleted from every table whose first
    // primary field holds them exactly as the shown table stores them. Only while the view is
    // visible and bound to a table with an identifying field.
    void DeleteIdentifierFromAllTables();
    void DeleteIdentifiersFromAllTables();
    // Runs after a deletion changed the project's tables (the main window rebuilds its own view).
    std::function<void()> AfterDeletion;

    // Prints the result pages of the checked records in the order shown; the result script gets
    // each record's identifier as the table stores it.
    void PrintFiltered();
    void PrintFiltered(TPrintDevice& Device);

    // The view as the export buttons write it: every record shown, in the order shown.
    TExportSheet ExportSheet() const;

    void cxGridDBTableViewFocusedRecordChanged();
    void cxGridDBTableViewCellDblClick();

private:
    bool CanDelete() const;
    // The view is rebuilt whenever the records, the filter, the sorting or the groups change: the
    // selected and the focused records are kept across.
    void KeepSelection();
    void RestoreSelection();
    std::vector<int> fKeptRecords;
    int fKeptCurrent = -1;
    // Deletes Identifier from every table of the project whose first primary field holds it.
    void DeleteIdentifier(const QString& Identifier);
    void FinishDeletion();

    TTable* fTable = nullptr;
    int fPrimaryColumn = -1;
};
