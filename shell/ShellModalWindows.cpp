#include "shell/ShellModalWindows.h"

#include "shell/ARGBColorDialog.h"
#include "shell/FormEyeLocation.h"
#include "shell/FormGridShow.h"
#include "shell/FormMain.h"
#include "shell/FormProgress.h"
#include "shell/MessageDialog.h"
#include "shell/QuorimaRegistry.h"
#include "shell/TranslateForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>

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
