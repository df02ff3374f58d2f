#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/ProgressWindow.h"
#include "model/QuorimaDialogs.h"
#include "model/ScriptStopWindow.h"

class QImage;
class TContainer;
class TField;
struct TPlotProperties;
class TPage;
class TProject;
class TQuorima;
class TTable;
class TWebExam;

// The modal windows of the program belong to the shell. The lower layers open them through
// this interface, which the shell installs at start-up and tests replace with fakes. Without an
// installed implementation (headless use) every window answers as if it had been cancelled.
class TModalWindows {
public:
    virtual ~TModalWindows() = default;

    // The results a window closes with. The corner dialog's automatic mode closes it with the
    // abort result; the message dialogs close with the result of the button pressed.
    enum TModalResult {
        mrNone = 0, mrOk = 1, mrCancel = 2, mrAutoMode = 3,
        mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
        mrClose = 11
    };

    // The ARGB colour dialog: true, with the picked colour in Color, when the user confirms;
    // false with Color unchanged otherwise.
    virtual bool ExecuteColorDialog(uint32_t& /*Color*/) { return false; }

    // The corner dialog of the mark finder: the user clicks the centres of the four corner marks
    // (left-top, right-top, right-bottom, left-bottom) on Bitmap. Points holds the positions so
    // far and Placed which of them are known; on mrOk all four are set. mrAutoMode (the user gave
    // up on placing marks by hand) is recorded in the settings store by the implementation.
    virtual int ExecuteEyeLocation(QImage& /*Bitmap*/, std::array<QPointF, 4>& /*Points*/,
                                   const std::array<bool, 4>& /*Placed*/)
    {
        return mrCancel;
    }

    // The file dialogs start in the folder of the open project (the user's documents folder while
    // none is open), the folder chooser where its caller says. A save dialog gives a name typed
    // without an extension that of the chosen file type, when its mask names one ("*.csv").
    //
    // How a caller completes the name chosen in a save dialog before it writes the file ("keep"
    // to "keep.csv", "keep.txt" to "keep.csv").
    using TFileNameCompletion = std::function<QString(const QString& FileName)>;
    // The save dialog with one file type (its display name and mask, "*.png"): the chosen file
    // name, or empty when the user cancels. The user is asked before the file that Completed makes
    // of the name is replaced.
    virtual QString ExecuteSaveDialog(const QString& /*FileTypeName*/, const QString& /*Mask*/,
                                      const TFileNameCompletion& /*Completed*/)
    {
        return {};
    }

    // The scan window over the open project, translated, its name-and-date label set to
    // ExamLabel: true when the user accepted the scan's results (closed with OK).
    virtual bool ShowScanWindow(TQuorima& /*Quorima*/, const QString& /*ExamLabel*/) { return false; }

    // The message dialog and the one-line text box of TQuorimaDialogs (model/QuorimaDialogs.h).
    virtual int QuorimaDialog(const QString& /*Msg*/, TMsgDlgType /*DlgType*/, TMsgDlgButtons /*button*/,
                              const QStringList& /*Caption*/, const QString& /*DlgCaption*/, bool /*_center*/)
    {
        return mrCancel;
    }
    virtual int QuorimaShowText(const QString& /*Caption*/, const QString& /*Text*/) { return 0; }

    // A new progress window without owner (TQuorima::NeedFormProgress); headless there is none.
    virtual std::unique_ptr<TProgressWindow> NewProgressWindow() { return nullptr; }

    // The stop window of one script run (model/ScriptStopWindow.h); headless there is none, and
    // scripts run to their end.
    virtual std::unique_ptr<TScriptStopWindow> NewScriptStopWindow() { return nullptr; }

    // The platform's simple message box with one OK button, centred on the screen.
    virtual void ShowMessage(const QString& /*Text*/) {}

    // The question whether a script may write outside the places it writes freely
    // (scripting/ScriptWrites.h), or hand a file to the desktop: Question names Path and what the
    // script does, Warning says why it is asked, and both are shown whole as plain text. True only
    // when the user allowed it; refusing is the default answer, and headless nobody allows
    // anything.
    virtual bool AllowScriptWrite(const QString& /*Path*/, const QString& /*Question*/, const QString& /*Warning*/)
    {
        return false;
    }

    // The platform's input box: the text entered, or Default when the user cancels.
    virtual QString InputBox(const QString& /*Caption*/, const QString& /*Prompt*/, const QString& Default)
    {
        return Default;
    }

    // Opens a file for checking: a ZWF file in the ZWF editor (true when the user confirmed), any
    // other file in the desktop's program for it (true when the desktop took it).
    virtual bool OpenPicture(const QString& /*FileName*/) { return false; }
    // Hands an address, or the path of a document, to the desktop; the outcome is not reported.
    virtual void ShellOpen(const QString& /*Url*/) {}

    // The modal page window showing Page under the window caption Title: true when the user
    // confirmed with OK.
    virtual bool ShowPageWindow(TPage& /*Page*/, const QString& /*Title*/) { return false; }
    // The script's choice windows, with the window caption and the group caption the script
    // gives. ExecuteInputItem answers the one value chosen among the distinct values of Field
    // (empty when none was chosen or the window was cancelled). ExecuteInputList answers true when
    // confirmed, with the ticked values in Values (in the field's type; the caller converts).
    virtual QString ExecuteInputItem(const QString& /*Caption*/, const QString& /*GroupCaption*/,
                                     const TField* /*Field*/)
    {
        return {};
    }
    virtual bool ExecuteInputList(const QString& /*Caption*/, const QString& /*GroupCaption*/,
                                  const TField* /*Field*/, QStringList& /*Values*/)
    {
        return false;
    }
    // A column of buttons, one per item of _actions split at _delimiter (_quotechar quoting; the
    // character 0 for none): the 1-based number of the button pressed, 0 when closed without one.
    virtual int ExecuteSelectAction(const QString& /*_title*/, const QString& /*_actions*/, QChar /*_delimiter*/,
                                    QChar /*_quotechar*/, int /*_width*/, int /*_height*/, int /*_buttonHeight*/,
                                    int /*_fontHeight*/)
    {
        return 0;
    }

    // The open dialog with one file type (its display name and masks, "*.bmp;*.png"): the chosen
    // file name, or empty when the user cancels.
    virtual QString ExecuteOpenDialog(const QString& /*FileTypeName*/, const QString& /*Mask*/) { return {}; }

    // The exam name and date dialog over Project's exam, translated: true when the user confirmed,
    // the project then holding the edited name and date-time.
    virtual bool ExecuteExamNameAndDateTime(TProject& /*Project*/) { return false; }

    // The modal plot window drawing the chart that Plot describes (caption, size and margins
    // included); it returns when the user closes the window.
    virtual void ExecutePlot(const TPlotProperties& /*Plot*/) {}
    // A file type of the script's file dialogs: its display name and its mask ("*.png;*.jpg").
    struct TFileType {
        QString Name;
        QString Mask;
    };
    // The file dialogs with the given types, the first one chosen: the file name the user
    // confirmed, or empty. The open dialog takes only files that exist.
    virtual QString ExecuteFileOpenDialog(const QList<TFileType>& /*Types*/) { return {}; }
    virtual QString ExecuteFileSaveDialog(const QList<TFileType>& /*Types*/) { return {}; }
    // The folder chooser under the window caption Caption (the chooser's own without one),
    // opened at Folder when it exists (beside the open project otherwise): the folder the user
    // picked, or empty.
    virtual QString ExecuteSelectFolder(const QString& /*Caption*/, const QString& /*Folder*/) { return {}; }

    // Printing with the print dialog (copies, printer), a fresh sheet identifier per copy; a
    // cancelled dialog prints nothing, and so does the headless implementation. PrintPages prints
    // the pages of Pages whose kind is input (InputOutput) or output, on portrait or landscape
    // paper (PortraitLandscape).
    virtual void PrintPage(TQuorima& /*Quorima*/, TPage& /*Page*/) {}
    virtual void PrintPages(TQuorima& /*Quorima*/, TContainer& /*Pages*/, bool /*InputOutput*/,
                            bool /*PortraitLandscape*/)
    {
    }

    // The upload dialog: shows WebExamName, uploads WebExam through its transport and reports
    // the outcome; Login is the account shown in the success message. mrOk when the upload
    // succeeded, mrCancel otherwise.
    virtual int ExecuteUpLoadWebExam(TWebExam& /*WebExam*/, const QString& /*WebExamName*/, const QString& /*Login*/)
    {
        return mrCancel;
    }
    // The functions window of Table: its action buttons, each running a project script.
    virtual void ShowFunctionsWindow(TTable& /*Table*/) {}
    // The table window over Table, captioned Title: true when it was closed with OK.
    virtual bool ShowModalTable(TTable& /*Table*/, const QString& /*Title*/) { return false; }
    // The main window shows Table in its grid, or Page in its page view (Fit: fitted into the
    // view, keeping the functions and edit buttons as they are), under Title. False, changing
    // nothing, when the main window does not show its viewer (headless: never).
    virtual bool ShowNormalTable(TTable& /*Table*/, const QString& /*Title*/) { return false; }
    virtual bool ShowNormalPage(TPage& /*Page*/, const QString& /*Title*/, bool /*Fit*/) { return false; }
};

// The installed implementation, or the headless one; off the window's thread always the headless
// one, and the call is reported (model/WindowThread.h).
TModalWindows& ModalWindows();
// Installs Windows (not owned; nil restores the headless implementation).
void SetModalWindows(TModalWindows* Windows);
