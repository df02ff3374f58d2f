/*
 * Places, draws and stores one registration mark of a page. InitCenter derives the centre from the
 * owning page's size, margin and radius, measured from the page's centre. Draw paints the mark on
 * a painter and Draw_JS writes the same three circles as SVG ellipses; both skip it unless
 * printing or the page shows marks. The record is a list of the corner byte and the centre point.
 */
#include "model/VisualMatchPoint.h"

#include "model/Geometry.h"
#include "model/Page.h"
#include "model/SvgFormat.h"
#include "model/ValueStream.h"

#include <QPainter>

namespace {

QRectF Circle(const TPointF& Center, double Radius)
{
    return QRectF(Center.X - Radius, Center.Y - Radius, 2 * Radius, 2 * Radius);
}

} // namespace

TVisualMatchPoint::TVisualMatchPoint(TQuorima* _Quorima, TPage* _Owner, TVisualMatchPoint_Align Align)
    : TQuorimaObject(_Quorima, _Owner), fAlign(Align)
{
}

const TPage* TVisualMatchPoint::OwnerPage() const
{
    // Null when the owner is not a page; InitCenter and both drawing methods then do nothing.
    return dynamic_cast<const TPage*>(Owner());
}

void TVisualMatchPoint::InitCenter()
{
    const TPage* page = OwnerPage();
    if (!page)
        return;
    // Distances from the centre of the page to the mark's centre.
    const double dx = double(page->Size()->X()) / 2 - page->MatchPointsMargin() - page->MatchPointsRadius();
    const double dy = double(page->Size()->Y()) / 2 - page->MatchPointsMargin() - page->MatchPointsRadius();
    switch (fAlign) {
    case mpaLeftTop: fCenter = {float(-dx), float(-dy)}; break;
    case mpaRightTop: fCenter = {float(dx), float(-dy)}; break;
    case mpaRightBottom: fCenter = {float(dx), float(dy)}; break;
    case mpaLeftBottom: fCenter = {float(-dx), float(dy)}; break;
    }
}

bool TVisualMatchPoint::Visible(bool _print) const
{
    const TPage* page = OwnerPage();
    // Printing always shows the marks; the screen shows them only while the page's ShowMatchPoints
    // is on.
    return page && (_print || page->ShowMatchPoints());
}

void TVisualMatchPoint::Draw(QPainter& g, bool _print) const
{
    if (!Visible(_print))
        return;
    const TPage* page = OwnerPage();
    // Outer ring at R and inner ring at 0.6 R, both stroked at the page's line width, then a
    // filled disc at 0.2 R; for R = 4 that gives rings of 4 and 2.4 and a disc of 0.8.
    const double R = page->MatchPointsRadius();
    const QColor black = QColor::fromRgba(0xFF000000u);
    g.save();
    g.setPen(QPen(black, page->MatchPointsLineWidth()));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(Circle(fCenter, R));
    g.drawEllipse(Circle(fCenter, kMatchPointInnerRing * R));
    g.setPen(Qt::NoPen);
    g.setBrush(black);
    g.drawEllipse(Circle(fCenter, kMatchPointDisc * R));
    g.restore();
}

void TVisualMatchPoint::Draw_JS(QString& sb, bool _print) const
{
    if (!Visible(_print))
        return;
    const TPage* page = OwnerPage();
    const double R = page->MatchPointsRadius();
    const double lineWidth = page->MatchPointsLineWidth();
    // Both rings share one template and differ only in radius; rx and ry both take the third
    // argument, so each ellipse is a circle.
    for (const double radius : {R, kMatchPointInnerRing * R})
        sb += QStringLiteral("<ellipse cx = \"%1\" cy=\"%2\" rx=\"%3\" ry=\"%3\" "
                             "style=\"fill:none;stroke-width:%4;stroke:black\"/>\r\n")
                  .arg(SvgNumber(fCenter.X), SvgNumber(fCenter.Y), SvgNumber(radius), SvgNumber(lineWidth));
    sb += QStringLiteral("<ellipse cx = \"%1\" cy=\"%2\" rx=\"%3\" ry=\"%3\" style=\"fill:black\"/>\r\n")
              .arg(SvgNumber(fCenter.X), SvgNumber(fCenter.Y), SvgNumber(kMatchPointDisc * R));
}

void TVisualMatchPoint::CopyTo(TVisualMatchPoint* Target) const
{
    if (!Target)
        return;
    // Only the corner and the centre are copied; the target keeps its own owner.
    Target->fAlign = fAlign;
    Target->fCenter = fCenter;
}

void TVisualMatchPoint::WriteDataToStream(TValueWriter& Writer) const
{
    // The corner must precede the centre, because ReadDataFromStream reads them in that order.
    Writer.WriteListBegin();
    Writer.WriteEnum(fAlign);
    WritePointF(Writer, fCenter);
    Writer.WriteListEnd();
}

void TVisualMatchPoint::ReadDataFromStream(TValueReader& Reader)
{
    Reader.ReadListBegin();
    fAlign = TVisualMatchPoint_Align(Reader.ReadByte());
    fCenter = ReadPointF(Reader);
    Reader.ReadListEnd();
}
