#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The ZWF editor: the readings stored in one ZWF file as a list of element links and values. The
// values can be changed; OK writes the file back whole under its own identifier.
class TFormZWF_Editor : public QDialog {
    Q_OBJECT

public:
    explicit TFormZWF_Editor(QWidget* Parent = nullptr);

    // Fills the list from the file. A missing or damaged file raises and leaves the editor as it was.
    void OpenZWF_File(const QString& FileName);
    void SetIdentifier(const QString& Value);
    const QString& Identifier() const { return fIdentifier; }
    const QString& FileName() const { return fFileName; }

    QWidget* PanelTop;
    QLabel* LabelTitle;
    QTableWidget* ValueListEditor;
    QWidget* PanelBottom;
    QLabel* LabelIndentifier;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    void ButtonOkClick();

    QString fIdentifier;
    QString fFileName;
};

// Opens the editor modally on a ZWF file; true when the user confirmed with OK (the file was then
// written). A missing or damaged file raises before the editor shows.
bool EditZWFFile(const QString& FileName);
