// The scan-result and answer-set functions of the package: the scan window, the walk over the
// scanned sheets and their readings, the answer cells of bubble sets, the sheet identifier lock,
// page export, the pages of a result printout, the exam's name and date, the sender of the run,
// and running another project script in the same state.

#include "scripting/PackageFamilies.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanCursor.h"
#include "model/ScanDataTable.h"
#include "model/Script.h"
#include "model/VisualSet.h"
#include "model/WaitCursor.h"
#include "scripting/LuaText.h"
#include "scripting/PackageCall.h"
#include "scripting/RunExportWatch.h"

#include <QStringList>
#include <lua.hpp>
#include <optional>

namespace {

// The reading that is missing or does not fit its set: "The scan element in the project was not
// found in the scan file!".
constexpr int kScanElementNotFoundRow = 98;

// ---- the walk over the scanned sheets ------------------------------------------------------

// Where the run's walk stands: on a sheet or not, and the readings of that sheet (nil when the
// sheet has no table any more).
struct TCurrentSheet {
    bool OnSheet = false;
    const TScanDataTable* Table = nullptr;
};

TCurrentSheet CurrentSheet(const TPackageCall& Call)
{
    const TScanCursor* cursor = Call.Quorima().RunScanCursor();
    const TProject* project = Call.Quorima().Project();
    if (!cursor || !project || !cursor->OnKey())
        return {};
    return {true, project->ScanDataTables()->ReadValue(cursor->Current())};
}

int MoveNext(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    TScanCursor* cursor = Call.Quorima().RunScanCursor();
    Call.PushFlag(cursor && cursor->MoveNext());
    return 1;
}

int Current(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    const TScanCursor* cursor = Call.Quorima().RunScanCursor();
    if (!cursor || !cursor->OnKey())
        return 0;
    Call.PushText(cursor->Current());
    return 1;
}

int CurrentScanFile(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    const TCurrentSheet sheet = CurrentSheet(Call);
    Call.PushText(sheet.Table ? sheet.Table->FullFileName : QString());
    return 1;
}

// The link is looked up as it is given, not resolved to a component.
int GetScanValue(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const QString link = Call.Text(1);
    const TCurrentSheet sheet = CurrentSheet(Call);
    Call.PushText(sheet.Table ? sheet.Table->ReadValue(link) : QString());
    return 1;
}

// ---- labels of filled cells ----------------------------------------------------------------

// The labels of the cells whose flag in Cells is '1', in cell order, joined by Separator.
QString FilledLabels(const TVisualSet& Set, const QString& Cells, QChar Separator)
{
    const TStringColumn& labels = Set.CharSet().Chars();
    QString joined;
    bool first = true;
    for (qsizetype i = 0; i < Cells.size() && i < labels.size(); ++i) {
        if (Cells[i] != u'1')
            continue;
        if (!first)
            joined += Separator;
        joined += labels[i];
        first = false;
    }
    return joined;
}

// The set's reading on the current sheet: "0" for every cell when the sheet has no table, empty
// when the walk stands on no sheet. It must have one flag per cell of the set; a reading with
// more cells than the set has labels would name cells that do not exist.
QString SetReading(const TPackageCall& Call, const TVisualSet& Set)
{
    const TCurrentSheet sheet = CurrentSheet(Call);
    QString reading;
    if (sheet.OnSheet)
        reading = sheet.Table ? sheet.Table->ReadValue(Set.Link()) : QString(Set.Count(), u'0');
    if (reading.size() != Set.CharSet().FilledCells().size() || reading.size() > Set.Count())
        throw EQuorimaError::FromMessageRow(kScanElementNotFoundRow);
    return reading;
}

TVisualSet* SetAt(const TPackageCall& Call, int Index)
{
    return Call.Component<TVisualSet>(Index, wcVisualSet);
}

int GetSetScanValue(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const TVisualSet* set = SetAt(Call, 1);
    const QChar separator = Call.Char(2);
    Call.PushText(FilledLabels(*set, SetReading(Call, *set), separator));
    return 1;
}

int GetSetFillValue(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    const TVisualSet* set = SetAt(Call, 1);
    Call.PushText(FilledLabels(*set, set->CharSet().FilledCells(), Call.Char(2)));
    return 1;
}

// ---- filling cells -------------------------------------------------------------------------

// The answers as items: split at every Separator (empty items count), or, for the separator of
// code 0, one item per character (a character outside the basic plane is one item, as it is one
// label).
QStringList AnswerItems(const QString& Answers, QChar Separator)
{
    if (!Separator.isNull())
        return Answers.split(Separator);
    QStringList items;
    for (qsizetype i = 0; i < Answers.size(); ++i) {
        const qsizetype length = Answers[i].isHighSurrogate() && i + 1 < Answers.size() && Answers[i + 1].isLowSurrogate() ? 2 : 1;
        items.append(Answers.mid(i, length));
        i += length - 1;
    }
    return items;
}

// The cells of Set with every cell whose label is one of Items filled (letter case ignored; the
// first of equal labels).
QString CellsOf(const TVisualSet& Set, const QStringList& Items)
{
    const TStringColumn& labels = Set.CharSet().Chars();
    QString cells(labels.size(), u'0');
    for (const QString& item : Items)
        for (qsizetype i = 0; i < labels.size(); ++i)
            if (labels[i].compare(item, Qt::CaseInsensitive) == 0) {
                cells[i] = u'1';
                break;
            }
    return cells;
}

int FillSet(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    TVisualSet* set = SetAt(Call, 1);
    const QStringList items = AnswerItems(Call.Text(2), Call.Char(3));
    set->CharSet().SetFilledCells(CellsOf(*set, items));
    return 0;
}

// The numbered sets prefix + first .. prefix + last (the two swapped when last < first), each
// handed to Action with its position from 0. The numbers are not bounded: the walk stops at the
// first number whose link finds no bubble set, so it never outruns the project's sets.
template <typename F>
void ForEachNumberedSet(const TPackageCall& Call, F&& Action)
{
    const QString prefix = Call.Text(1);
    int64_t first = Call.Int32(2);
    int64_t last = Call.Int32(3);
    if (last < first)
        std::swap(first, last);
    for (int64_t number = first; number <= last; ++number)
        Action(*Call.LinkedComponent<TVisualSet>(prefix + QString::number(number), wcVisualSet), number - first);
}

// One answer per set. Sets beyond the answers get none: the answers are never padded out to the
// number of sets, which a script can make as large as it likes.
int FillSets(TPackageCall& Call)
{
    Call.ExpectArgs(5);
    const QStringList items = AnswerItems(Call.Text(4), Call.Char(5));
    ForEachNumberedSet(Call, [&](TVisualSet& Set, int64_t Position) {
        const QStringList answer = Position < items.size() ? QStringList{items[qsizetype(Position)]} : QStringList{};
        Set.CharSet().SetFilledCells(CellsOf(Set, answer));
    });
    return 0;
}

int ResetSet(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    SetAt(Call, 1)->CharSet().ClearFilledCells();
    return 0;
}

int ResetSets(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    ForEachNumberedSet(Call, [](TVisualSet& Set, int64_t) { Set.CharSet().ClearFilledCells(); });
    return 0;
}

int ClearAllFilledCells(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    Call.Component<TContainer>(1, wcContainer)->clearAllFilledCells();
    return 0;
}

// ---- the project ---------------------------------------------------------------------------

// The functions that work on the open project do nothing without one.
TProject* OpenProject(const TPackageCall& Call)
{
    return Call.Quorima().Project();
}

int Scan(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    if (TProject* project = OpenProject(Call))
        project->LuaScan();
    return 0;
}

int ExampleLock(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const bool lock = Call.Flag(1);
    if (TProject* project = OpenProject(Call))
        project->SetExampleLock(lock);
    return 0;
}

// A page through the save dialog of its format. A cancelled dialog is an ordinary outcome; a
// file that could not be written is reported, not passed over. "svg" has no writer: like a
// format not in the list, it does nothing.
int ExportExample(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    auto* page = dynamic_cast<TPage*>(Call.Component(1));
    const QString format = Call.Text(2).toLower();
    if (!page)
        return 0;
    static const struct {
        const char* Name;
        TPictureFormat Format;
    } kPictureFormats[] = {
        {"bmp", TPictureFormat::BMP}, {"jpg", TPictureFormat::JPG}, {"jpeg", TPictureFormat::JPEG},
        {"png", TPictureFormat::PNG}, {"tif", TPictureFormat::TIF}, {"tiff", TPictureFormat::TIFF},
    };
    bool cancelled = false;
    std::optional<bool> written;
    TWaitCursor cursor(TWaitCursor::Animated);
    TRunExportWatch watch(Call.Host());
    if (format == u"zwf")
        written = exportAsZWF(*page, &cancelled);
    for (const auto& picture : kPictureFormats)
        if (format == QLatin1String(picture.Name)) {
            written = exportAs(*page, picture.Format, &cancelled, &watch);
            break;
        }
    if (written && !*written && !cancelled)
        throw EQuorimaError(QStringLiteral("Export error!"));
    return 0;
}

int AddResultPage(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    auto* page = dynamic_cast<TPage*>(Call.Component(1));
    if (TProject* project = OpenProject(Call); page && project)
        project->ResultPages.push_back(page);
    return 0;
}

int GetResultId(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    const TProject* project = OpenProject(Call);
    Call.PushText(project ? project->ResultId() : QString());
    return 1;
}

int EditExamNameAndDateTime(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    TProject* project = OpenProject(Call);
    Call.PushFlag(project && ModalWindows().ExecuteExamNameAndDateTime(*project));
    return 1;
}

int Changed(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    Call.Quorima().SetChanged(true);
    return 0;
}

int SenderLink(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    Call.PushText(Call.Quorima().senderLink);
    return 1;
}

// ---- another script ------------------------------------------------------------------------

// The collector runs while the loaded script runs (a package function otherwise holds it), and
// waits again once it has returned, however it ends.
class TCollectorRun {
public:
    explicit TCollectorRun(lua_State* L) : fL(L) { lua_gc(L, LUA_GCRESTART, 0); }
    ~TCollectorRun() { lua_gc(fL, LUA_GCSTOP, 0); }
    TCollectorRun(const TCollectorRun&) = delete;
    TCollectorRun& operator=(const TCollectorRun&) = delete;

private:
    lua_State* fL;
};

// Runs the text of a project script in this state, sharing its globals, without the sandbox line
// (the state has lost io, load and require already). Its failure does not stop the caller: the
// result is the error value, and the script's link when it ran through. Like every chunk of a run, it is text only.
int Load(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const TScript* script = Call.Component<TScript>(1, wcScript);
    const QByteArray text = TextToLuaBytes(script->Context()->Text());
    const QByteArray name = TextToLuaBytes(script->Name());
    lua_State* L = Call.L();
    int status = luaL_loadbufferx(L, text.constData(), size_t(text.size()), name.constData(), "t");
    if (status == LUA_OK) {
        TCollectorRun collector(L);
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status == LUA_OK)
        lua_pushvalue(L, 1);
    return 1;
}

} // namespace

void AddScanFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"scan", Scan},
        {"moveNext", MoveNext},
        {"current", Current},
        {"currentScanFile", CurrentScanFile},
        {"getScanValue", GetScanValue},
        {"getSetScanValue", GetSetScanValue},
        {"getSetFillValue", GetSetFillValue},
        {"fillSet", FillSet},
        {"fillSets", FillSets},
        {"resetSet", ResetSet},
        {"resetSets", ResetSets},
        {"clearAllFilledCells", ClearAllFilledCells},
        {"exampleLock", ExampleLock},
        {"exportExample", ExportExample},
        {"addResultPage", AddResultPage},
        {"getResultId", GetResultId},
        {"editExamNameAndDateTime", EditExamNameAndDateTime},
        {"changed", Changed},
        {"senderLink", SenderLink},
        {"load", Load},
    });
}
