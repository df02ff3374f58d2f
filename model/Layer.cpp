/*
 * Implements a layer's cloning, copying and record reading and writing. The five switches and the
 * default-layer flag are listed once in Fields, and the generic RecordFields helpers copy, write
 * and read them in that order.
 */
#include "model/Layer.h"

#include "model/Container.h"
#include "model/RecordFields.h"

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

template <class V, class... S>
void TLayer::Fields(V& v, S&... s)
{
    v.List([&] {
        // This order is the record layout on file. Reordering or inserting a member changes what
        // is written and misreads existing files.
        v(s.fLockable..., s.fSelectable..., s.fEditable..., s.fPrintable..., s.fVisible..., s.fIsDefaultLayer...);
    });
}

void TLayer::CopyTo(TLayer* Target) const
{
    if (!Target)
        return;
    // Copies the base part first, then the layer's own fields.
    TQuorimaComponent::CopyTo(Target);
    CopyFields(*this, *Target);
}

void TLayer::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteHeader(Writer);
    WriteFields(*this, Writer, Version);
}

void TLayer::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    // The header comes before the fields, matching WriteDataToStream.
    ReadHeader(ReadHeaderToo, Reader);
    ReadFields(*this, Reader, Version);
}
