#pragma once

// The members of TVisualElementKind, for the sources of the kinds, each of which instantiates it
// once its own Fields are defined.

#include "model/Container.h"
#include "model/RecordFields.h"
#include "model/VisualElement.h"

template <class Kind>
TQuorimaComponent* TVisualElementKind<Kind>::CloneInto(TContainer* Target) const
{
    return CloneChildInto(static_cast<const Kind&>(*this), Target, Target->GetPageComponent(), Target->Layer());
}

template <class Kind>
void TVisualElementKind<Kind>::CopyTo(Kind* Target) const
{
    if (!Target)
        return;
    TVisualElement::CopyTo(Target);
    CopyFields(static_cast<const Kind&>(*this), *Target);
}

template <class Kind>
void TVisualElementKind<Kind>::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteElementData(Writer);
    WriteFields(static_cast<const Kind&>(*this), Writer, Version);
}

template <class Kind>
void TVisualElementKind<Kind>::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    ReadElementData(ReadHeaderToo, Reader);
    ReadFields(static_cast<Kind&>(*this), Reader, Version);
}
