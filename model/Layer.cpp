#include "model/Layer.h"

#include "model/Container.h"
#include "model/ValueStream.h"

TLayer::TLayer(TQuorima* Quorima, TPage* Page, TContainer* Container, bool IsDefaultLayer)
    : TQuorimaComponent(Quorima, Page, Container, ectLayer, stNone, veElement),
      fIsDefaultLayer(IsDefaultLayer)
{
}

TQuorimaComponent* TLayer::CloneInto(TContainer* Target) const
{
    return CloneChildInto(*this, Target, nullptr, false);
}

std::unique_ptr<TLayer> TLayer::Clone(TQuorima* Quorima) const
{
    return CloneFreeStanding(*this, Quorima);
}

void TLayer::CopyTo(TLayer* Target) const
{
    if (!Target)
        return;
    TQuorimaComponent::CopyTo(Target);
    Target->fLockable = fLockable;
    Target->fSelectable = fSelectable;
    Target->fEditable = fEditable;
    Target->fPrintable = fPrintable;
    Target->fVisible = fVisible;
    Target->fIsDefaultLayer = fIsDefaultLayer;
}

void TLayer::WriteDataToStream(TValueWriter& Writer, TFileVersion) const
{
    WriteHeader(Writer);
    Writer.WriteListBegin();
    for (const bool value : {fLockable, fSelectable, fEditable, fPrintable, fVisible, fIsDefaultLayer})
        Writer.WriteBoolean(value);
    Writer.WriteListEnd();
}

void TLayer::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion)
{
    ReadHeader(ReadHeaderToo, Reader);
    Reader.ReadListBegin();
    for (bool* value : {&fLockable, &fSelectable, &fEditable, &fPrintable, &fVisible, &fIsDefaultLayer})
        *value = Reader.ReadBoolean();
    Reader.ReadListEnd();
}
