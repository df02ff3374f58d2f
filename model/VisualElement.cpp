#include "model/VisualElement.h"

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/ValueStream.h"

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
