#pragma once

#include <QDialog>

class TActionButton;
class TCategoryButtons;
class TQuorima;
class TTable;

// A table's functions: its action buttons in their categories. Pressing a button runs the script
// it names, with the table as the sender and a walk over the scanned sheets for the script.
class TFormFunctions : public QDialog {
    Q_OBJECT

public:
    explicit TFormFunctions(TQuorima* Quorima);

    TTable* Table() const { return fTable; }
    void SetTable(TTable* Value) { fTable = Value; }

    // What the openers do: the window, translated, with Table's buttons that show on the desktop,
    // shown modally.
    static void Execute(TTable& Table);

    TCategoryButtons* CategoryButtonsActions;

    // Runs the button's script; a failure is reported in the error box and the window stays.
    void CategoryButtonsActionsButtonClicked(TActionButton* Button);

private:
    TQuorima* fQuorima;
    TTable* fTable = nullptr;
};
