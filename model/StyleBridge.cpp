#include "model/StyleBridge.h"

#include "model/Container.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"
#include "model/ValueStream.h"

namespace {

TProject* ProjectOf(const TQuorima* Quorima)
{
    return Quorima ? Quorima->Project() : nullptr;
}

// A new reference made by its constructor, then pointed at the source's style.
template <typename B, typename... A>
std::unique_ptr<B> CloneBridge(const B& Source, A... Args)
{
    auto clone = std::make_unique<B>(Args...);
    Source.CopyTo(clone.get());
    return clone;
}

} // namespace

TStyleBridge::TStyleBridge(TQuorima* Quorima, TQuorimaComponent* Owner, TContainerType RootType)
    : TQuorimaObject(Quorima, Owner), fRootType(RootType)
{
}

TContainer* TStyleBridge::RootContainer() const
{
    const TProject* project = ProjectOf(fQuorima);
    return project ? project->RootContainer(fRootType) : nullptr;
}

void TStyleBridge::CopyStyleTo(TStyleBridge* Target) const
{
    if (Target)
        Target->fStyle = fStyle;
}

void TStyleBridge::WriteDataToStream(TValueWriter& Writer, TFileVersion) const
{
    Writer.WriteListBegin();
    WriteOwnMembers(Writer);
    // The project's defaults live outside the root containers: they are written as no link.
    const TContainer* root = RootContainer();
    Writer.WriteString(root && fStyle ? root->GetIndexLinkOfComponent(fStyle) : QString());
    Writer.WriteListEnd();
}

void TStyleBridge::ReadDataFromStream(TValueReader& Reader, TFileVersion)
{
    Reader.ReadListBegin();
    ReadOwnMembers(Reader);
    const QString link = Reader.ReadString();
    const TContainer* root = RootContainer();
    // A style that went missing, or a link to some other kind, leaves the target the reference
    // had: in a new element the project's default of the kind its constructor gave it, whatever
    // kind the record names. The element draws with it instead of failing the whole project.
    auto* found = dynamic_cast<TStyle*>(root ? root->GetComponentFromIndexLink(link) : nullptr);
    if (found && Accepts(found))
        fStyle = found;
    Reader.ReadListEnd();
}

// ---- colour ---------------------------------------------------------------------------------

TColorStyleBridge::TColorStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, TColorBridgeType _ColorBridgeType)
    : TStyleBridge(_Quorima, _Owner, ctColorStyles), fColorBridgeType(_ColorBridgeType)
{
    fStyle = DefaultStyle();
}

TColorStyle* TColorStyleBridge::ColorStyle() const { return static_cast<TColorStyle*>(fStyle); }
void TColorStyleBridge::SetColorStyle(TColorStyle* Value) { SetStyle(Value); }

std::unique_ptr<TColorStyleBridge> TColorStyleBridge::Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const
{
    return CloneBridge(*this, _Quorima, _Owner, fColorBridgeType);
}

TStyle* TColorStyleBridge::DefaultStyle() const
{
    const TProject* project = ProjectOf(fQuorima);
    if (!project)
        return nullptr;
    switch (fColorBridgeType) {
    case cbtLine: return project->DefaultLineColorStyle();
    case cbtBrush: return project->DefaultBrushColorStyle();
    }
    // A kind that only a file can give has no default of its own: the reference keeps its target.
    return fStyle;
}

bool TColorStyleBridge::Accepts(const TStyle* Style) const { return dynamic_cast<const TColorStyle*>(Style); }
void TColorStyleBridge::WriteOwnMembers(TValueWriter& Writer) const { Writer.WriteEnum(fColorBridgeType); }
// Every kind byte is taken and written back as it was; the kinds beyond line and brush have no default.
void TColorStyleBridge::ReadOwnMembers(TValueReader& Reader) { fColorBridgeType = TColorBridgeType(Reader.ReadByte()); }

// ---- font -----------------------------------------------------------------------------------

TFontStyleBridge::TFontStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool HasDefault)
    : TStyleBridge(_Quorima, _Owner, ctFontStyles), fHasDefault(HasDefault)
{
    fStyle = DefaultStyle();
}

TFontStyle* TFontStyleBridge::FontStyle() const { return static_cast<TFontStyle*>(fStyle); }
void TFontStyleBridge::SetFontStyle(TFontStyle* Value) { SetStyle(Value); }

std::unique_ptr<TFontStyleBridge> TFontStyleBridge::Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const
{
    return CloneBridge(*this, _Quorima, _Owner, fHasDefault);
}

TStyle* TFontStyleBridge::DefaultStyle() const
{
    const TProject* project = ProjectOf(fQuorima);
    return project && fHasDefault ? project->DefaultFontStyle() : nullptr;
}

bool TFontStyleBridge::Accepts(const TStyle* Style) const { return dynamic_cast<const TFontStyle*>(Style); }

// ---- string ---------------------------------------------------------------------------------

TStringStyleBridge::TStringStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner)
    : TStyleBridge(_Quorima, _Owner, ctStringStyles)
{
    fStyle = DefaultStyle();
}

TStringStyle* TStringStyleBridge::StringStyle() const { return static_cast<TStringStyle*>(fStyle); }
void TStringStyleBridge::SetStringStyle(TStringStyle* Value) { SetStyle(Value); }

std::unique_ptr<TStringStyleBridge> TStringStyleBridge::Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const
{
    return CloneBridge(*this, _Quorima, _Owner);
}

TStyle* TStringStyleBridge::DefaultStyle() const
{
    const TProject* project = ProjectOf(fQuorima);
    return project ? project->DefaultStringStyle() : nullptr;
}

bool TStringStyleBridge::Accepts(const TStyle* Style) const { return dynamic_cast<const TStringStyle*>(Style); }

// ---- image ----------------------------------------------------------------------------------

TImageStyleBridge::TImageStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool _IsPageBridge)
    : TStyleBridge(_Quorima, _Owner, ctImageStyles), fIsPageBridge(_IsPageBridge)
{
    fStyle = DefaultStyle();
}

TImageStyle* TImageStyleBridge::ImageStyle() const { return static_cast<TImageStyle*>(fStyle); }
void TImageStyleBridge::SetImageStyle(TImageStyle* Value) { SetStyle(Value); }

std::unique_ptr<TImageStyleBridge> TImageStyleBridge::Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const
{
    return CloneBridge(*this, _Quorima, _Owner, fIsPageBridge);
}

TStyle* TImageStyleBridge::DefaultStyle() const
{
    const TProject* project = ProjectOf(fQuorima);
    return project ? project->DefaultImageStyle() : nullptr;
}

bool TImageStyleBridge::Accepts(const TStyle* Style) const { return dynamic_cast<const TImageStyle*>(Style); }
void TImageStyleBridge::WriteOwnMembers(TValueWriter& Writer) const { Writer.WriteBoolean(fIsPageBridge); }
void TImageStyleBridge::ReadOwnMembers(TValueReader& Reader) { fIsPageBridge = Reader.ReadBoolean(); }
