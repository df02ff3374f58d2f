#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>

#include "model/ModelTypes.h"

class QPainter;
class TFontStyle;
class TStringStyle;

// Draws Text into Rect (page millimetres under g's transform) with a font style and a string
// layout: the font's em size is in millimetres; the layout gives the alignments, the wrapping,
// clipping and reading direction flags and the trimming. Text ends at its first NUL character.
// A rectangle without width or height sets no bound in that direction: the text stands at its
// edge, aligned to it, unwrapped and unclipped.
void DrawStyledString(QPainter& g, const QString& Text, const TFontStyle& Font, const TStringStyle& Layout,
                      const QRectF& Rect);
// The same in Color (ARGB) instead of the font's colour.
void DrawStyledString(QPainter& g, const QString& Text, const TFontStyle& Font, const TStringStyle& Layout,
                      const QRectF& Rect, uint32_t Color);
// The layout's indent in millimetres: as stored for itMeasure, that many percent of Width and
// Height for itPercent.
TPointF StringIndent(const TStringStyle& Layout, float Width, float Height);
