#pragma once

#include <memory>

#include "model/Container.h"
#include "model/Geometry.h"
#include "model/PageView.h"

using TPageOrientation = TPrinterOrientation;

// A sheet page: a container of groups and visual elements with its paper and identifier codes.
class TPage : public TContainer {
public:
    TPage(TQuorima* Quorima, TPage* Page, TContainer* Container, TLayer* Layer);
    ~TPage() override;

    TPageOrientation PageOrientation() const { return fPageOrientation; }
    void SetPageOrientation(TPageOrientation Value) { SetAndMarkChanged(fPageOrientation, Value); }
    // Width (X) and height (Y).
    TQuorimaSize* Size() const { return fSize.get(); }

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

private:
    TPageOrientation fPageOrientation = poPortrait;
    std::unique_ptr<TQuorimaSize> fSize;
    TPointF fOrigin;
    float fScale = 1.0f;
    float fActualScale = 0;
    TPointF fActualTranslate;
    float fReverseActualScale = 0;
    TRectF fViewRect;
};
