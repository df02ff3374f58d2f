#pragma once

#include <array>
#include <memory>

#include "model/QuorimaComponent.h"

class TScript;

// A reference to one project script: a table event, an action button, the result script. It
// never owns the script; in records it is the script's index link in the scripts root container.
class TScriptBridge : public TQuorimaObject {
public:
    using TQuorimaObject::TQuorimaObject;

    TScript* Script() const { return fScript; }
    // Marks the project changed when the script differs.
    void SetScript(TScript* Value) { SetAndMarkChanged(fScript, Value); }
    // Sets the script without marking a change (copies, reference removal).
    void AssignScript(TScript* Value) { fScript = Value; }
    // Target names the same script, without marking a change.
    void CopyTo(TScriptBridge* Target) const { Target->AssignScript(fScript); }
    // Empties the reference when it names Script.
    void Forget(const TScript* Script);

    // Runs the script, if any, with SenderLink as the sender; a failed run raises message row 47
    // with the script's name. Every caller of an event or button runs its script this way.
    void ExecuteScript(const QString& SenderLink) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    // A link that names no script keeps the current reference.
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);

private:
    TScript* fScript = nullptr;
};

// The scripts a table runs on its events: the grid's append and delete cells and double click,
// and the main window's edit button in database mode.
class TTableEvents : public TQuorimaObject {
public:
    TTableEvents(TQuorima* Quorima, TQuorimaComponent* Owner);
    ~TTableEvents() override;

    TScriptBridge* OnAddRecord() const { return fBridges[0].get(); }
    TScriptBridge* OnDeleteRecord() const { return fBridges[1].get(); }
    TScriptBridge* OnDbClickRecord() const { return fBridges[2].get(); }
    TScriptBridge* OnBeginEditInDatabaseMode() const { return fBridges[3].get(); }
    TScriptBridge* OnEndEditInDatabaseMode() const { return fBridges[4].get(); }

    // Empties every event that names Script.
    void Forget(const TScript* Script);

    std::unique_ptr<TTableEvents> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    void CopyTo(TTableEvents* Target) const;

    // Version 1.0 stores only the first three events; the database-mode events keep their values.
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);

private:
    static size_t StoredCount(TFileVersion Version) { return Version == TFileVersion::v1_0 ? 3 : 5; }

    std::array<std::unique_ptr<TScriptBridge>, 5> fBridges;
};
