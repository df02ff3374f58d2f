#include "model/StyledText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "model/Style.h"

namespace {

// Font sizes are whole pixels: a font is made this many times larger than its size in
// millimetres and drawn under the matching reduction, so that 3.5 mm does not become 4 mm.
constexpr double kFontScale = 100.0;
// Larger sizes come only from damaged files; glyphs that large are not worth rendering.
constexpr double kMaxPixelSize = 1.0e6;

bool Has(const TStringStyle& Layout, TStringFlag Flag)
{
    return Layout.Flags() & StringFlagBit(Flag);
}

int Alignment(const TStringStyle& Layout)
{
    // Near and far are the start and the end of a line in its reading direction.
    const bool rightToLeft = Has(Layout, sfDirectionRightToLeft);
    int flags = 0;
    switch (Layout.HorizontalAlignment()) {
    case StringAlignmentCenter: flags = Qt::AlignHCenter; break;
    case StringAlignmentFar: flags = rightToLeft ? Qt::AlignLeft : Qt::AlignRight; break;
    default: flags = rightToLeft ? Qt::AlignRight : Qt::AlignLeft; break;
    }
    switch (Layout.VerticalAlignment()) {
    case StringAlignmentCenter: return flags | Qt::AlignVCenter;
    case StringAlignmentFar: return flags | Qt::AlignBottom;
    default: return flags | Qt::AlignTop;
    }
}

int TextFlags(const TStringStyle& Layout)
{
    int flags = Alignment(Layout);
    if (!Has(Layout, sfNoWrap))
        flags |= Qt::TextWordWrap;
    if (Has(Layout, sfNoClip))
        flags |= Qt::TextDontClip;
    if (Has(Layout, sfDirectionRightToLeft))
        flags |= Qt::TextForceRightToLeft;
    return flags;
}

QFont FontOf(const TFontStyle& Style, double PixelSize)
{
    QFont font(Style.FamilyName());
    font.setPixelSize(int(PixelSize));
    const TFontStyles bits = Style.Style();
    font.setBold(bits & fsBold);
    font.setItalic(bits & fsItalic);
    font.setUnderline(bits & fsUnderline);
    font.setStrikeOut(bits & fsStrikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A single line that does not fit is shortened with an ellipsis where the layout asks for it.
QString Trimmed(const QString& Text, const TStringStyle& Layout, const QFont& Font, double Width)
{
    if (!Has(Layout, sfNoWrap))
        return Text;
    switch (Layout.Trimming()) {
    case StringTrimmingEllipsisCharacter:
    case StringTrimmingEllipsisWord:
        return QFontMetricsF(Font).elidedText(Text, Qt::ElideRight, Width);
    case StringTrimmingEllipsisPath:
        return QFontMetricsF(Font).elidedText(Text, Qt::ElideMiddle, Width);
    default:
        return Text;
    }
}

} // namespace

void DrawStyledString(QPainter& g, const QString& Text, const TFontStyle& Font, const TStringStyle& Layout,
                      const QRectF& Rect)
{
    const double pixelSize = std::nearbyint(double(Font.EmSize()) * kFontScale);
    if (!(pixelSize >= 1))
        return;
    const QFont font = FontOf(Font, std::min(pixelSize, kMaxPixelSize));
    const QRectF scaled(Rect.x() * kFontScale, Rect.y() * kFontScale, Rect.width() * kFontScale,
                        Rect.height() * kFontScale);
    const qsizetype end = Text.indexOf(QChar(0));
    const QString text = Trimmed(end < 0 ? Text : Text.left(end), Layout, font, scaled.width());

    g.save();
    g.scale(1 / kFontScale, 1 / kFontScale);
    g.setFont(font);
    g.setPen(QColor::fromRgba(Font.Color()));
    g.drawText(scaled, TextFlags(Layout), text);
    g.restore();
}
