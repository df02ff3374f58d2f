#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class TFontStyle;
class TStringStyle;

// Draws Text into Rect (page millimetres under g's transform) with a font style and a string
// layout: the font's em size is in millimetres; the layout gives the alignments, the wrapping,
// clipping and reading direction flags and the trimming. Text ends at its first NUL character.
void DrawStyledString(QPainter& g, const QString& Text, const TFontStyle& Font, const TStringStyle& Layout,
                      const QRectF& Rect);
