#pragma once

#include <QDialog>
#include <optional>

#include "shell/FilterCriteria.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDataSetFilter;
class TDataSetModel;

// The custom filter of one column: up to two conditions on the column, joined by AND or OR. Ok
// makes them the column's own filter; with neither operator chosen the column has none.
class TFormCustomFilter : public QDialog {
    Q_OBJECT

public:
    TFormCustomFilter(const TDataSetModel& Records, int Column, QWidget* Owner = nullptr);

    // Shows a column's filter: one condition, or a group of two (a filter of another shape shows
    // its first two conditions).
    void ShowColumnFilter(const TFilterNode* Item);
    // The filter the dialog sets up; none when neither row has an operator.
    std::optional<TFilterNode> ColumnFilter() const;

    // Opens the dialog over Filter's filter of Column; Ok sets the column's filter. True when
    // the filter was set.
    static bool Execute(TDataSetFilter& Filter, const TDataSetModel& Records, int Column, QWidget* Owner);

    QLabel* LabelShowRowsWhere;
    QLabel* LabelColumn;
    QComboBox* ComboOperator1;
    QComboBox* ComboValue1;
    QRadioButton* RadioAnd;
    QRadioButton* RadioOr;
    QComboBox* ComboOperator2;
    QComboBox* ComboValue2;
    QLabel* LabelAnySingleCharacter;
    QLabel* LabelAnyCharacters;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    std::optional<TFilterNode> RowCondition(const QComboBox& Operator, const QComboBox& Value) const;
    void ShowRow(QComboBox& Operator, QComboBox& Value, const TFilterNode* Condition);
    void ButtonOkClick();

    const TDataSetModel& fRecords;
    int fColumn;
};
