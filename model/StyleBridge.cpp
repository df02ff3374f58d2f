#include "model/StyleBridge.h"

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"
#include "model/ValueStream.h"

namespace {

const TProject* ProjectOf(const TQuorima* Quorima)
{
    return Quorima ? Quorima->Project() : nullptr;
}

} // namespace

TFontStyleBridge::TFontStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool HasDefault)
    : TComponentBridge(_Quorima, _Owner)
{
    if (const TProject* project = ProjectOf(_Quorima); project && HasDefault)
        fFontStyle = project->DefaultFontStyle();
}

void TFontStyleBridge::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteString(IndexLinkOf(fFontStyle, ctFontStyles));
    Writer.WriteListEnd();
}

void TFontStyleBridge::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    if (auto* style = dynamic_cast<TFontStyle*>(ReadTarget(Reader, ctFontStyles)))
        fFontStyle = style;
    Reader.ReadListEnd();
}

TImageStyleBridge::TImageStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool _IsPageBridge)
    : TComponentBridge(_Quorima, _Owner), fIsPageBridge(_IsPageBridge)
{
    if (const TProject* project = ProjectOf(_Quorima))
        fImageStyle = project->DefaultImageStyle();
}

void TImageStyleBridge::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteBoolean(fIsPageBridge);
    Writer.WriteString(IndexLinkOf(fImageStyle, ctImageStyles));
    Writer.WriteListEnd();
}

void TImageStyleBridge::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    fIsPageBridge = Reader.ReadBoolean();
    if (auto* style = dynamic_cast<TImageStyle*>(ReadTarget(Reader, ctImageStyles)))
        fImageStyle = style;
    Reader.ReadListEnd();
}
