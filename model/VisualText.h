#pragma once

#include <memory>

#include "model/VisualElement.h"

class TColorStyleBridge;
class TFontStyleBridge;
class TStringStyle;
class TStringStyleBridge;

// A text laid out in its rectangle with a font style and a string style, optionally in a filled
// and outlined box; the whole turned by the string style's angle about the rectangle's centre.
class TVisualText : public TVisualElementKind<TVisualText> {
public:
    TVisualText(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer);
    ~TVisualText() override;

    float LineWidth() const { return fLineWidth; }
    void SetLineWidth(float Value) { SetAndMarkChanged(fLineWidth, Value); }
    bool Box() const { return fBox; }
    void SetBox(bool Value) { SetAndMarkChanged(fBox, Value); }
    const QString& Text() const { return fText; }
    void SetText(const QString& Value) { SetAndMarkChanged(fText, Value); }
    TColorStyleBridge* LineColorStyleBridge() const { return fLineColorStyleBridge.get(); }
    TColorStyleBridge* BrushColorStyleBridge() const { return fBrushColorStyleBridge.get(); }
    TFontStyleBridge* FontStyleBridge() const { return fFontStyleBridge.get(); }
    TStringStyleBridge* StringStyleBridge() const { return fStringStyleBridge.get(); }

    // The rectangle the text is laid out in: Rect moved by the layout's indent. A far-aligned
    // text grows by the indent instead of shrinking; stored designs are laid out that way.
    static TRectF TextRect(const TRectF& Rect, const TStringStyle& Layout);

    void Draw(QPainter& g, bool _print) const override;
    void Draw_JS(QString& sb, bool _print) const override;

private:
    // The stored members of the kind, after the element's, in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    QString SvgText(const TStringStyle& Layout) const;

    float fLineWidth = 0.1f;
    bool fBox = false;
    QString fText;
    std::unique_ptr<TColorStyleBridge> fLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fBrushColorStyleBridge;
    std::unique_ptr<TFontStyleBridge> fFontStyleBridge;
    std::unique_ptr<TStringStyleBridge> fStringStyleBridge;
};

extern template class TVisualElementKind<TVisualText>;
