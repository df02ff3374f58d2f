#pragma once

#include <array>
#include <memory>

#include "model/Container.h"
#include "model/Geometry.h"
#include "model/PageView.h"

class TVisual2DCODE;
class TVisualMatchPoint;

// Paper types; the values are stored. Bytes beyond the table are kept as stored and size nothing.
enum TPageType : uint8_t {
    ptUSER, ptA2, ptA3, ptA4, ptA5, ptA6, ptB4_JIS, ptB5_JIS, ptFOLIO_8, ptLEGAL, ptLETTER_8,
    ptQUARTO, ptTABLOID
};
// An input sheet is filled in and scanned and carries codes and marks; an output page shows
// results only.
enum TPageKind : uint8_t { pkInput, pkOutput };
using TPageOrientation = TPrinterOrientation;

// A sheet page: a container of groups and elements on paper of a size in millimetres (origin at
// the centre of the page, Y downwards), with the four registration marks and the two identifier
// codes that let a scanned copy be registered and recognised, and the state of its view.
class TPage : public TContainer {
public:
    // A page on Layer, or on the open project's default layer when none is given.
    TPage(TQuorima* Quorima, TPage* Page, TContainer* Container, TLayer* Layer = nullptr);
    ~TPage() override;

    TPageType PageType() const { return fPageType; }
    void SetPageType(TPageType Value);
    TPageKind PageKind() const { return fPageKind; }
    void SetPageKind(TPageKind Value) { SetAndMarkChanged(fPageKind, Value); }
    TPageOrientation PageOrientation() const { return fPageOrientation; }
    void SetPageOrientation(TPageOrientation Value);
    // Width (X) and height (Y); changing either re-derives the paper type.
    TQuorimaSize* Size() const { return fSize.get(); }
    bool ShowIdentifiers() const { return fShowIdentifiers; }
    void SetShowIdentifiers(bool Value) { SetAndMarkChanged(fShowIdentifiers, Value); }
    float MatchPointsMargin() const { return fMatchPointsMargin; }
    void SetMatchPointsMargin(float Value);
    float MatchPointsRadius() const { return fMatchPointsRadius; }
    void SetMatchPointsRadius(float Value);
    float MatchPointsLineWidth() const { return fMatchPointsLineWidth; }
    void SetMatchPointsLineWidth(float Value) { SetAndMarkChanged(fMatchPointsLineWidth, Value); }
    bool ShowMatchPoints() const { return fShowMatchPoints; }
    void SetShowMatchPoints(bool Value) { SetAndMarkChanged(fShowMatchPoints, Value); }

    TVisualMatchPoint* MatchPointLeftTop() const { return fMatchPoints[0].get(); }
    TVisualMatchPoint* MatchPointRightTop() const { return fMatchPoints[1].get(); }
    TVisualMatchPoint* MatchPointRightBottom() const { return fMatchPoints[2].get(); }
    TVisualMatchPoint* MatchPointLeftBottom() const { return fMatchPoints[3].get(); }
    // The page code (project and page name) and the sheet code (which printed copy).
    TVisual2DCODE* ProjectPageIdentifier() const { return fProjectPageIdentifier.get(); }
    TVisual2DCODE* ExampleIdentifier() const { return fExampleIdentifier.get(); }
    // The page code names the project and the page ("%s|%s"): set so after either got a name by
    // another way than a rename (the project's own, a duplicate read or a pasted page).
    void AdaptProjectPageIdentifier();

    // The state of the page's view, kept with the page; the view sets it up.
    const TPointF& Origin() const { return fOrigin; }
    void SetOrigin(const TPointF& Value) { fOrigin = Value; }
    float Scale() const { return fScale; }
    void SetScale(float Value) { fScale = Value; }
    float ActualScale() const { return fActualScale; }
    void SetActualScale(float Value) { fActualScale = Value; }
    const TPointF& ActualTranslate() const { return fActualTranslate; }
    void SetActualTranslate(const TPointF& Value) { fActualTranslate = Value; }
    float ReverseActualScale() const { return fReverseActualScale; }
    void SetReverseActualScale(float Value) { fReverseActualScale = Value; }
    const TRectF& ViewRect() const { return fViewRect; }
    void SetViewRect(const TRectF& Value) { fViewRect = Value; }

    // ---- the view: set-ups, conversions, hit testing and selection (PageView.cpp) -------------

    // Sets up the view of a ViewWidth x ViewHeight pixel area and applies it to g when given:
    // the screen view at the user's zoom and offset, or with _print the whole page fitted and
    // centred (at 95 % with _preview; the user's zoom and offset are reset).
    void InitOriginAndScale(QPainter* g, int ViewWidth, int ViewHeight, bool _print, bool _preview);
    // The elements (or, on a page without any, the page) fitted at 90 % and centred.
    void InitFitOriginAndScale(QPainter* g, int ViewWidth, int ViewHeight);
    // The print view for SVG text; appends the opening group element that the caller closes.
    void InitOriginAndScale_SVG(QString& sb, int ViewWidth, int ViewHeight);

    // Page millimetres to display pixels (rounded half to even) and back (not rounded), by the
    // last set-up.
    int32_t PageToDisplayX(float X) const;
    int32_t PageToDisplayY(float Y) const;
    TPoint PagePointToDisplayPoint(float X, float Y) const;
    TPoint PagePointToDisplayPoint(const TPointF& P) const { return PagePointToDisplayPoint(P.X, P.Y); }
    TRect PageRectToDisplayRect(const TRectF& R) const;
    float DisplayToPageX(double X) const;
    float DisplayToPageY(double Y) const;
    TPointF DisplayPointToPagePoint(double X, double Y) const;
    TPointF DisplayPointToPagePoint(const TPoint& P) const { return DisplayPointToPagePoint(P.X, P.Y); }
    TRectF DisplayRectToPageRect(const TRect& R) const;

    // The cursor over display point (X, Y): a resize handle or the centre of a selected item.
    TGraphicCursor GetGraphicCursor(int16_t CurrentCursor, TShiftState Shift, int32_t X, int32_t Y) const;
    // Selects the items under the point or inside the rectangle SR (page millimetres).
    void SelectVisualObjects(const TRectF& SR, TShiftState Shift, TLayer* slayer);

    // The selected top-level groups and elements.
    int GetSelectionsElementsCount() const;
    TLayeredComponent* GetFirstSelectionObject() const;
    TContainer* GetFirstSelectionObjectContainer() const;
    TLayer* GetFirstSelectionObjectLayer() const;
    // The only selected item; nil when none or several are selected.
    TLayeredComponent* GetSimpleSelectionObject() const;

    // The paper table both ways. A type beyond the table (ptUSER too) leaves X and Y alone; a
    // size matches a type only when both values equal the table's singles exactly.
    static void SetSizeForPageType(TPageType Value, TPageOrientation Orient, float& X, float& Y);
    static TPageType SetPageTypeForSize(float ValueX, float ValueY, TPageOrientation Orient);

    // Places the four marks in their corners and the two codes left of the right-bottom mark.
    void InitMatchPointsAndIdentifiers();

    // The elements; then, on input pages, the sheet code, the page code and the four marks.
    void Draw(QPainter& g, TLayer* slayer, bool _print, bool _preview, bool _contour) const override;
    void Draw_JS(QString& sb, TLayer* slayer, bool _print) const override;

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TPage* Target) const;
    // CopyTo but for the children, which Target already holds as copies of this page's children.
    void CopyAllButChildrenTo(TPage* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;
    // Reads the page's record (its type group read before) and returns a free-standing copy of
    // its children made while they were read, each while it is still at hand: the undo snapshot
    // of a page read costs no more than the copy itself. CopyAllButChildrenTo completes it.
    std::unique_ptr<TPage> ReadDataFromStreamWithCopy(TValueReader& Reader, TFileVersion Version);

protected:
    // The page code names the project and the page; a page of the project's pages root moves its
    // undo manager to the new name (a new one, with one snapshot).
    void BeforeRename(const QString& NewName) override;
    void AfterRename() override;

private:
    // The setter of a value the marks and codes are placed by: a different value is stored,
    // AdjustSize lets the size follow it, then the marks and codes are re-placed.
    template <typename T, typename F>
    void SetAndReplace(T& Field, T Value, F AdjustSize);
    void SizeChanged();
    // The page's own members in record order, after the container part (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);
    // The page's own members, and the page itself as the page of everything below Target.
    void CopyPageData(TPage* Target) const;
    // The open project when this page lies in its pages root; nil otherwise.
    TProject* ProjectOfPages() const;
    // The page code's text for this page under PageName.
    QString PageCodeText(const QString& PageName) const;
    // On input pages: the sheet code, the page code, then the marks left top to left bottom.
    template <typename F>
    void ForEachInputMark(F Action) const;

    TPageType fPageType = ptA4;
    TPageKind fPageKind = pkInput;
    TPageOrientation fPageOrientation = poPortrait;
    std::unique_ptr<TQuorimaSize> fSize;
    bool fShowIdentifiers = true;
    float fMatchPointsMargin = 2.0f;
    float fMatchPointsRadius = 4.0f;
    float fMatchPointsLineWidth = 0.8f;
    bool fShowMatchPoints = true;
    // Left top, right top, right bottom, left bottom: the order of drawing and of the record.
    static constexpr size_t kMatchPoints = 4;
    std::array<std::unique_ptr<TVisualMatchPoint>, kMatchPoints> fMatchPoints;
    std::unique_ptr<TVisual2DCODE> fProjectPageIdentifier;
    std::unique_ptr<TVisual2DCODE> fExampleIdentifier;
    TPointF fOrigin;
    float fScale = 1.0f;
    float fActualScale = 0;
    TPointF fActualTranslate;
    float fReverseActualScale = 0;
    TRectF fViewRect;
};
