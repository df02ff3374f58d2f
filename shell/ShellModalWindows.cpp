#include "shell/ShellModalWindows.h"

#include "shell/ARGBColorDialog.h"
#include "shell/FormEyeLocation.h"
#include "shell/FormFunctions.h"
#include "shell/FormPageShow.h"
#include "shell/FormGridShow.h"
#include "shell/FormMain.h"
#include "shell/FormProgress.h"
#include "shell/FormScan.h"
#include "shell/FramePage.h"
#include "shell/FormInputItem.h"
#include "shell/FormInputList.h"
#include "shell/FormProgress.h"
#include "shell/FormSelectAction.h"
#include "shell/MessageDialog.h"
#include "shell/QuorimaOS.h"
#include "shell/QuorimaRegistry.h"
#include "shell/TranslateForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>

bool TShellModalWindows::ExecuteColorDialog(uint32_t& Color)
{
    return TARGBColorDialog::Execute(Color);
}

int TShellModalWindows::ExecuteEyeLocation(QImage& Bitmap, std::array<QPointF, 4>& Points,
                                           const std::array<bool, 4>& Placed)
{
    TFormEyeLocation form(Bitmap, Points, Placed, QApplication::activeWindow());
    TranslateForm(&form);
    const int result = form.exec();
    if (result == mrOk)
        Points = form.Points();
    else if (result == mrAutoMode && fRegistry)
        fRegistry->SetAutoMode(true); // later files go without the dialog
    return result;
}

QString TShellModalWindows::ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), {}, {},
                                        QStringLiteral("%1 (%2)").arg(FileTypeName, Mask));
}

int TShellModalWindows::QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button,
                                      const QStringList& Caption, const QString& DlgCaption, bool _center)
{
    return TMessageDialog::Execute(Msg, DlgType, button, Caption, DlgCaption, _center);
}

int TShellModalWindows::QuorimaShowText(const QString& Caption, const QString& Text)
{
    return TFormShowText::Execute(Caption, Text);
}

std::unique_ptr<TProgressWindow> TShellModalWindows::NewProgressWindow()
{
    return std::make_unique<TFormProgress>();
}

void TShellModalWindows::ShowMessage(const QString& Text)
{
    TMessageDialog::Execute(Text, mtCustom, mbOKOnly, {}, QApplication::applicationDisplayName(), true);
}

QString TShellModalWindows::InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Default);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : Default;
}

bool TShellModalWindows::ShowScanWindow(TQuorima& Quorima, const QString& ExamLabel)
{
    // Without a store of its own the window reads the settings of the program all the same.
    TQuorimaRegistry settings;
    TFormScan form(Quorima, fRegistry ? *fRegistry : settings, QApplication::activeWindow());
    TranslateForm(&form);
    form.LabelNameAndDateTime->setText(ExamLabel);
    return form.exec() == QDialog::Accepted;
}

bool TShellModalWindows::OpenPicture(const QString& FileName)
{
    return TQuorimaOS::OpenPicture(FileName);
}

void TShellModalWindows::ShellOpen(const QString& Url)
{
    TQuorimaOS::ShellOpen(Url);
}

bool TShellModalWindows::ShowPageWindow(TPage& Page, const QString& Title)
{
    TFormPageShow form;
    TranslateForm(&form);
    form.FramePage->SetPage(&Page);
    form.setWindowTitle(Title);
    form.FramePage->show();
    return form.exec() == QDialog::Accepted;
}

QString TShellModalWindows::ExecuteInputItem(const QString& Caption, const QString& GroupCaption, const TField* Field)
{
    return TFormInputItem::Execute(Caption, GroupCaption, Field);
}

bool TShellModalWindows::ExecuteInputList(const QString& Caption, const QString& GroupCaption, const TField* Field,
                                          QStringList& Values)
{
    return TFormInputList::Execute(Caption, GroupCaption, Field, Values);
}

int TShellModalWindows::ExecuteSelectAction(const QString& _title, const QString& _actions, QChar _delimiter,
                                            QChar _quotechar, int _width, int _height, int _buttonHeight,
                                            int _fontHeight)
{
    return TFormSelectAction::Execute(_title, _actions, _delimiter, _quotechar, _width, _height, _buttonHeight,
                                      _fontHeight);
}

QString TShellModalWindows::ExecuteOpenDialog(const QString& FileTypeName, const QString& Mask)
{
    // The masks of a type are separated by ";" in the program and by blanks in the dialog.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), {}, {},
                                        QStringLiteral("%1 (%2)").arg(FileTypeName, QString(Mask).replace(u';', u' ')));
}

void TShellModalWindows::ShowFunctionsWindow(TTable& Table)
{
    TFormFunctions::Execute(Table);
}

bool TShellModalWindows::ShowModalTable(TTable& Table, const QString& Title)
{
    // Identifiers deleted in the table window leave the main window's database view as well.
    return TFormGridShow::Execute(Table, Title, [] {
        if (TFormMain* main = MainForm())
            main->RebuildShownDataSet();
    });
}

bool TShellModalWindows::ShowNormalTable(TTable& Table, const QString& Title)
{
    TFormMain* main = MainForm();
    return main && main->ShowNormalTable(Table, Title);
}

bool TShellModalWindows::ShowNormalPage(TPage& Page, const QString& Title, bool Fit)
{
    TFormMain* main = MainForm();
    return main && main->ShowNormalPage(Page, Title, Fit);
}
