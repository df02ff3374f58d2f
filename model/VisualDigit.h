#pragma once

#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "model/VisualElement.h"

class TColorStyleBridge;

enum TVisualDigitType : uint8_t { vdtDigit, vdtFloat, vdtDate, vdtTime, vdtDateTime, vdtAll };

// ---- cell and segment geometry ------------------------------------------------------------------
// Drawing a digit box and reading it on a scanned sheet both take the cells, segments and corner
// squares from these functions, so the two can never disagree. All values are page millimetres
// in single precision; the functions are pure and cheap.

constexpr int kDigitSegmentCount = 10;
// The segment template: a cell is a grid of 24 x 48 units (u across, v down).
constexpr float kDigitTemplateWidth = 24;
constexpr float kDigitTemplateHeight = 48;

// Where the cells of a box lie: the box's rectangle and its layout members.
struct TDigitCellLayout {
    TRectF Rect;
    float StartInterval = 0;
    float Intermediate = 0;
};

// The first cells of a box, at most Count: slots of pitch Height / 2 from StartInterval after the
// left edge, stopping at the first slot that does not end inside the rectangle. Each cell is its
// slot less half the gap on every side, (t + G/2, Y + G/2, P - G, Height - G).
std::vector<TRectF> DigitCells(const TDigitCellLayout& Layout, int Count);

// A point of the template (u, v) in a cell: (X + Width * u / 24, Y + Height * v / 48).
TPointF DigitTemplatePoint(const TRectF& Cell, float U, float V);

// The corners of segment 1 to 10 in a cell, in drawing order (3 to 6 corners). Segment 1 is the
// top bar, 2 and 4 the upper bars, 3 and 7 the colon, 5 the middle bar, 6 and 8 the lower bars,
// 9 the bottom bar and 10 the decimal point (inside the bottom bar).
struct TDigitSegmentPolygon {
    std::array<TPointF, 6> Corners;
    int Count = 0;
};
TDigitSegmentPolygon DigitSegmentPolygon(const TRectF& Cell, int Segment);

// The four black squares of side Height / 24 that mark a printed box for the reader, in the
// order top left, top right, bottom left, bottom right.
std::array<TRectF, 4> DigitCornerSquares(const TRectF& Rect);

// The patterns of filled segments: row r's k-th character is '1' when segment k is filled.
// Rows 0 to 12 are the characters of kDigitPatternChars; row 13 (the blank) is every other one.
constexpr int kDigitPatternRows = 14;
extern const std::array<const char*, kDigitPatternRows> kDigitPatterns;
inline constexpr char16_t kDigitPatternChars[] = u"0123456789.:- ";
int DigitPatternRow(QChar Character);

// Whether a box of the type shows segment 1 to 10 (the colon and the point are optional).
bool DigitSegmentShown(TVisualDigitType Type, int Segment);
// Whether a box of the type takes the character (the blank always).
bool DigitTypeAllows(TVisualDigitType Type, QChar Character);

// ---- the element ------------------------------------------------------------------------------

// A row of cells in which a student writes one character each by blackening segments of a
// printed ten-segment template.
class TVisualDigit : public TVisualElementKind<TVisualDigit> {
public:
    // More cells than any sheet can hold: a larger count set from outside is cut to this.
    static constexpr int kMaxCount = 1000;

    TVisualDigit(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer);
    ~TVisualDigit() override;

    TVisualDigitType VisualDigitType() const { return fVisualDigitType; }
    float OutLineWidth() const { return fOutLineWidth; }
    float InLineWidth() const { return fInLineWidth; }
    float Intermediate() const { return fIntermediate; }
    const QString& FillingValue() const { return fFillingValue; }
    bool OutLine() const { return fOutLine; }
    float StartInterval() const { return fStartInterval; }
    // A different type empties the value (Count 0).
    void SetVisualDigitType(TVisualDigitType Value);
    void SetOutLineWidth(float Value) { SetAndMarkChanged(fOutLineWidth, Value); }
    void SetInLineWidth(float Value) { SetAndMarkChanged(fInLineWidth, Value); }
    void SetIntermediate(float Value) { SetAndMarkChanged(fIntermediate, Value); }
    // Characters the type does not take become blanks.
    void SetFillingValue(const QString& Value);
    void SetOutLine(bool Value) { SetAndMarkChanged(fOutLine, Value); }
    void SetStartInterval(float Value) { SetAndMarkChanged(fStartInterval, Value); }

    // The number of cells: one per character of the value. A larger count appends blanks, a
    // smaller one cuts the value.
    int Count() const { return int(fFillingValue.size()); }
    void SetCount(int Value);
    // Every cell blank, without marking a change (clearing the page's readings).
    void ClearFillingValue() { fFillingValue = QString(fFillingValue.size(), u' '); }

    TColorStyleBridge* OutLineColorStyleBridge() const { return fOutLineColorStyleBridge.get(); }
    TColorStyleBridge* OutBrushColorStyleBridge() const { return fOutBrushColorStyleBridge.get(); }
    TColorStyleBridge* InLineColorStyleBridge() const { return fInLineColorStyleBridge.get(); }
    TColorStyleBridge* InBrushColorStyleBridge() const { return fInBrushColorStyleBridge.get(); }

    // This box's cell layout and its cells (see DigitCells).
    TDigitCellLayout CellLayout() const { return {Rect()->RectF(), fStartInterval, fIntermediate}; }
    std::vector<TRectF> Cells() const { return DigitCells(CellLayout(), Count()); }

    void Draw(QPainter& g, bool _print) const override;

private:
    // The stored members of the kind, after the element's, in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    void DrawCornerSquares(QPainter& g) const;

    TVisualDigitType fVisualDigitType = vdtDigit;
    float fOutLineWidth = 0.1f;
    float fInLineWidth = 0.1f;
    float fIntermediate = 0;
    QString fFillingValue = QStringLiteral(" ");
    bool fOutLine = true;
    float fStartInterval = 0;
    std::unique_ptr<TColorStyleBridge> fOutLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fOutBrushColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fInLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fInBrushColorStyleBridge;
};

extern template class TVisualElementKind<TVisualDigit>;
