#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QGroupBox;
class QListWidget;
class QPushButton;
class TField;

// The choice of any number of the distinct values of a table field, with check boxes, for a
// running script.
class TFormInputList : public QDialog {
    Q_OBJECT

public:
    explicit TFormInputList(QWidget* Owner = nullptr);
    ~TFormInputList() override;

    const TField* Field() const { return fField; }
    // Stores the field (not owned) and fills the check list from it, every box cleared.
    void SetField(const TField* Value);
    // After OK: the ticked values, in list order, with the source field's type. Owned by the
    // window, outside any table.
    const TField* Result() const { return fResult.get(); }

    // Opens the window, translated, with the given window and group captions over Field. True
    // when it was closed with OK, with the ticked values in Values.
    static bool Execute(const QString& Caption, const QString& GroupCaption, const TField* Field, QStringList& Values);

    QGroupBox* GroupBoxInputList;
    QListWidget* CheckListBox;
    QWidget* PanelBottom;
    QPushButton* ButtonSelectAll;
    QPushButton* ButtonDeselectAll;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    void ButtonOkClick();
    void ButtonCancelClick();
    void SetAllChecked(bool Checked);

    const TField* fField = nullptr;
    std::unique_ptr<TField> fResult;
};
