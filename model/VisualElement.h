#pragma once

#include <QString>
#include <memory>

#include "model/Geometry.h"
#include "model/LayeredComponent.h"

class QPainter;
class TQuickPixel;

// The base of the drawable and readable page elements: a rectangle on the page in millimetres,
// a layer, and the lock, selection and edit flags masked by that layer.
class TVisualElement : public TLayeredComponent {
public:
    TVisualElement(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer,
                   TVisualElementType _vtype = veElement);
    ~TVisualElement() override;

    TQuorimaRect* Rect() const { return fRect.get(); }
    void SetLayer(TLayer* Value) override { fLayer = Value; }

    // Drawing on the page's painter in page millimetres, and the SVG form; the base draws nothing.
    // Every kind draws nothing while its layer is hidden.
    virtual void Draw(QPainter& /*g*/, bool /*_print*/) const {}
    virtual void Draw_JS(QString& /*sb*/, bool /*_print*/) const {}

    static void SplitARGB(uint32_t Color, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B);
    // Paints the selection frame of _Rect (page millimetres, placed by the view of Page) straight
    // into the view's bitmap: eight handles 7 pixels outside the corners and edge middles and a
    // mark at the centre, each pixel inverted and XORed with _Color, so that painting the same
    // frame again removes it. A handle of an item that may not be edited has a white inside.
    static void DrawSelectionRect(const TPage& Page, TQuickPixel& q, const TRectF& _Rect, uint32_t _Color, bool _Edit);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TVisualElement* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

protected:
    // The SVG line of a rectangle filled with Brush and outlined with Line and LineWidth; Transform is a complete attribute with its leading
    // blank, or empty.
    static QString SvgBox(const TRectF& Rect, const QString& Transform, uint32_t Brush, float LineWidth, uint32_t Line);

    // The part every element record shares; the kinds continue with their own members.
    void WriteElementData(TValueWriter& Writer) const;
    void ReadElementData(bool ReadHeader, TValueReader& Reader);

private:
    std::unique_ptr<TQuorimaRect> fRect;
};

// What every kind of element does alike: its own members follow the element's in its record and
// in its copies, as Kind::Fields names them (model/RecordFields.h), and a clone lands on its
// target's page and layer. The source of each kind instantiates it (model/VisualElementKind.h).
template <class Kind>
class TVisualElementKind : public TVisualElement {
public:
    using TVisualElement::TVisualElement;

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(Kind* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;
};
