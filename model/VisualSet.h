#pragma once

#include <QPolygonF>
#include <memory>
#include <vector>

#include "model/CharSet.h"
#include "model/VisualElement.h"

class QColor;
class TColorStyleBridge;
class TFontStyleBridge;
class TStringStyleBridge;

enum TVisualSetType : uint8_t { vstNone, vstCircle, vstSquare_H, vstSquare_V, vstPolygon };
enum TSetOrientation : uint8_t { soHorizontal, soVertical };
enum TSetDirection : uint8_t { sdCorrect, sdInvert };

// ---- cell geometry ----------------------------------------------------------------------------
// Drawing a set and reading it on a scanned sheet both take the cells from SetCells, so the two
// can never disagree about where a cell is. All values are page millimetres in single precision.

// Where the cells of a set lie: the set's rectangle and its layout members.
struct TSetCellLayout {
    TRectF Rect;
    TSetOrientation Orientation = soHorizontal;
    TSetDirection Direction = sdCorrect;
    float StartInterval = 0;
    float Intermediate = 0;
};

struct TSetCell {
    // The leading edge of the cell's slot across the set (x of a horizontal set, y of a vertical
    // one); the splitter line runs there.
    float SlotStart;
    // The middle of the slot, where the reader samples: (SlotStart + P/2, Y + P/2) for a
    // horizontal set, (X + P/2, SlotStart + P/2) for a vertical one.
    TPointF Centre;
    // The rectangle of the figure and label: the slot less half the gap on every side.
    TRectF Figure;
};

// The pitch P of the cells: the set's thickness (Height of a horizontal set, Width of a vertical
// one). Cells are squares of that side.
float SetCellPitch(const TSetCellLayout& Layout);
// The first cells of a set in cell order, at most Count of them: slots of pitch P from
// StartInterval after the start edge (left or top; right or bottom for sdInvert), stopping at the
// first slot that does not lie inside the rectangle. Pure and cheap: no allocation beyond the
// result, no access to the model.
std::vector<TSetCell> SetCells(const TSetCellLayout& Layout, int Count);

// The corners of a regular polygon inscribed in Figure's width: corner j at the angle
// StartDegree + j * 360 / Sides (clockwise on the sheet, 0 pointing right). Sides outside 3 to 36
// give no corners.
QPolygonF SetPolygonCorners(const TRectF& Figure, int Sides, float StartDegree);

// ---- the element ------------------------------------------------------------------------------

// A row or column of answer cells (circles, squares, diamonds, polygons or bare labels) that a
// student blackens; the labels and the pre-filled state of the cells are its char set.
class TVisualSet : public TVisualElementKind<TVisualSet> {
public:
    static constexpr int kMinCountOfSides = 3;
    static constexpr int kMaxCountOfSides = 36;

    TVisualSet(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer);
    ~TVisualSet() override;

    TVisualSetType SetType() const { return fSetType; }
    TSetOrientation SetOrientation() const { return fSetOrientation; }
    TSetDirection SetDirection() const { return fSetDirection; }
    float OutLineWidth() const { return fOutLineWidth; }
    float InLineWidth() const { return fInLineWidth; }
    float Intermediate() const { return fIntermediate; }
    bool OutLine() const { return fOutLine; }
    float StartInterval() const { return fStartInterval; }
    int CountOfSides() const { return fCountOfSides; }
    float PolygonStartDegree() const { return fPolygonStartDegree; }
    bool Splitter() const { return fSplitter; }
    bool Calibration() const { return fCalibration; }
    void SetSetType(TVisualSetType Value) { SetAndMarkChanged(fSetType, Value); }
    void SetSetOrientation(TSetOrientation Value) { SetAndMarkChanged(fSetOrientation, Value); }
    void SetSetDirection(TSetDirection Value) { SetAndMarkChanged(fSetDirection, Value); }
    void SetOutLineWidth(float Value) { SetAndMarkChanged(fOutLineWidth, Value); }
    void SetInLineWidth(float Value) { SetAndMarkChanged(fInLineWidth, Value); }
    void SetIntermediate(float Value) { SetAndMarkChanged(fIntermediate, Value); }
    void SetOutLine(bool Value) { SetAndMarkChanged(fOutLine, Value); }
    void SetStartInterval(float Value) { SetAndMarkChanged(fStartInterval, Value); }
    // Values outside 3 to 36 are ignored.
    void SetCountOfSides(int Value);
    void SetPolygonStartDegree(float Value) { SetAndMarkChanged(fPolygonStartDegree, Value); }
    void SetSplitter(bool Value) { SetAndMarkChanged(fSplitter, Value); }
    void SetCalibration(bool Value) { SetAndMarkChanged(fCalibration, Value); }

    TCharSet& CharSet() { return fCharSet; }
    const TCharSet& CharSet() const { return fCharSet; }
    // The number of cells: one per label.
    int Count() const { return fCharSet.Count(); }

    TColorStyleBridge* OutLineColorStyleBridge() const { return fOutLineColorStyleBridge.get(); }
    TColorStyleBridge* OutBrushColorStyleBridge() const { return fOutBrushColorStyleBridge.get(); }
    TColorStyleBridge* InLineColorStyleBridge() const { return fInLineColorStyleBridge.get(); }
    TColorStyleBridge* InBrushColorStyleBridge() const { return fInBrushColorStyleBridge.get(); }
    TFontStyleBridge* FontStyleBridge() const { return fFontStyleBridge.get(); }
    TStringStyleBridge* StringStyleBridge() const { return fStringStyleBridge.get(); }

    // This set's cell layout and its cells (see SetCells).
    TSetCellLayout CellLayout() const;
    std::vector<TSetCell> Cells() const { return SetCells(CellLayout(), Count()); }

    void Draw(QPainter& g, bool _print) const override;

private:
    // The stored members of the kind, after the element's, in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    void DrawFigure(QPainter& g, const TRectF& Figure) const;
    void DrawLabel(QPainter& g, const QString& Label, const TRectF& Figure, const QColor& Color) const;

    TVisualSetType fSetType = vstNone;
    TSetOrientation fSetOrientation = soHorizontal;
    TSetDirection fSetDirection = sdCorrect;
    float fOutLineWidth = 0.1f;
    float fInLineWidth = 0.1f;
    float fIntermediate = 0;
    bool fOutLine = true;
    float fStartInterval = 0;
    int fCountOfSides = 6;
    float fPolygonStartDegree = 0;
    bool fSplitter = false;
    bool fCalibration = false;
    TCharSet fCharSet;
    std::unique_ptr<TColorStyleBridge> fOutLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fOutBrushColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fInLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fInBrushColorStyleBridge;
    std::unique_ptr<TFontStyleBridge> fFontStyleBridge;
    std::unique_ptr<TStringStyleBridge> fStringStyleBridge;
};

extern template class TVisualElementKind<TVisualSet>;
