#pragma once

#include <memory>

#include "model/VisualElement.h"

class TColorStyleBridge;
class TImageStyleBridge;
class TImageStyle;

enum TVisualImageProportional : uint8_t { vipNone, vipProportionalX, vipProportionalY };

// The picture of an image style stretched into the element's rectangle, optionally outlined, the
// whole turned about the rectangle's centre.
class TVisualImage : public TVisualElementKind<TVisualImage> {
public:
    TVisualImage(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer);
    ~TVisualImage() override;

    TVisualImageProportional Proportional() const { return fProportional; }
    // Fits the rectangle to the picture's aspect once: vipProportionalX sets the height from the
    // width, vipProportionalY the width from the height. Without a picture of some size (an
    // empty style, bytes that do not decode) nothing changes, not even the stored value.
    void SetProportional(TVisualImageProportional Value);
    float RotationAngle() const { return fRotationAngle; }
    void SetRotationAngle(float Value) { SetAndMarkChanged(fRotationAngle, Value); }
    float OutLineWidth() const { return fOutLineWidth; }
    void SetOutLineWidth(float Value) { SetAndMarkChanged(fOutLineWidth, Value); }
    bool OutLine() const { return fOutLine; }
    void SetOutLine(bool Value) { SetAndMarkChanged(fOutLine, Value); }

    TImageStyleBridge* ImageStyleBridge() const { return fImageStyleBridge.get(); }
    TColorStyleBridge* OutLineColorStyleBridge() const { return fOutLineColorStyleBridge.get(); }

    void Draw(QPainter& g, bool _print) const override;

private:
    // The stored members of the kind, after the element's, in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    const TImageStyle* Picture() const;
    void DrawCheckerboard(QPainter& g) const;

    TVisualImageProportional fProportional = vipNone;
    float fRotationAngle = 0;
    float fOutLineWidth = 0.1f;
    bool fOutLine = true;
    std::unique_ptr<TImageStyleBridge> fImageStyleBridge;
    std::unique_ptr<TColorStyleBridge> fOutLineColorStyleBridge;
};

extern template class TVisualElementKind<TVisualImage>;
