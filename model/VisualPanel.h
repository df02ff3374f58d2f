#pragma once

#include <memory>

#include "model/VisualElement.h"

class TColorStyleBridge;

// A filled and outlined rectangle of a sheet.
class TVisualPanel : public TVisualElementKind<TVisualPanel> {
public:
    TVisualPanel(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer);
    ~TVisualPanel() override;

    float LineWidth() const { return fLineWidth; }
    void SetLineWidth(float Value) { SetAndMarkChanged(fLineWidth, Value); }
    TColorStyleBridge* LineColorStyleBridge() const { return fLineColorStyleBridge.get(); }
    TColorStyleBridge* BrushColorStyleBridge() const { return fBrushColorStyleBridge.get(); }

    void Draw(QPainter& g, bool _print) const override;
    void Draw_JS(QString& sb, bool _print) const override;

private:
    // The stored members of the kind, after the element's, in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    float fLineWidth = 0.1f;
    std::unique_ptr<TColorStyleBridge> fLineColorStyleBridge;
    std::unique_ptr<TColorStyleBridge> fBrushColorStyleBridge;
};

extern template class TVisualElementKind<TVisualPanel>;
