// The dialog, progress and display functions of the package: file and folder choosers, the
// choice windows, the one-line text box, pages and tables shown in the main window or in a modal
// window of their own, the shared progress window, opening files and addresses on the desktop,
// and new GUIDs. A window the user cancels is an ordinary result (the empty string, 0, false or
// an empty array), never an error.

#include "scripting/PackageFamilies.h"

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/ProgressWindow.h"
#include "model/Quorima.h"
#include "model/QuorimaDialogs.h"
#include "model/ShownText.h"
#include "model/Table.h"
#include "scripting/DesktopHandOver.h"
#include "scripting/LuaText.h"
#include "scripting/PackageCall.h"
#include "scripting/ScriptWrites.h"

#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace {

// ---- file and folder choosers ----------------------------------------------------------------

// The items of a "|"-separated list, at most as many as a window lists. A bar ends a non-empty
// item; a bar met while the item is still empty is the item's first character, so "a||b" gives
// "a" and "|b", and a bar at the end adds nothing.
QStringList SplitFileTypeItems(QStringView Text)
{
    QStringList items;
    for (qsizetype start = 0; start < Text.size() && items.size() < kShownEntries;) {
        qsizetype end = Text.indexOf(u'|', start + 1);
        if (end < 0)
            end = Text.size();
        items.append(Text.sliced(start, end - start).toString());
        start = end + 1;
    }
    return items;
}

// The file types of the names and masks in arguments 1 and 2, paired in order; the longer list
// is cut to the shorter. Only what the window can show of each list is read.
QList<TModalWindows::TFileType> FileTypes(const TPackageCall& Call)
{
    const QStringList names = SplitFileTypeItems(Call.ShownText(1));
    const QStringList masks = SplitFileTypeItems(Call.ShownText(2));
    QList<TModalWindows::TFileType> types;
    for (qsizetype i = 0; i < std::min(names.size(), masks.size()); ++i)
        types.append({names[i], masks[i]});
    return types;
}

// Hands the file the user chose to save to, or the folder chosen, to the script, which may then
// write there without a question.
int PushChosen(TPackageCall& Call, const QString& Chosen)
{
    TScriptWrites::Of(Call.Host()).Chosen(Chosen);
    Call.PushText(Chosen);
    return 1;
}

// Without a file type no window opens.
int FileOpenDialog(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const QList<TModalWindows::TFileType> types = FileTypes(Call);
    QString chosen = types.isEmpty() ? QString() : ModalWindows().ExecuteFileOpenDialog(types);
    if (!QFileInfo(chosen).isFile())
        chosen.clear();
    // A file chosen to be read: writing it is asked about like any other.
    Call.PushText(chosen);
    return 1;
}

int FileSaveDialog(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const QList<TModalWindows::TFileType> types = FileTypes(Call);
    return PushChosen(Call, types.isEmpty() ? QString() : ModalWindows().ExecuteFileSaveDialog(types));
}

int SelectFolder(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    return PushChosen(Call, ModalWindows().ExecuteSelectFolder({}, {}));
}

// ---- choice windows and the text box --------------------------------------------------------

// The table of argument 1 and its field named by argument 4, after all four arguments are read.
struct TInputSource {
    QString Caption;
    QString GroupCaption;
    const TField* Field;
};

TInputSource InputSource(const TPackageCall& Call)
{
    Call.ExpectArgs(4);
    const QString caption = Call.ShownText(2);
    const QString groupCaption = Call.ShownText(3);
    const QString fieldName = Call.Text(4);
    const TTable* table = Call.Table(1);
    const TField* field = table->GetFieldByName(fieldName);
    if (!field)
        throw EQuorimaError::FromMessageRow(41, {fieldName});
    return {caption, groupCaption, field};
}

// The window's result, whatever button closed it.
int InputItem(TPackageCall& Call)
{
    const TInputSource source = InputSource(Call);
    Call.PushText(ModalWindows().ExecuteInputItem(source.Caption, source.GroupCaption, source.Field));
    return 1;
}

// The ticked values in the field's type; an empty array unless the window was confirmed.
int InputList(TPackageCall& Call)
{
    const TInputSource source = InputSource(Call);
    QStringList values;
    if (!ModalWindows().ExecuteInputList(source.Caption, source.GroupCaption, source.Field, values))
        values.clear();
    const TFieldType type = source.Field->FieldType();
    Call.PushArray(values.size(), [&](qsizetype i) { Call.PushFieldValue(type, values[i]); });
    return 1;
}

// Of the actions, what the buttons shown can hold: a longer list gives either more items than
// buttons are shown, or items longer than a button shows.
int SelectAction(TPackageCall& Call)
{
    Call.ExpectArgs(8);
    const QString actions = ReadLuaTextBeginning(Call.L(), 2, kShownEntries * (kShownCaptionCharacters + 1));
    Call.PushInteger(ModalWindows().ExecuteSelectAction(Call.ShownText(1), actions, Call.Char(3), Call.Char(4),
                                                        Call.Int32(5), Call.Int32(6), Call.Int32(7), Call.Int32(8)));
    return 1;
}

int ShowText(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    TQuorimaDialogs::QuorimaShowText(Call.ShownText(1), Call.ShownText(2));
    return 0;
}

// ---- pages and tables -----------------------------------------------------------------------

// The display mode of argument 2 in lower case (a text longer than a window shows is no mode).
QString DisplayMode(const TPackageCall& Call)
{
    return Call.ShownText(2).toLower();
}

// An unknown mode shows nothing and answers false.
int ShowPage(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    TPage* page = Call.Component<TPage>(1, wcPage);
    const QString mode = DisplayMode(Call);
    const QString title = Call.ShownText(3);
    TModalWindows& windows = ModalWindows();
    bool shown = false;
    if (mode == u"normal")
        shown = windows.ShowNormalPage(*page, title, false);
    else if (mode == u"fit")
        shown = windows.ShowNormalPage(*page, title, true);
    else if (mode == u"modal")
        shown = windows.ShowPageWindow(*page, title);
    Call.PushFlag(shown);
    return 1;
}

int ShowTable(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    TTable* table = Call.Table(1);
    const QString mode = DisplayMode(Call);
    const QString title = Call.ShownText(3);
    TModalWindows& windows = ModalWindows();
    bool shown = false;
    if (mode == u"normal")
        shown = windows.ShowNormalTable(*table, title);
    else if (mode == u"modal")
        shown = windows.ShowModalTable(*table, title);
    Call.PushFlag(shown);
    return 1;
}

// ---- progress -------------------------------------------------------------------------------
// The application object holds the one progress window (shared with printing) from the first
// initProgress to finishProgress; the other functions do nothing while none is held.

int InitProgress(TPackageCall& Call)
{
    Call.ExpectArgs(4);
    const QString title = Call.ShownText(1);
    const QString info = Call.ShownText(2);
    const QString abortText = Call.ShownText(3);
    const double count = Call.Number(4);
    if (TProgressWindow* progress = Call.Quorima().NeedFormProgress())
        progress->initProgress(title, info, abortText, count);
    return 0;
}

int StartProgress(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    if (TProgressWindow* progress = Call.Quorima().FormProgress())
        progress->startProgress();
    return 0;
}

// True while the user has not asked to stop; no result without a progress window.
int NextProgress(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const double step = Call.Number(1);
    TProgressWindow* progress = Call.Quorima().FormProgress();
    if (!progress)
        return 0;
    Call.PushFlag(progress->nextProgress(step));
    return 1;
}

// The next initProgress makes a new window.
int FinishProgress(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    TQuorima& quorima = Call.Quorima();
    if (TProgressWindow* progress = quorima.FormProgress())
        progress->finishProgress();
    quorima.FreeFormProgress();
    return 0;
}

// ---- the desktop and GUIDs ------------------------------------------------------------------

// A ZWF file opens in the program's own editor; any other goes to the desktop (DesktopHandOver.h).
int OpenPicture(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const QString name = Call.FileName(1);
    const bool zwf = name.endsWith(QStringLiteral(".zwf")) || name.endsWith(QStringLiteral(".ZWF"));
    Call.PushFlag(ModalWindows().OpenPicture(zwf ? name : DesktopFile(Call.Host(), name)));
    return 1;
}

int OpenURL(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    ModalWindows().ShellOpen(DesktopAddress(Call.Host(), Call.FileName(1)));
    return 0;
}

// Braces round five groups of upper-case hexadecimal digits: 38 characters.
int GetNewGUID(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    Call.PushText(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    return 1;
}

} // namespace

void AddDialogFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"fileOpenDialog", FileOpenDialog},
        {"fileSaveDialog", FileSaveDialog},
        {"selectFolder", SelectFolder},
        {"inputItem", InputItem},
        {"inputList", InputList},
        {"selectAction", SelectAction},
        {"showText", ShowText},
        {"showPage", ShowPage},
        {"showTable", ShowTable},
        {"initProgress", InitProgress},
        {"startProgress", StartProgress},
        {"nextProgress", NextProgress},
        {"finishProgress", FinishProgress},
        {"openPicture", OpenPicture},
        {"openURL", OpenURL},
        {"getNewGUID", GetNewGUID},
    });
}
