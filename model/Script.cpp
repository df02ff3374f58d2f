#include "model/Script.h"

#include "model/Container.h"
#include "model/ValueStream.h"

std::unique_ptr<TScriptContext> TScriptContext::Clone() const
{
    auto clone = std::make_unique<TScriptContext>();
    CopyTo(clone.get());
    return clone;
}

void TScriptContext::CopyTo(TScriptContext* Target) const
{
    if (!Target)
        return;
    Target->fCaretX = fCaretX;
    Target->fCaretY = fCaretY;
    Target->fSelSatrt = fSelSatrt;
    Target->fSelEnd = fSelEnd;
    Target->fTopLine = fTopLine;
    Target->fText = fText;
}

void TScriptContext::WriteDataToStream(TValueWriter& Writer) const
{
    Writer.WriteListBegin();
    Writer.WriteInteger(fCaretX);
    Writer.WriteInteger(fCaretY);
    Writer.WriteInteger(fSelSatrt);
    Writer.WriteInteger(fSelEnd);
    Writer.WriteInteger(fTopLine);
    Writer.WriteCardinal(uint32_t(fCursorPosition.X));
    Writer.WriteCardinal(uint32_t(fCursorPosition.Y));
    Writer.WriteString(fText);
    Writer.WriteListEnd();
}

void TScriptContext::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    fCaretX = Reader.ReadInteger();
    fCaretY = Reader.ReadInteger();
    fSelSatrt = Reader.ReadInteger();
    fSelEnd = Reader.ReadInteger();
    fTopLine = Reader.ReadInteger();
    fCursorPosition.X = int32_t(Reader.ReadCardinal());
    fCursorPosition.Y = int32_t(Reader.ReadCardinal());
    fText = Reader.ReadString();
    Reader.ReadListEnd();
}

TScript::TScript(TQuorima* Quorima, TPage* Page, TContainer* Container)
    : TQuorimaComponent(Quorima, Page, Container, ectScript, stNone, veElement),
      fContext(std::make_unique<TScriptContext>())
{
}

TScript::~TScript() = default;

TQuorimaComponent* TScript::CloneInto(TContainer* Target) const
{
    return CloneChildInto(*this, Target, nullptr);
}

void TScript::CopyTo(TScript* Target) const
{
    if (!Target)
        return;
    TQuorimaComponent::CopyTo(Target);
    Target->fContext = fContext->Clone();
}

void TScript::WriteDataToStream(TValueWriter& Writer, TFileVersion) const
{
    WriteHeader(Writer);
    fContext->WriteDataToStream(Writer);
}

void TScript::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion)
{
    ReadHeader(ReadHeaderToo, Reader);
    fContext->ReadDataFromStream(Reader);
}
