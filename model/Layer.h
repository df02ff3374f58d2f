#pragma once

#include "model/QuorimaComponent.h"

// A named set of switches that pages, groups and elements refer to: they mask the lock, edit and
// selection flags of the components on the layer.
class TLayer : public TQuorimaComponent {
public:
    TLayer(TQuorima* Quorima, TPage* Page, TContainer* Container, bool IsDefaultLayer = false);

    bool Lockable() const { return fLockable; }
    bool Selectable() const { return fSelectable; }
    bool Editable() const { return fEditable; }
    bool Printable() const { return fPrintable; }
    bool Visible() const { return fVisible; }
    bool IsDefaultLayer() const { return fIsDefaultLayer; }
    void SetLockable(bool Value) { SetAndMarkChanged(fLockable, Value); }
    void SetSelectable(bool Value) { SetAndMarkChanged(fSelectable, Value); }
    void SetEditable(bool Value) { SetAndMarkChanged(fEditable, Value); }
    void SetPrintable(bool Value) { SetAndMarkChanged(fPrintable, Value); }
    void SetVisible(bool Value) { SetAndMarkChanged(fVisible, Value); }

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    // A free-standing copy (the project's default layer).
    std::unique_ptr<TLayer> Clone(TQuorima* Quorima) const;
    void CopyTo(TLayer* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    bool fLockable = true;
    bool fSelectable = true;
    bool fEditable = true;
    bool fPrintable = true;
    bool fVisible = true;
    bool fIsDefaultLayer;
};
