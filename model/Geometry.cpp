/*
 * Writes rectangles and points as plain runs of singles, and wraps one such value each in
 * TQuorimaRect and TQuorimaSize. Each wrapper writes its value between list markers and reads it
 * back the same way, copies it for clones, and changes it one coordinate at a time by index. The
 * read order must match the write order exactly, because the stream carries no field names.
 */
#include "model/Geometry.h"

#include "model/ValueStream.h"

void WriteRectF(TValueWriter& Writer, const TRectF& Rect)
{
    Writer.WriteRawSingle(Rect.X);
    Writer.WriteRawSingle(Rect.Y);
    Writer.WriteRawSingle(Rect.Width);
    Writer.WriteRawSingle(Rect.Height);
}

TRectF ReadRectF(TValueReader& Reader)
{
    TRectF rect;
    // Reads in the order WriteRectF writes (X, Y, Width, Height); swapping two lines here would
    // silently swap those coordinates on load.
    rect.X = Reader.ReadRawSingle();
    rect.Y = Reader.ReadRawSingle();
    rect.Width = Reader.ReadRawSingle();
    rect.Height = Reader.ReadRawSingle();
    return rect;
}

void WritePointF(TValueWriter& Writer, const TPointF& Point)
{
    Writer.WriteRawSingle(Point.X);
    Writer.WriteRawSingle(Point.Y);
}

TPointF ReadPointF(TValueReader& Reader)
{
    TPointF point;
    point.X = Reader.ReadRawSingle();
    point.Y = Reader.ReadRawSingle();
    return point;
}

// ---------------------------------------------------------------------------------------------

TQuorimaRect::TQuorimaRect(TQuorima* Quorima, TQuorimaComponent* Owner) : TQuorimaObject(Quorima, Owner)
{
    // A new rectangle starts at 0, 0 with a size of 10 by 10 until a record read or Assign
    // replaces it.
    SetDefaultRect(fRectF);
}

void TQuorimaRect::SetRectValue(int Index, float Value)
{
    switch (Index) {
    case 0: fRectF.X = Value; break;
    case 1: fRectF.Y = Value; break;
    case 2: fRectF.Width = Value; break;
    case 3: fRectF.Height = Value; break;
    default: break;
    }
    // Reached for every index, including one outside 0 to 3 that sets nothing, and for an
    // unchanged value.
    MarkChanged();
}

std::unique_ptr<TQuorimaRect> TQuorimaRect::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    auto clone = std::make_unique<TQuorimaRect>(Quorima, Owner);
    // The clone gets only the rectangle from CopyTo.
    CopyTo(clone.get());
    return clone;
}

void TQuorimaRect::CopyTo(TQuorimaRect* Target) const
{
    if (Target)
        Target->fRectF = fRectF;
}

void TQuorimaRect::WriteDataToStream(TValueWriter& Writer) const
{
    // The reader expects this list bracket around exactly four singles, as ReadDataFromStream
    // consumes it.
    Writer.WriteListBegin();
    WriteRectF(Writer, fRectF);
    Writer.WriteListEnd();
}

void TQuorimaRect::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    fRectF = ReadRectF(Reader);
    Reader.ReadListEnd();
}

// ---------------------------------------------------------------------------------------------

void TQuorimaSize::SetSizeValue(int Index, float Value)
{
    // Index 0 selects X, 1 selects Y, and any other index gives null. A null target or an
    // unchanged value returns without calling OnChanged.
    float* target = Index == 0 ? &fPointF.X : Index == 1 ? &fPointF.Y : nullptr;
    if (!target || *target == Value)
        return;
    *target = Value;
    // Without a listener the new value is kept but nobody is told.
    if (OnChanged)
        OnChanged();
}

std::unique_ptr<TQuorimaSize> TQuorimaSize::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    auto clone = std::make_unique<TQuorimaSize>(Quorima, Owner);
    CopyTo(clone.get());
    return clone;
}

void TQuorimaSize::CopyTo(TQuorimaSize* Target) const
{
    if (Target)
        Target->fPointF = fPointF;
}

void TQuorimaSize::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    WritePointF(Writer, fPointF);
    Writer.WriteListEnd();
}

void TQuorimaSize::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    fPointF = ReadPointF(Reader);
    Reader.ReadListEnd();
}
