#include "shell/QuorimaRegistry.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>

#include <array>
#include <limits>
#include <utility>

namespace {

const QString kInterface = QStringLiteral("Interface");
const QString kDebugger = QStringLiteral("Debugger");
const QString kUpdate = QStringLiteral("Update");
const QString kScan = QStringLiteral("Scan");
// The file-mask values have always named their section in lower case; section names do not
// depend on case, so they live in Interface like the rest.
const QString kMaskSection = QStringLiteral("interface");

// In the order of the bits of TFileMasks.
const std::array<const char*, 7> kMaskNames = {
    "Mask_ZWF", "Mask_BMP", "Mask_JPG", "Mask_JPEG", "Mask_PNG", "Mask_TIFF", "Mask_TIF"};

QString CanonicalSection(const QString& Section)
{
    for (const QString* known : {&kInterface, &kDebugger, &kUpdate, &kScan})
        if (Section.compare(*known, Qt::CaseInsensitive) == 0)
            return *known;
    return Section;
}

QString Key(const QString& Section, const char* Name)
{
    return CanonicalSection(Section) + u'/' + QLatin1StringView(Name);
}

QSettings Store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Norlevanta"),
                     QStringLiteral("Zentavio"));
}

} // namespace

std::optional<QString> TQuorimaRegistry::StoredText(const QString& Section, const char* Name) const
{
    const QString key = Key(Section, Name);
    if (const auto unkept = fUnkept.find(key); unkept != fUnkept.end())
        return unkept->second;
    // Only a text is a stored value; lists and typed variants are some other kind.
    const QVariant value = Store().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<uint32_t> TQuorimaRegistry::ReadDword(const QString& Section, const char* Name) const
{
    const auto text = StoredText(Section, Name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    // Integers and colours share the 32 bits: -1 and 4294967295 are the same value.
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

void TQuorimaRegistry::WriteText(const QString& Section, const char* Name, const QString& Text)
{
    const QString key = Key(Section, Name);
    QSettings store = Store();
    store.setValue(key, Text);
    store.sync();
    if (store.status() != QSettings::AccessError) {
        fUnkept.erase(key);
        return;
    }
    // Qt leaves the file as it was and, where it cannot even read the file, drops the value too:
    // the store holds it for the rest of the run.
    fUnkept[key] = Text;
    if (!std::exchange(fToldCannotKeep, true) && OnCannotKeep)
        OnCannotKeep(store.fileName());
}

bool TQuorimaRegistry::ReadBoolValue(const QString& Section, const char* Name) const
{
    return ReadDword(Section, Name).value_or(0) != 0;
}

void TQuorimaRegistry::WriteBoolValue(const QString& Section, const char* Name, bool Value)
{
    WriteIntValue(Section, Name, Value ? 1 : 0);
}

int TQuorimaRegistry::ReadIntValue(const QString& Section, const char* Name) const
{
    return static_cast<int32_t>(ReadDword(Section, Name).value_or(0));
}

void TQuorimaRegistry::WriteIntValue(const QString& Section, const char* Name, int Value)
{
    WriteText(Section, Name, QString::number(Value));
}

uint32_t TQuorimaRegistry::ReadColorValue(const QString& Section, const char* Name) const
{
    return ReadDword(Section, Name).value_or(0);
}

void TQuorimaRegistry::WriteColorValue(const QString& Section, const char* Name, uint32_t Value)
{
    WriteText(Section, Name, QString::number(Value));
}

double TQuorimaRegistry::ReadFloatValue(const QString& Section, const char* Name) const
{
    const auto text = StoredText(Section, Name);
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    return ok ? value : 0.0;
}

void TQuorimaRegistry::WriteFloatValue(const QString& Section, const char* Name, double Value)
{
    // The shortest text that reads back to the same double.
    WriteText(Section, Name, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

QString TQuorimaRegistry::ReadStringValue(const QString& Section, const char* Name) const
{
    return StoredText(Section, Name).value_or(QString());
}

void TQuorimaRegistry::WriteStringValue(const QString& Section, const char* Name, const QString& Value)
{
    WriteText(Section, Name, Value);
}

int TQuorimaRegistry::LanguageIndex() const { return ReadIntValue(kInterface, "LanguageIndex"); }
void TQuorimaRegistry::SetLanguageIndex(int Value) { WriteIntValue(kInterface, "LanguageIndex", Value); }
bool TQuorimaRegistry::InterfaceSetup() const { return ReadBoolValue(kInterface, "Setup"); }
void TQuorimaRegistry::SetInterfaceSetup(bool Value) { WriteBoolValue(kInterface, "Setup", Value); }
bool TQuorimaRegistry::GridVisible() const { return ReadBoolValue(kInterface, "GridVisible"); }
void TQuorimaRegistry::SetGridVisible(bool Value) { WriteBoolValue(kInterface, "GridVisible", Value); }
bool TQuorimaRegistry::GridTop() const { return ReadBoolValue(kInterface, "GridTop"); }
void TQuorimaRegistry::SetGridTop(bool Value) { WriteBoolValue(kInterface, "GridTop", Value); }
bool TQuorimaRegistry::SnapToGrid() const { return ReadBoolValue(kInterface, "SnapToGrid"); }
void TQuorimaRegistry::SetSnapToGrid(bool Value) { WriteBoolValue(kInterface, "SnapToGrid", Value); }
double TQuorimaRegistry::GridStepsX() const { return ReadFloatValue(kInterface, "GridStepX"); }
void TQuorimaRegistry::SetGridStepsX(double Value) { WriteFloatValue(kInterface, "GridStepX", Value); }
double TQuorimaRegistry::GridStepsY() const { return ReadFloatValue(kInterface, "GridStepY"); }
void TQuorimaRegistry::SetGridStepsY(double Value) { WriteFloatValue(kInterface, "GridStepY", Value); }
uint32_t TQuorimaRegistry::GridColor() const { return ReadColorValue(kInterface, "GridColor"); }
void TQuorimaRegistry::SetGridColor(uint32_t Value) { WriteColorValue(kInterface, "GridColor", Value); }
int TQuorimaRegistry::GSmoothingMode() const { return ReadIntValue(kInterface, "GSmoothingMode"); }
void TQuorimaRegistry::SetGSmoothingMode(int Value) { WriteIntValue(kInterface, "GSmoothingMode", Value); }
int TQuorimaRegistry::GTextRenderingHint() const { return ReadIntValue(kInterface, "GTextRenderingHint"); }
void TQuorimaRegistry::SetGTextRenderingHint(int Value) { WriteIntValue(kInterface, "GTextRenderingHint", Value); }
bool TQuorimaRegistry::AskOnDelete() const { return ReadBoolValue(kInterface, "AskOnDelete"); }
void TQuorimaRegistry::SetAskOnDelete(bool Value) { WriteBoolValue(kInterface, "AskOnDelete", Value); }
bool TQuorimaRegistry::RaizeConflictName() const { return ReadBoolValue(kInterface, "RaiseConflictName"); }
void TQuorimaRegistry::SetRaizeConflictName(bool Value) { WriteBoolValue(kInterface, "RaiseConflictName", Value); }
int TQuorimaRegistry::MaxUndoActionsCount() const { return ReadIntValue(kInterface, "MaxUndoActionsCount"); }
void TQuorimaRegistry::SetMaxUndoActionsCount(int Value) { WriteIntValue(kInterface, "MaxUndoActionsCount", Value); }
QString TQuorimaRegistry::ScanFolderLocation() const { return ReadStringValue(kInterface, "ScanFolderLocation"); }
void TQuorimaRegistry::SetScanFolderLocation(const QString& Value)
{
    WriteStringValue(kInterface, "ScanFolderLocation", Value);
}
bool TQuorimaRegistry::AnalyzeSubFolders() const { return ReadBoolValue(kInterface, "AnalyzeSubFolders"); }
void TQuorimaRegistry::SetAnalyzeSubFolders(bool Value) { WriteBoolValue(kInterface, "AnalyzeSubFolders", Value); }

TFileMasks TQuorimaRegistry::FileMasks() const
{
    TFileMasks masks = 0;
    for (std::size_t bit = 0; bit < kMaskNames.size(); ++bit)
        if (ReadBoolValue(kMaskSection, kMaskNames[bit]))
            masks |= TFileMasks(1u << bit);
    return masks;
}

void TQuorimaRegistry::SetFileMasks(TFileMasks Value)
{
    for (std::size_t bit = 0; bit < kMaskNames.size(); ++bit)
        WriteBoolValue(kMaskSection, kMaskNames[bit], (Value >> bit) & 1u);
}

bool TQuorimaRegistry::Debug() const { return ReadBoolValue(kDebugger, "Debug"); }
void TQuorimaRegistry::SetDebug(bool Value) { WriteBoolValue(kDebugger, "Debug", Value); }
bool TQuorimaRegistry::DebugTrace() const { return ReadBoolValue(kDebugger, "DebugTrace"); }
void TQuorimaRegistry::SetDebugTrace(bool Value) { WriteBoolValue(kDebugger, "DebugTrace", Value); }
QString TQuorimaRegistry::DebugFolderLocation() const { return ReadStringValue(kDebugger, "DebugFolderLocation"); }
void TQuorimaRegistry::SetDebugFolderLocation(const QString& Value)
{
    WriteStringValue(kDebugger, "DebugFolderLocation", Value);
}

QString TQuorimaRegistry::InstallPath() const { return ReadStringValue(kUpdate, "InstallPath"); }
void TQuorimaRegistry::SetInstallPath(const QString& Value) { WriteStringValue(kUpdate, "InstallPath", Value); }
QString TQuorimaRegistry::ExecuteParam() const { return ReadStringValue(kUpdate, "ExecuteParam"); }
void TQuorimaRegistry::SetExecuteParam(const QString& Value) { WriteStringValue(kUpdate, "ExecuteParam", Value); }

bool TQuorimaRegistry::AutoMode() const { return ReadBoolValue(kScan, "AutoMode"); }
void TQuorimaRegistry::SetAutoMode(bool Value) { WriteBoolValue(kScan, "AutoMode", Value); }

void TQuorimaRegistry::WriteMaxUndoActionsCount(int Value)
{
    SetMaxUndoActionsCount(Value);
}

void TQuorimaRegistry::WriteScanFolderLocation(const QString& Value)
{
    SetScanFolderLocation(Value);
}

void LoadSettings(TQuorima& Quorima, TQuorimaRegistry& Registry)
{
    if (!Registry.InterfaceSetup()) {
        SaveSettings(Quorima, Registry);
        return;
    }
    Quorima.SetGridVisible(Registry.GridVisible());
    Quorima.SetGridTop(Registry.GridTop());
    Quorima.SetSnapToGrid(Registry.SnapToGrid());
    Quorima.SetGridSteps({static_cast<float>(Registry.GridStepsX()), static_cast<float>(Registry.GridStepsY())});
    Quorima.SetGridColor(Registry.GridColor());
    Quorima.SetGSmoothingMode(Registry.GSmoothingMode());
    Quorima.SetGTextRenderingHint(Registry.GTextRenderingHint());
    Quorima.SetAskOnDelete(Registry.AskOnDelete());
    Quorima.SetRaizeConflictName(Registry.RaizeConflictName());
    // The setter ignores 0 and below, so a damaged value leaves the default depth.
    Quorima.SetMaxUndoActionsCount(Registry.MaxUndoActionsCount());
    Quorima.SetScanFolderLocation(Registry.ScanFolderLocation());
    Quorima.SetFileMasks(Registry.FileMasks());
    Quorima.SetAnalyzeSubFoders(Registry.AnalyzeSubFolders());
    Quorima.Setdebug(Registry.Debug());
    Quorima.SetDebugTrace(Registry.DebugTrace());
    Quorima.SetDebugFolderLocation(Registry.DebugFolderLocation());
}

void SaveSettings(const TQuorima& Quorima, TQuorimaRegistry& Registry)
{
    Registry.SetGridVisible(Quorima.GridVisible());
    Registry.SetGridTop(Quorima.GridTop());
    Registry.SetSnapToGrid(Quorima.SnapToGrid());
    Registry.SetGridStepsX(Quorima.GridSteps().X);
    Registry.SetGridStepsY(Quorima.GridSteps().Y);
    Registry.SetGridColor(Quorima.GridColor());
    Registry.SetGSmoothingMode(Quorima.GSmoothingMode());
    Registry.SetGTextRenderingHint(Quorima.GTextRenderingHint());
    Registry.SetAskOnDelete(Quorima.AskOnDelete());
    Registry.SetRaizeConflictName(Quorima.RaizeConflictName());
    Registry.SetMaxUndoActionsCount(Quorima.MaxUndoActionsCount());
    Registry.SetScanFolderLocation(Quorima.ScanFolderLocation());
    Registry.SetFileMasks(Quorima.FileMasks());
    Registry.SetAnalyzeSubFolders(Quorima.AnalyzeSubFoders());
    Registry.SetDebug(Quorima.debug());
    Registry.SetDebugTrace(Quorima.DebugTrace());
    Registry.SetDebugFolderLocation(Quorima.DebugFolderLocation());
    // Last, so that an interrupted first run is repeated in full on the next start.
    Registry.SetInterfaceSetup(true);
}
