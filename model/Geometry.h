#pragma once

#include <functional>

#include "model/ModelTypes.h"
#include "model/QuorimaComponent.h"

// The position and extent of an element or an identifier code, in page millimetres. An object of
// its own so that scripts reach its coordinates as properties.
class TQuorimaRect : public TQuorimaObject {
public:
    TQuorimaRect(TQuorima* Quorima, TQuorimaComponent* Owner);

    const TRectF& RectF() const { return fRectF; }
    float X() const { return fRectF.X; }
    float Y() const { return fRectF.Y; }
    float Width() const { return fRectF.Width; }
    float Height() const { return fRectF.Height; }
    // Index 0 to 3: X, Y, Width, Height. Marks the project changed, also for an equal value.
    void SetRectValue(int Index, float Value);
    // Sets all four values without marking anything (record readers and editing code).
    void Assign(const TRectF& Value) { fRectF = Value; }

    static void SetDefaultRect(TRectF& Rect) { Rect = {0, 0, 10, 10}; }

    std::unique_ptr<TQuorimaRect> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    void CopyTo(TQuorimaRect* Target) const;
    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    TRectF fRectF;
};

// A page's paper size in millimetres: X the width, Y the height.
class TQuorimaSize : public TQuorimaObject {
public:
    TQuorimaSize(TQuorima* Quorima, TQuorimaComponent* Owner) : TQuorimaObject(Quorima, Owner) {}

    const TPointF& PointF() const { return fPointF; }
    float X() const { return fPointF.X; }
    float Y() const { return fPointF.Y; }
    // Index 0 or 1. A changed value is passed to OnChanged (a page re-derives its paper type);
    // without a listener the value changes silently.
    void SetSizeValue(int Index, float Value);
    void Assign(const TPointF& Value) { fPointF = Value; }

    // Set by an owning page.
    std::function<void()> OnChanged;

    std::unique_ptr<TQuorimaSize> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    void CopyTo(TQuorimaSize* Target) const;
    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    TPointF fPointF;
};

// Raw forms of the plain values inside records.
void WriteRectF(TValueWriter& Writer, const TRectF& Rect);
TRectF ReadRectF(TValueReader& Reader);
void WritePointF(TValueWriter& Writer, const TPointF& Point);
TPointF ReadPointF(TValueReader& Reader);
