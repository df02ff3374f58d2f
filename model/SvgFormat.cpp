/*
 * Formats numbers, ARGB colours and text for SVG output; opacity is the colour converter's alpha
 * over 255, so an alpha of 128 gives "0.50".
 */
#include "model/SvgFormat.h"

#include "model/ColorConverter.h"

QString SvgNumber(double Value)
{
    return QString::number(Value, 'f', 2);
}

QString SvgRgb(uint32_t Color)
{
    using C = TNV_LLP_ColorConverter;
    return QStringLiteral("rgb(%1,%2,%3)").arg(C::GetRed(Color)).arg(C::GetGreen(Color)).arg(C::GetBlue(Color));
}

QString SvgOpacity(uint32_t Color)
{
    return SvgNumber(TNV_LLP_ColorConverter::GetAlpha(Color) / 255.0);
}

QString SvgEscaped(const QString& Text)
{
    return Text.toHtmlEscaped();
}
