#pragma once

#include "model/ModalWindows.h"

class QFileDialog;
class QString;

// Qt's file dialog as the program shows it: file kinds, sizes and dates in the user's language,
// the places and the columns of the file list as wide as what they show.
void PrepareFileDialog(QFileDialog& Dialog);
// Where the files of a project go by default: the folder of its file (ProjectFile), or the user's
// documents folder (the home folder when there is none) for a project that has no file.
QString StartFolder(const QString& ProjectFile);

// The modal windows of the lower layers' interface, opened as the shell's own windows. The
// start-up installs one with SetModalWindows.
class TQuorimaRegistry;

class TShellModalWindows : public TModalWindows {
public:
    // Registry: the settings store that some windows write to (not owned; may be nil).
    explicit TShellModalWindows(TQuorimaRegistry* Registry = nullptr) : fRegistry(Registry) {}

    bool ExecuteColorDialog(uint32_t& Color) override;
    int ExecuteEyeLocation(QImage& Bitmap, std::array<QPointF, 4>& Points, const std::array<bool, 4>& Placed) override;
    QString ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask,
                              const TFileNameCompletion& Completed) override;
    int QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button, const QStringList& Caption,
                      const QString& DlgCaption, bool _center) override;
    int QuorimaShowText(const QString& Caption, const QString& Text) override;
    std::unique_ptr<TProgressWindow> NewProgressWindow() override;
    std::unique_ptr<TScriptStopWindow> NewScriptStopWindow() override;
    void ShowMessage(const QString& Text) override;
    bool AllowScriptWrite(const QString& Path, const QString& Question, const QString& Warning) override;
    QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;
    bool ShowScanWindow(TQuorima& Quorima, const QString& ExamLabel) override;
    bool OpenPicture(const QString& FileName) override;
    void ShellOpen(const QString& Url) override;
    bool ShowPageWindow(TPage& Page, const QString& Title) override;
    QString ExecuteInputItem(const QString& Caption, const QString& GroupCaption, const TField* Field) override;
    bool ExecuteInputList(const QString& Caption, const QString& GroupCaption, const TField* Field,
                          QStringList& Values) override;
    int ExecuteSelectAction(const QString& _title, const QString& _actions, QChar _delimiter, QChar _quotechar,
                            int _width, int _height, int _buttonHeight, int _fontHeight) override;
    QString ExecuteOpenDialog(const QString& FileTypeName, const QString& Mask) override;
    bool ExecuteExamNameAndDateTime(TProject& Project) override;
    void ExecutePlot(const TPlotProperties& Plot) override;
    QString ExecuteFileOpenDialog(const QList<TFileType>& Types) override;
    QString ExecuteFileSaveDialog(const QList<TFileType>& Types) override;
    QString ExecuteSelectFolder(const QString& Caption, const QString& Folder) override;
    void PrintPage(TQuorima& Quorima, TPage& Page) override;
    void PrintPages(TQuorima& Quorima, TContainer& Pages, bool InputOutput, bool PortraitLandscape) override;
    int ExecuteUpLoadWebExam(TWebExam& WebExam, const QString& WebExamName, const QString& Login) override;
    void ShowFunctionsWindow(TTable& Table) override;
    bool ShowModalTable(TTable& Table, const QString& Title) override;
    bool ShowNormalTable(TTable& Table, const QString& Title) override;
    bool ShowNormalPage(TPage& Page, const QString& Title, bool Fit) override;

private:
    TQuorimaRegistry* fRegistry;
};
