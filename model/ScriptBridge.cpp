#include "model/ScriptBridge.h"

#include "model/Errors.h"
#include "model/Quorima.h"
#include "model/Script.h"
#include "model/ValueStream.h"

void TScriptBridge::Forget(const TScript* Script)
{
    if (fScript == Script)
        fScript = nullptr;
}

void TScriptBridge::ExecuteScript(const QString& SenderLink) const
{
    if (!fScript)
        return;
    if (!Quorima() || !Quorima()->LuaExecute(SenderLink, fScript->Context()->Text()))
        throw EQuorimaError::FromMessageRow(47, {fScript->Name()});
}

void TScriptBridge::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteString(IndexLinkOf(fScript, ctScripts));
    Writer.WriteListEnd();
}

void TScriptBridge::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    if (auto* script = dynamic_cast<TScript*>(ReadTarget(Reader, ctScripts)))
        fScript = script;
    Reader.ReadListEnd();
}

TTableEvents::TTableEvents(TQuorima* Quorima, TQuorimaComponent* Owner)
    : TQuorimaObject(Quorima, Owner)
{
    for (auto& bridge : fBridges)
        bridge = std::make_unique<TScriptBridge>(Quorima, Owner);
}

TTableEvents::~TTableEvents() = default;

void TTableEvents::Forget(const TScript* Script)
{
    for (auto& bridge : fBridges)
        bridge->Forget(Script);
}

std::unique_ptr<TTableEvents> TTableEvents::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    auto clone = std::make_unique<TTableEvents>(Quorima, Owner);
    CopyTo(clone.get());
    return clone;
}

void TTableEvents::CopyTo(TTableEvents* Target) const
{
    if (!Target)
        return;
    for (size_t i = 0; i < fBridges.size(); ++i)
        Target->fBridges[i]->AssignScript(fBridges[i]->Script());
}

void TTableEvents::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    for (size_t i = 0; i < StoredCount(Version); ++i)
        fBridges[i]->WriteDataToStream(Writer);
}

void TTableEvents::ReadDataFromStream(TValueReader& Reader, TFileVersion Version)
{
    for (size_t i = 0; i < StoredCount(Version); ++i)
        fBridges[i]->ReadDataFromStream(Reader);
}
