#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QPushButton;
class QToolButton;
class QWidget;
class TFrameDataSet;
class TFrameGrid;
class TTable;

// The table window that a script opens modally over one table: the editor grid and the database
// view of the table, one at a time, with the table's functions, search, deletion of identifiers,
// result printing and the exports of the database view. OK and Cancel close it with their result;
// the close box counts as Cancel.
class TFormGridShow : public QDialog {
    Q_OBJECT

public:
    TFormGridShow();

    // Opens the window over Table captioned Title; true when it was closed with OK.
    // AfterDeletion runs when identifiers were deleted from the project's tables.
    static bool Execute(TTable& Table, const QString& Title, std::function<void()> AfterDeletion = {});

    TFrameGrid* FrameGridForShow;
    TFrameDataSet* FrameDataSet;
    QWidget* PanelClose;
    QWidget* PanelModal;
    QToolButton* ButtonFunctions;
    QList<QToolButton*> ExportButtons;
    QToolButton* ButtonFind;
    QToolButton* ButtonDatabase;
    QToolButton* ButtonPrint;
    QToolButton* ButtonClear;
    QToolButton* ButtonDelete;
    QToolButton* ButtonTable;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonFunctionsClick();
    void ButtonDatabaseClick();
    void ButtonTableClick();
    void ButtonFindClick();
    void Button_XLSXClick(int Tag);

protected:
    void done(int Result) override;

private:
    // Shows the buttons of the database view, or those of the grid.
    void ShowDatabaseButtons(bool Database);
};
