#pragma once

#include <QString>
#include <cstdint>

// Pieces of the SVG text the page and its elements write. Numbers carry two decimals and a
// point, whatever the user's locale; colours are split into "rgb(r,g,b)" and an opacity.

QString SvgNumber(double Value);
// "rgb(r,g,b)" of an ARGB colour.
QString SvgRgb(uint32_t Color);
// The alpha of an ARGB colour as a number from 0 to 1.
QString SvgOpacity(uint32_t Color);
// Text placed between tags or inside an attribute, with the markup characters escaped.
QString SvgEscaped(const QString& Text);
