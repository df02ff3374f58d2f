#include "model/VisualPanel.h"

#include "model/Container.h"
#include "model/ElementPainting.h"
#include "model/StyleBridge.h"
#include "model/RecordFields.h"

TVisualPanel::TVisualPanel(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer)
    : TVisualElement(_Quorima, _Page, _Container, _Layer, vePanel),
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

TQuorimaComponent* TVisualPanel::CloneInto(TContainer* Target) const
{
    return CloneChildInto(*this, Target, Target->GetPageComponent(), Target->Layer());
}

template <class V, class... S>
void TVisualPanel::Fields(V& v, S&... s)
{
    v.List([&] { v(s.fLineWidth...); });
    v.Part(s.fLineColorStyleBridge...);
    v.Part(s.fBrushColorStyleBridge...);
}

void TVisualPanel::CopyTo(TVisualPanel* Target) const
{
    if (!Target)
        return;
    TVisualElement::CopyTo(Target);
    CopyFields(*this, *Target);
}

void TVisualPanel::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteElementData(Writer);
    WriteFields(*this, Writer, Version);
}

void TVisualPanel::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    ReadElementData(ReadHeaderToo, Reader);
    ReadFields(*this, Reader, Version);
}
