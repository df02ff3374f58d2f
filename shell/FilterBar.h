#pragma once

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class TColumnFilterPopup;
class TDataSetFilter;
class TDataSetHeader;
class TDataSetModel;

// The filter bar under the data-set view's records: the filter as a line of text, a switch that
// turns it off and on again, the filter builder and a button that clears the filter. It opens the
// columns' filter lists from the header's buttons, and the custom filter from those lists.
class TFilterBar : public QFrame {
    Q_OBJECT

public:
    TFilterBar(TDataSetHeader& Header, TDataSetFilter& Filter, const TDataSetModel& Records);

    // Shows the filter and the grid's texts as they stand.
    void Refresh();

    // The filter list of a column, opened under its header button.
    TColumnFilterPopup* ShowColumnFilter(int Column);
    void ShowCustomFilter(int Column);
    void ShowFilterBuilder();

    QCheckBox* CheckBoxActive;
    QLabel* LabelFilter;
    QPushButton* ButtonFilterBuilder;
    QPushButton* ButtonClearFilter;

protected:
    // The grid's texts change when the main window is translated, after the bar was made.
    void showEvent(QShowEvent* Event) override;

private:
    TDataSetHeader& fHeader;
    TDataSetFilter& fFilter;
    const TDataSetModel& fRecords;
    QPointer<TColumnFilterPopup> fPopup;
};
