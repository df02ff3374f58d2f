#pragma once

#include "model/Quorima.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// The program's settings between runs, kept per user in an INI file
// (~/.config/Norlevanta/Zentavio.ini): one group per section, the values under their own names.
// Every getter reads the file at the moment of the call and every setter writes at once; the
// store keeps no copy (but of values the file could not take), so two copies of the program share
// the last value written.
//
// Values keep their kinds: Booleans and Integers are 32-bit decimal integers (Booleans 1 and 0),
// floating values are decimal texts that read back to the same double, strings are texts. A
// value that is missing, or that holds something its kind cannot read (a text where a number
// belongs, a number beyond 32 bits), reads as False, 0, 0.0 or the empty string.
//
// A settings file that cannot be written (a read-only or full folder) stops nothing: a value
// that cannot be written stays in force for the rest of the run, the file keeps what it held,
// and OnCannotKeep hears of it once per store.
class TQuorimaRegistry : public TSettingsWriter {
public:
    // Called at the first value that cannot be written, with the settings file's name.
    std::function<void(const QString& FileName)> OnCannotKeep;

    TQuorimaRegistry() = default;
    ~TQuorimaRegistry() override = default;
    TQuorimaRegistry(const TQuorimaRegistry&) = delete;
    TQuorimaRegistry& operator=(const TQuorimaRegistry&) = delete;

    // Section Interface.
    int LanguageIndex() const;
    void SetLanguageIndex(int Value);
    bool InterfaceSetup() const;
    void SetInterfaceSetup(bool Value);
    bool GridVisible() const;
    void SetGridVisible(bool Value);
    bool GridTop() const;
    void SetGridTop(bool Value);
    bool SnapToGrid() const;
    void SetSnapToGrid(bool Value);
    double GridStepsX() const;
    void SetGridStepsX(double Value);
    double GridStepsY() const;
    void SetGridStepsY(double Value);
    uint32_t GridColor() const;
    void SetGridColor(uint32_t Value);
    int GSmoothingMode() const;
    void SetGSmoothingMode(int Value);
    int GTextRenderingHint() const;
    void SetGTextRenderingHint(int Value);
    bool AskOnDelete() const;
    void SetAskOnDelete(bool Value);
    bool RaizeConflictName() const;
    void SetRaizeConflictName(bool Value);
    int MaxUndoActionsCount() const;
    void SetMaxUndoActionsCount(int Value);
    QString ScanFolderLocation() const;
    void SetScanFolderLocation(const QString& Value);
    TFileMasks FileMasks() const;
    void SetFileMasks(TFileMasks Value);
    bool AnalyzeSubFolders() const;
    void SetAnalyzeSubFolders(bool Value);

    // Section Debugger.
    bool Debug() const;
    void SetDebug(bool Value);
    bool DebugTrace() const;
    void SetDebugTrace(bool Value);
    QString DebugFolderLocation() const;
    void SetDebugFolderLocation(const QString& Value);

    // Section Update.
    QString InstallPath() const;
    void SetInstallPath(const QString& Value);
    QString ExecuteParam() const;
    void SetExecuteParam(const QString& Value);

    // Section Scan.
    bool AutoMode() const;
    void SetAutoMode(bool Value);

    // The application object's undo depth, written as soon as it changes.
    void WriteMaxUndoActionsCount(int Value) override;
    void WriteScanFolderLocation(const QString& Value) override;

private:
    bool ReadBoolValue(const QString& Section, const char* Name) const;
    void WriteBoolValue(const QString& Section, const char* Name, bool Value);
    int ReadIntValue(const QString& Section, const char* Name) const;
    void WriteIntValue(const QString& Section, const char* Name, int Value);
    uint32_t ReadColorValue(const QString& Section, const char* Name) const;
    void WriteColorValue(const QString& Section, const char* Name, uint32_t Value);
    double ReadFloatValue(const QString& Section, const char* Name) const;
    void WriteFloatValue(const QString& Section, const char* Name, double Value);
    QString ReadStringValue(const QString& Section, const char* Name) const;
    void WriteStringValue(const QString& Section, const char* Name, const QString& Value);

    // The 32-bit value of a Boolean, Integer or colour; nothing for a missing or mistyped value.
    std::optional<uint32_t> ReadDword(const QString& Section, const char* Name) const;
    void WriteText(const QString& Section, const char* Name, const QString& Text);
    // The text stored under the value's name; nothing for a missing value or one of another kind.
    std::optional<QString> StoredText(const QString& Section, const char* Name) const;

    // The values of this run that the file could not take, by key.
    std::map<QString, QString> fUnkept;
    bool fToldCannotKeep = false;
};

// The main window's transfer of the application object's settings. LoadSettings on a store
// without the Setup mark (the first run, or the mark was removed) writes the application
// object's defaults instead and leaves the object as it is.
void LoadSettings(TQuorima& Quorima, TQuorimaRegistry& Registry);
void SaveSettings(const TQuorima& Quorima, TQuorimaRegistry& Registry);
