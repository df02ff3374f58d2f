#include "model/VisualElement.h"

#include "model/ColorConverter.h"
#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/SvgFormat.h"
#include "model/ValueStream.h"

#include <QPainter>

TVisualElement::TVisualElement(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer,
                               TVisualElementType _vtype)
    : TLayeredComponent(_Quorima, _Page, _Container, ectVisualElement, stNone, _vtype),
      fRect(std::make_unique<TQuorimaRect>(_Quorima, this))
{
    fLayer = _Layer;
}

TVisualElement::~TVisualElement() = default;

TQuorimaComponent* TVisualElement::CloneInto(TContainer* Target) const
{
    return CloneChildInto(*this, Target, Target->GetPageComponent(), Target->Layer(), VisualElementType());
}

void TVisualElement::CopyTo(TVisualElement* Target) const
{
    if (!Target)
        return;
    TQuorimaComponent::CopyTo(Target);
    Target->fRect = fRect->Clone(Target->Quorima(), Target);
    CopyFlagsTo(Target);
}

void TVisualElement::WriteDataToStream(TValueWriter& Writer, TFileVersion) const
{
    WriteElementData(Writer);
}

void TVisualElement::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion)
{
    ReadElementData(ReadHeaderToo, Reader);
}

void TVisualElement::WriteElementData(TValueWriter& Writer) const
{
    WriteHeader(Writer);
    Writer.WriteListBegin();
    Writer.WriteBoolean(fLocked);
    Writer.WriteBoolean(fSelected);
    Writer.WriteBoolean(fCanEdit);
    const TProject* project = Project();
    Writer.WriteString(project && fLayer ? project->LayersContainer()->GetIndexLinkOfComponent(fLayer) : QString());
    Writer.WriteListEnd();
    fRect->WriteDataToStream(Writer);
}

void TVisualElement::ReadElementData(bool ReadHeaderToo, TValueReader& Reader)
{
    ReadHeader(ReadHeaderToo, Reader);
    Reader.ReadListBegin();
    fLocked = Reader.ReadBoolean();
    fSelected = Reader.ReadBoolean();
    fCanEdit = Reader.ReadBoolean();
    const QString layerLink = Reader.ReadString();
    Reader.ReadListEnd();
    // A link that finds no layer (nothing, or another kind) leaves the element on its page's layer.
    const TProject* project = Project();
    auto* layer = project ? dynamic_cast<TLayer*>(project->LayersContainer()->GetComponentFromIndexLink(layerLink)) : nullptr;
    fLayer = layer ? layer : (Page() ? Page()->Layer() : nullptr);
    fRect->ReadDataFromStream(Reader);
}

bool TVisualElement::LayerVisible() const
{
    return !fLayer || fLayer->Visible();
}

void TVisualElement::SplitARGB(uint32_t Color, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B)
{
    A = TNV_LLP_ColorConverter::GetAlpha(Color);
    R = TNV_LLP_ColorConverter::GetRed(Color);
    G = TNV_LLP_ColorConverter::GetGreen(Color);
    B = TNV_LLP_ColorConverter::GetBlue(Color);
}

uint32_t TVisualElement::ColorOf(const TColorStyleBridge& Bridge)
{
    return Bridge.ColorStyle() ? Bridge.ColorStyle()->Color() : 0;
}

void TVisualElement::DrawBox(QPainter& g, const TRectF& Rect, uint32_t Brush, uint32_t Line, float LineWidth)
{
    const QRectF rect(Rect.X, Rect.Y, Rect.Width, Rect.Height);
    g.fillRect(rect, QColor::fromRgba(Brush));
    // Outlines are centred on the edge with square corners, the way the designs were drawn.
    g.setPen(QPen(QBrush(QColor::fromRgba(Line)), LineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    g.setBrush(Qt::NoBrush);
    g.drawRect(rect);
}

QString TVisualElement::SvgBox(const TRectF& Rect, const QString& Transform, uint32_t Brush, float LineWidth, uint32_t Line)
{
    return QStringLiteral("<rect x = \"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5 style=\"fill:%6;stroke-width:%7;"
                          "stroke:%8;fill-opacity:%9;stroke-opacity:%10\"/>\r\n")
        .arg(SvgNumber(Rect.X), SvgNumber(Rect.Y), SvgNumber(Rect.Width), SvgNumber(Rect.Height), Transform,
             SvgRgb(Brush), SvgNumber(LineWidth), SvgRgb(Line), SvgOpacity(Brush))
        .arg(SvgOpacity(Line));
}
