#include "shell/ShellModalWindows.h"

#include "model/ShownText.h"
#include "model/TextTables.h"
#include "shell/ARGBColorDialog.h"
#include "shell/DialogParts.h"
#include "shell/FormEditExamNameAndDateTime.h"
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
#include "shell/FormPageShow.h"
#include "shell/FormPlot.h"
#include "shell/FormProgress.h"
#include "shell/FormScan.h"
#include "shell/FormScriptStop.h"
#include "shell/FormSelectAction.h"
#include "shell/FormUpLoadWebExam.h"
#include "shell/FramePage.h"
#include "shell/MessageDialog.h"
#include "shell/QuorimaOS.h"
#include "shell/QuorimaPrinter.h"
#include "shell/QuorimaRegistry.h"
#include "shell/TranslateForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QStandardPaths>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

namespace {

// The name of a file type in the language of the run. The program names its own types in English
// ("Zentavio file", "CSV format"); names that scripts give, and the names of picture formats, are
// shown as they are.
QString FileTypeText(const QString& Name)
{
    enum : int { kZentavioFile = 487, kFormatOf = 488, kGraphicFormats = 489 };
    static const QRegularExpression format(QStringLiteral("^([A-Z]+) format$"));
    if (Name == u"Zentavio file")
        return CaptionText(kZentavioFile);
    if (Name == u"Graphic Formats")
        return CaptionText(kGraphicFormats);
    if (const QRegularExpressionMatch match = format.match(Name); match.hasMatch())
        return FormatText(CaptionText(kFormatOf), {match.captured(1)});
    return Name;
}

// The masks of a type as the dialog takes them, at most as long as a caption: its whole masks
// that fit, or the beginning of a first mask that does not (which then matches no file). No mark
// follows: it would be read as masks.
QString ShownMasks(const QString& Mask)
{
    QStringView masks(Mask);
    if (masks.size() > kShownCaptionCharacters) {
        masks.truncate(kShownCaptionCharacters + 1);
        const qsizetype end = masks.lastIndexOf(u';');
        masks.truncate(end > 0 ? end : kShownCaptionCharacters);
    }
    return masks.toString().replace(u';', u' ');
}

// The dialog's name filters: "Name (*.a *.b)" for a type whose mask is "*.a;*.b" (the masks of a
// type are separated by ";" in the program and by blanks in the dialog).
QStringList NameFilters(const QList<TModalWindows::TFileType>& Types)
{
    QStringList filters;
    for (const TModalWindows::TFileType& type : Types)
        filters.append(QStringLiteral("%1 (%2)").arg(ShownCaption(FileTypeText(type.Name)), ShownMasks(type.Mask)));
    return filters;
}

// The kinds of the files that Qt's file dialog lists, in the language of the run: the system's
// descriptions of file types ("CSV document") follow the process's locale, which the program keeps
// at C for its numbers, so the dialog names a kind by its extension, in Qt's translated words.
class TFileKinds : public QFileIconProvider {
public:
    QString type(const QFileInfo& Info) const override
    {
        if (Info.isDir())
            return QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
        if (Info.suffix().isEmpty())
            return QCoreApplication::translate("QAbstractFileIconProvider", "File");
        return QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg(Info.suffix());
    }
};

// The sizes and dates of the files that Qt's file dialog lists. Qt writes them in the words and
// month names of the system's locale; the dialog shows the sizes in the language of the run and
// the dates in the program's own format, which no language owns.
class TFileListTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        enum { kSizeColumn = 1, kDateColumn = 3 };
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Role != Qt::DisplayRole || !files || (Index.column() != kSizeColumn && Index.column() != kDateColumn))
            return QIdentityProxyModel::data(Index, Role);
        const QFileInfo info = files->fileInfo(mapToSource(Index));
        if (Index.column() == kDateColumn)
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return info.isDir() ? QString() : LanguageLocale().formattedDataSize(info.size());
    }

private:
    static QLocale LanguageLocale()
    {
        static const QLocale::Language kLanguages[LanguageCount] = {QLocale::English, QLocale::Azerbaijani,
                                                                    QLocale::Russian, QLocale::Turkish};
        return QLocale(kLanguages[LanguageIndex()]);
    }
};

// Qt's file dialog keeps its list of places narrow, which cuts the names of the places ("Computer")
// in every language: the list is made as wide as its widest entry.
void FitPlaces(QFileDialog& Dialog)
{
    auto* places = Dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = Dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || !places->model() || splitter->count() != 2)
        return;
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row)
        widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
    const int wanted = widest + 2 * places->frameWidth() + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int total = std::max(Dialog.width(), Dialog.sizeHint().width());
    splitter->setSizes({wanted, std::max(total - wanted, wanted)});
}

// The columns of the file list as wide as what they show, once a folder has been read: Qt gives
// them fixed widths that cut longer words and dates.
void FitFileColumns(QFileDialog& Dialog)
{
    auto* list = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = qobject_cast<QFileSystemModel*>(Dialog.proxyModel() ? Dialog.proxyModel()->sourceModel() : nullptr);
    if (!list || !files)
        return;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [list] {
        for (int column = 1; column < list->header()->count(); ++column)
            list->resizeColumnToContents(column);
    });
}

} // namespace

void PrepareFileDialog(QFileDialog& Dialog)
{
    // Room for the file list's columns, which Qt's own size of the dialog hides partly.
    constexpr QSize kLeast(860, 480);
    static TFileKinds kinds;
    Dialog.resize(Dialog.size().expandedTo(kLeast));
    Dialog.setProxyModel(new TFileListTexts(&Dialog));
    Dialog.setIconProvider(&kinds);
    FitPlaces(Dialog);
    FitFileColumns(Dialog);
}

QString StartFolder(const QString& ProjectFile)
{
    if (!ProjectFile.isEmpty())
        return QFileInfo(ProjectFile).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

namespace {

// The folder of the open project, where the program's file dialogs start.
QString ProjectFolder()
{
    const TFormMain* main = MainForm();
    return StartFolder(main && main->Quorima() ? main->Quorima()->FullFileName() : QString());
}

// The extension that a save dialog adds to a name typed without one: that of a file type whose
// mask names one ("*.csv"); none for a type of several masks or a pattern.
QString DefaultSuffix(const QString& Mask)
{
    static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?\\[\\];. ]+)$"));
    const QRegularExpressionMatch match = single.match(Mask);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Qt's save dialog asks before the chosen name replaces a file. A caller that completes the name
// (the type's extension added, or put in place of another) writes another file: the dialog asks
// about that one instead, in Qt's words.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget* Parent, TModalWindows::TFileNameCompletion Completed)
        : QFileDialog(Parent), fCompleted(std::move(Completed))
    {
    }

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        const QString written = fCompleted && !chosen.isEmpty() ? fCompleted(chosen) : chosen;
        // The name of a folder goes into the folder; Qt asks about the chosen name itself.
        const bool otherFile = written != chosen && !QFileInfo(chosen).isDir();
        setOption(DontConfirmOverwrite, otherFile);
        if (otherFile && QFileInfo::exists(written) && !MayReplace(written))
            return;
        QFileDialog::accept();
    }

private:
    bool MayReplace(const QString& FileName)
    {
        return QMessageBox::warning(this, windowTitle(),
                                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                        .arg(QFileInfo(FileName).fileName()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }

    TModalWindows::TFileNameCompletion fCompleted;
};

QString ExecuteFileDialog(const QList<TModalWindows::TFileType>& Types, QFileDialog::AcceptMode Mode,
                          const TModalWindows::TFileNameCompletion& Completed = {})
{
    TFileDialog dialog(QApplication::activeWindow(), Completed);
    PrepareFileDialog(dialog);
    dialog.setDirectory(ProjectFolder());
    dialog.setAcceptMode(Mode);
    dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = NameFilters(Types);
    dialog.setNameFilters(filters);
    if (Mode == QFileDialog::AcceptSave) {
        const auto suffix = [&dialog, &Types, &filters](const QString& Filter) {
            dialog.setDefaultSuffix(DefaultSuffix(Types.value(filters.indexOf(Filter)).Mask));
        };
        suffix(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, suffix);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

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

QString TShellModalWindows::ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask,
                                              const TFileNameCompletion& Completed)
{
    return ExecuteFileDialog({{FileTypeName, Mask}}, QFileDialog::AcceptSave, Completed);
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

std::unique_ptr<TScriptStopWindow> TShellModalWindows::NewScriptStopWindow()
{
    return std::make_unique<TFormScriptStop>();
}

void TShellModalWindows::ShowMessage(const QString& Text)
{
    TMessageDialog::Execute(Text, mtCustom, mbOKOnly, {}, QApplication::applicationDisplayName(), true);
}

// Allow and Refuse, Refuse the default button and the one in focus: Enter, Space or Escape
// pressed without reading refuse.
bool TShellModalWindows::AllowScriptWrite(const QString&, const QString& Question, const QString& Warning)
{
    constexpr int kAllow = 674;
    constexpr int kRefuse = 675;
    TMessageDialog dialog(Question, mtWarning, mbYesNo, QApplication::activeWindow());
    dialog.AddNote(Warning);
    dialog.SetCaption(QApplication::applicationDisplayName());
    dialog.SetButtonCaptions({CaptionText(kAllow), CaptionText(kRefuse)});
    QPushButton* refuse = dialog.PushButtons().at(1);
    dialog.PushButtons().at(0)->setDefault(false);
    refuse->setDefault(true);
    refuse->setFocus();
    return dialog.exec() == mrYes;
}

QString TShellModalWindows::InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ShownCaption(Caption));
    dialog.setLabelText(ShownCaption(Prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    QLineEdit& edit = *dialog.findChild<QLineEdit*>(); // made by the text input mode
    SetShownText(edit, Default);
    return dialog.exec() == QDialog::Accepted ? EditedText(edit, Default) : Default;
}

bool TShellModalWindows::ShowScanWindow(TQuorima& Quorima, const QString& ExamLabel)
{
    // Without a store of its own the window reads the settings of the program all the same.
    TQuorimaRegistry settings;
    TFormScan form(Quorima, fRegistry ? *fRegistry : settings, QApplication::activeWindow());
    TranslateForm(&form);
    form.LabelNameAndDateTime->setText(ShownCaption(ExamLabel));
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
    form.setWindowTitle(ShownCaption(Title));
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
    return ExecuteFileDialog({{FileTypeName, Mask}}, QFileDialog::AcceptOpen);
}

bool TShellModalWindows::ExecuteExamNameAndDateTime(TProject& Project)
{
    return TFormEditExamNameAndDateTime::Execute(Project, QApplication::activeWindow());
}

void TShellModalWindows::ExecutePlot(const TPlotProperties& Plot)
{
    TFormPlot::Execute(Plot);
}

QString TShellModalWindows::ExecuteFileOpenDialog(const QList<TFileType>& Types)
{
    return ExecuteFileDialog(Types, QFileDialog::AcceptOpen);
}

QString TShellModalWindows::ExecuteFileSaveDialog(const QList<TFileType>& Types)
{
    return ExecuteFileDialog(Types, QFileDialog::AcceptSave);
}

QString TShellModalWindows::ExecuteSelectFolder(const QString& Caption, const QString& Folder)
{
    QFileDialog dialog(QApplication::activeWindow(), Caption, QFileInfo(Folder).isDir() ? Folder : ProjectFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void TShellModalWindows::PrintPage(TQuorima& Quorima, TPage& Page)
{
    TQuorimaPrinter::PrintPage(Quorima, Page);
}

void TShellModalWindows::PrintPages(TQuorima& Quorima, TContainer& Pages, bool InputOutput, bool PortraitLandscape)
{
    TQuorimaPrinter::PrintPages(Quorima, Pages, InputOutput, PortraitLandscape);
}

int TShellModalWindows::ExecuteUpLoadWebExam(TWebExam& WebExam, const QString& WebExamName, const QString& Login)
{
    return TFormUpLoadWebExam::Execute(WebExam, WebExamName, Login);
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
