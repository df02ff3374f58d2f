#pragma once

#include <QDialog>
#include <map>
#include <vector>

#include "shell/FilterCriteria.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSetFilter;
class TDataSetModel;

// The filter builder of the data-set view: the view's filter as a tree of groups and conditions
// that the user edits. A group's button chooses how it joins its items (AND, OR, NOT AND, NOT OR)
// and adds conditions and groups to it; a condition names a column, an operator and a value. The
// filter can be saved to and opened from ".flt" files. Ok and Apply set the view's filter; a
// value that does not read as its column's type is marked and keeps the filter from being set.
class TFormFilterBuilder : public QDialog {
    Q_OBJECT

public:
    // The indexes of the items leading from the root to a node; empty for the root.
    using TPath = std::vector<int>;

    TFormFilterBuilder(TDataSetFilter& Filter, const TDataSetModel& Records, QWidget* Owner = nullptr);

    const TFilterNode& Criteria() const { return fCriteria; }
    // Shows Criteria (a lone condition as the one item of an AND root) without applying it.
    void SetCriteria(TFilterNode Criteria);

    // The editing steps that the rows offer.
    void AddCondition(const TPath& Group);
    void AddGroup(const TPath& Group);
    void RemoveRow(const TPath& Path);
    void ClearAll();
    void SetGroupOperator(const TPath& Group, TFilterGroupOperator Operator);

    // The row that shows the node at Path; nil when there is none.
    QWidget* RowOf(const TPath& Path) const;

    // Sets the view's filter to the criteria; false, setting nothing, when a value is not valid
    // (the user is told which).
    bool Apply();
    // The buttons' file steps: a file dialog, then the file read into the builder or written.
    void OpenFilter();
    void SaveFilterAs();

    // Opens the builder over the view's filter: true when it was closed with Ok.
    static bool Execute(TDataSetFilter& Filter, const TDataSetModel& Records, QWidget* Owner);

    QTreeWidget* TreeCriteria;
    QPushButton* ButtonOpen;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonApply;

private:
    TFilterNode& NodeAt(const TPath& Path);
    void Rebuild();
    void AddRows(QTreeWidgetItem* Item, const TFilterNode& Node, const TPath& Path);
    QWidget* NewGroupRow(const TFilterNode& Group, const TPath& Path);
    QWidget* NewConditionRow(const TFilterNode& Condition, const TPath& Path);
    QString ChooseFile(bool Save);

    TDataSetFilter& fFilter;
    const TDataSetModel& fRecords;
    TFilterNode fCriteria;
    std::map<TPath, QWidget*> fRows;
};
