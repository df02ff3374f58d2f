/*
 * Draws a panel as one rectangle, filled with the brush bridge's colour and outlined with the line
 * bridge's colour at fLineWidth, either on the painter or as an SVG box; nothing is drawn while
 * its layer is hidden. Fields stores the line width in a list, followed by the two colour bridges.
 */
#include "model/VisualPanel.h"

#include "model/ElementPainting.h"
#include "model/StyleBridge.h"
#include "model/VisualElementKind.h"

TVisualPanel::TVisualPanel(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer)
    : TVisualElementKind(_Quorima, _Page, _Container, _Layer, vePanel),
      fLineColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtLine)),
      fBrushColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtBrush))
{
}

TVisualPanel::~TVisualPanel() = default;

void TVisualPanel::Draw(QPainter& g, bool) const
{
    if (IsLayerVisible(*this))
        FillAndOutlineRect(g, ToQRectF(Rect()->RectF()), BridgeColor(*fBrushColorStyleBridge),
                           LinePen(BridgeColor(*fLineColorStyleBridge), fLineWidth));
}

void TVisualPanel::Draw_JS(QString& sb, bool) const
{
    if (IsLayerVisible(*this))
        sb += SvgBox(Rect()->RectF(), QString(), BridgeColor(*fBrushColorStyleBridge), fLineWidth,
                     BridgeColor(*fLineColorStyleBridge));
}

template <class V, class... S>
void TVisualPanel::Fields(V& v, S&... s)
{
    v.List([&] { v(s.fLineWidth...); });
    v.Part(s.fLineColorStyleBridge...);
    v.Part(s.fBrushColorStyleBridge...);
}

template class TVisualElementKind<TVisualPanel>;
