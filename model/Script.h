#pragma once

#include <QString>
#include <memory>

#include "model/ModelTypes.h"
#include "model/QuorimaComponent.h"

// The text of a script with the state of the editor it was last edited in, kept so that the
// editor reopens where the user left it.
class TScriptContext {
public:
    int32_t CaretX() const { return fCaretX; }
    int32_t CaretY() const { return fCaretY; }
    int32_t SelStart() const { return fSelSatrt; }
    int32_t SelEnd() const { return fSelEnd; }
    int32_t TopLine() const { return fTopLine; }
    const TPoint& CursorPosition() const { return fCursorPosition; }
    const QString& Text() const { return fText; }
    void SetCaretX(int32_t Value) { fCaretX = Value; }
    void SetCaretY(int32_t Value) { fCaretY = Value; }
    void SetSelStart(int32_t Value) { fSelSatrt = Value; }
    void SetSelEnd(int32_t Value) { fSelEnd = Value; }
    void SetTopLine(int32_t Value) { fTopLine = Value; }
    void SetCursorPosition(const TPoint& Value) { fCursorPosition = Value; }
    void SetText(const QString& _Text) { fText = _Text; }

    std::unique_ptr<TScriptContext> Clone() const;
    // The cursor position is the editor's transient state and is not copied.
    void CopyTo(TScriptContext* Target) const;

    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    int32_t fCaretX = 0;
    int32_t fCaretY = 0;
    int32_t fSelSatrt = 0;
    int32_t fSelEnd = 0;
    int32_t fTopLine = 0;
    TPoint fCursorPosition;
    QString fText;
};

// A Lua script of the project, in the scripts root container.
class TScript : public TQuorimaComponent {
public:
    TScript(TQuorima* Quorima, TPage* Page, TContainer* Container);
    ~TScript() override;

    TScriptContext* Context() const { return fContext.get(); }
    // Takes Value as the script's context in place of its own; a nil value changes nothing, as a
    // script always has one.
    void SetContext(std::unique_ptr<TScriptContext> Value);
    // The text was edited in an editor and not yet taken over; the model never sets it.
    bool Changed = false;

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TScript* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    std::unique_ptr<TScriptContext> fContext;
};
