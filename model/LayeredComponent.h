#pragma once

#include "model/QuorimaComponent.h"

class TLayer;

// A component that lies on a layer and carries the lock, edit and selection flags an editor uses:
// containers and visual elements. The own flags are stored as set; the getters mask them by the
// layer's switches each time, and the setters store them masked by the layer of that moment.
class TLayeredComponent : public TQuorimaComponent {
public:
    using TQuorimaComponent::TQuorimaComponent;

    TLayer* Layer() const { return fLayer; }
    virtual void SetLayer(TLayer* Value) = 0;

    bool Locked() const;
    bool CanEdit() const;
    bool Selected() const;
    virtual void SetLocked(bool Value);
    virtual void SetCanEdit(bool Value);
    virtual void SetSelected(bool Value);
    // The own selection flag alone, unmasked.
    void SetSelfSelect(bool Value) { fSelected = Value; }

    bool OwnLocked() const { return fLocked; }
    bool OwnCanEdit() const { return fCanEdit; }
    bool OwnSelected() const { return fSelected; }

protected:
    void CopyFlagsTo(TLayeredComponent* Target) const;

    bool fSelected = false;
    bool fLocked = false;
    bool fCanEdit = true;
    TLayer* fLayer = nullptr;
};
