#pragma once

#include <QString>
#include <memory>

#include "model/Geometry.h"
#include "model/LayeredComponent.h"

class QPainter;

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
    virtual void Draw(QPainter& /*g*/, bool /*_print*/) const {}
    virtual void Draw_JS(QString& /*sb*/, bool /*_print*/) const {}

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TVisualElement* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

protected:
    // The part every element record shares; the kinds continue with their own members.
    void WriteElementData(TValueWriter& Writer) const;
    void ReadElementData(bool ReadHeader, TValueReader& Reader);

private:
    std::unique_ptr<TQuorimaRect> fRect;
};
