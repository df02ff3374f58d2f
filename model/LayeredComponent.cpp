/*
 * Masks a component's own lock, edit and selection flags by its layer's switches. With no layer,
 * the own flags stand as they are.
 */
#include "model/LayeredComponent.h"

#include "model/Layer.h"

bool TLayeredComponent::Locked() const
{
    return fLocked && (!fLayer || fLayer->Lockable());
}

bool TLayeredComponent::CanEdit() const
{
    return fCanEdit && (!fLayer || fLayer->Editable());
}

bool TLayeredComponent::Selected() const
{
    // Selection needs the layer to be both visible and selectable.
    return fSelected && (!fLayer || (fLayer->Visible() && fLayer->Selectable()));
}

void TLayeredComponent::SetLocked(bool Value)
{
    fLocked = Value && (!fLayer || fLayer->Lockable());
}

void TLayeredComponent::SetCanEdit(bool Value)
{
    fCanEdit = Value && (!fLayer || fLayer->Editable());
}

void TLayeredComponent::SetSelected(bool Value)
{
    fSelected = Value && (!fLayer || (fLayer->Visible() && fLayer->Selectable()));
}

void TLayeredComponent::CopyFlagsTo(TLayeredComponent* Target) const
{
    // Target must not be null. The layer pointer is copied, so source and target refer to the same
    // layer.
    Target->fLocked = fLocked;
    Target->fSelected = fSelected;
    Target->fCanEdit = fCanEdit;
    Target->fLayer = fLayer;
}
