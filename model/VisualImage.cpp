/*
 * Draws an image element: the picture of its image style is stretched into the rectangle, then an
 * optional outline is drawn in the line bridge's colour, and both are turned by the rotation angle
 * about the rectangle's centre. Without a picture the screen shows a device-aligned checkerboard
 * and print leaves the inside blank. SetProportional resizes the rectangle once from the decoded
 * picture's aspect. Fields names the stored members for the shared record and copy code of
 * TVisualElementKind, which the last line instantiates for this kind.
 */
#include "model/VisualImage.h"

#include "model/ElementPainting.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/VisualElementKind.h"

#include <QImage>
#include <QPainter>

namespace {

// The page view's mark of an element without a picture: squares of 4 device pixels, white and
// light grey, aligned to the device whatever the zoom.
QBrush CheckerboardBrush()
{
    // An 8 by 8 tile of four 4 by 4 quarters; (x / 4 + y / 4) is even for the top-left and
    // bottom-right quarters, so the brush repeats a two-colour board.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, ((x / 4) + (y / 4)) % 2 == 0 ? 0xFFFFFFFFu : 0xFFBFBFBFu);
    return QBrush(tile);
}

} // namespace

TVisualImage::TVisualImage(TQuorima* _Quorima, TPage* _Page, TContainer* _Container, TLayer* _Layer)
    : TVisualElementKind(_Quorima, _Page, _Container, _Layer, veImage),
      fImageStyleBridge(std::make_unique<TImageStyleBridge>(_Quorima, this, true)),
      fOutLineColorStyleBridge(std::make_unique<TColorStyleBridge>(_Quorima, this, cbtLine))
{
}

TVisualImage::~TVisualImage() = default;

const TImageStyle* TVisualImage::Picture() const
{
    const TImageStyle* style = fImageStyleBridge->ImageStyle();
    // An empty style counts as no picture, so Draw falls back to the checkerboard and
    // SetProportional does nothing.
    return style && !style->Empty() ? style : nullptr;
}

void TVisualImage::SetProportional(TVisualImageProportional Value)
{
    const TImageStyle* picture = Picture();
    if (!picture)
        return;
    const QImage& image = picture->GetGPImage();
    // A zero side would make the divisions below meaningless, so such a picture changes nothing.
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // For a 400 by 200 picture and a rectangle 50 mm wide, vipProportionalX makes the height 50 *
    // 200 / 400 = 25 mm.
    const double w = image.width();
    const double h = image.height();
    if (Value == vipProportionalX)
        Rect()->SetRectValue(3, float(Rect()->Width() * h / w));
    else if (Value == vipProportionalY)
        Rect()->SetRectValue(2, float(w * Rect()->Height() / h));
    // vipNone is stored without resizing anything.
    SetAndMarkChanged(fProportional, Value);
}

void TVisualImage::Draw(QPainter& g, bool _print) const
{
    if (!IsLayerVisible(*this))
        return;
    const QRectF rect = ToQRectF(Rect()->RectF());
    g.save();
    // The rotation is set before both the picture and the outline so they turn together; save and
    // restore keep it from reaching later drawing.
    RotateAbout(g, rect.center(), fRotationAngle);
    if (const TImageStyle* picture = Picture())
        g.drawImage(rect, picture->GetGPImage());
    else if (!_print)
        DrawCheckerboard(g);
    if (fOutLine) {
        g.setPen(LinePen(BridgeColor(*fOutLineColorStyleBridge), fOutLineWidth));
        g.setBrush(Qt::NoBrush);
        g.drawRect(rect);
    }
    g.restore();
}

void TVisualImage::DrawCheckerboard(QPainter& g) const
{
    // The pattern is laid in device pixels, so the (possibly turned) rectangle is filled as a
    // device polygon.
    const QPolygonF area = g.transform().map(QPolygonF(ToQRectF(Rect()->RectF())));
    g.save();
    // With the transform reset, the brush tiles from the device origin, so the squares keep their
    // 4 pixels at any zoom or angle; the polygon already holds device coordinates.
    g.resetTransform();
    g.setPen(Qt::NoPen);
    g.setBrush(CheckerboardBrush());
    g.drawPolygon(area);
    g.restore();
}

// The record holds one list of the mode, angle, outline width and outline flag, then each style
// bridge as its own part.
template <class V, class... S>
void TVisualImage::Fields(V& v, S&... s)
{
    v.List([&] {
        v.Enum(vipProportionalY, s.fProportional...);
        v(s.fRotationAngle..., s.fOutLineWidth..., s.fOutLine...);
    });
    v.Part(s.fImageStyleBridge...);
    v.Part(s.fOutLineColorStyleBridge...);
}

template class TVisualElementKind<TVisualImage>;
