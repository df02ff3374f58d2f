#pragma once

#include <QString>
#include <memory>

#include "model/ModelTypes.h"
#include "model/QuorimaComponent.h"

class QPainter;

// The corner a registration mark belongs to.
enum TVisualMatchPoint_Align : uint8_t { mpaLeftTop, mpaRightTop, mpaRightBottom, mpaLeftBottom };

// The inner ring's radius and the centre disc's, as parts of the outer radius: the reader looks
// for the paper and the ink of a scanned sheet where the mark is known to be white and black.
inline constexpr double kMatchPointInnerRing = 0.6;
inline constexpr double kMatchPointDisc = 0.2;

// One of the four registration marks of a page: two rings around a disc near a corner. The
// scanned copies are registered by their centres, known in page millimetres. Radius, pen width
// and visibility are the owning page's settings.
class TVisualMatchPoint : public TQuorimaObject {
public:
    TVisualMatchPoint(TQuorima* _Quorima, TPage* _Owner, TVisualMatchPoint_Align Align = mpaLeftTop);

    // Bytes other than the four corners are kept as stored; they place nothing.
    TVisualMatchPoint_Align Align() const { return fAlign; }
    void SetAlign(TVisualMatchPoint_Align Value) { fAlign = Value; }
    const TPointF& Center() const { return fCenter; }
    void SetCenter(const TPointF& Value) { fCenter = Value; }

    // Places the centre in its corner so that the outer ring touches the page's margin.
    void InitCenter();

    void Draw(QPainter& g, bool _print) const;
    void Draw_JS(QString& sb, bool _print) const;

    void CopyTo(TVisualMatchPoint* Target) const;

    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    const TPage* OwnerPage() const;
    bool Visible(bool _print) const;

    TVisualMatchPoint_Align fAlign;
    TPointF fCenter;
};
