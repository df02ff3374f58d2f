#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TProject;

// The exam's name, date and time, as the scan window lets the user edit them.
class TFormEditExamNameAndDateTime : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditExamNameAndDateTime(QWidget* Parent = nullptr);

    // Opens the dialog on the project's exam; on OK the project takes the edited values.
    static bool Execute(TProject& Project, QWidget* Parent);

    void LoadFrom(const TProject& Project);
    void SaveTo(TProject& Project) const;

    QGroupBox* GroupBoxExamName;
    QLineEdit* EditExamName;
    QGroupBox* GroupBoxDateTime;
    QDateEdit* DatePicker;
    QTimeEdit* TimePicker;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

// Text without the blanks and control characters at either end (every character up to the space).
QString TrimBlanksAndControls(const QString& Text);
