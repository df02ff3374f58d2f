#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>

#include "model/ModelTypes.h"

class QPainter;
class TColorStyleBridge;
class TFontStyle;
class TStringStyle;
class TVisualElement;

// The drawing tools the element kinds share. Elements draw in page millimetres on a painter whose
// transform maps millimetres to device pixels, so pen widths and font sizes are millimetres too.

inline QColor ArgbColor(uint32_t Argb) { return QColor::fromRgba(Argb); }
inline QRectF ToQRectF(const TRectF& Rect) { return QRectF(Rect.X, Rect.Y, Rect.Width, Rect.Height); }

// The colour a reference points at; opaque black for a reference without a style (an element
// outside any project).
uint32_t BridgeColor(const TColorStyleBridge& Bridge);
// The project's colour of filled-in cells and segments; opaque black outside a project.
uint32_t FillingColor(const TVisualElement& Element);
// An element is drawn only on a visible layer; one without a layer is not drawn.
bool IsLayerVisible(const TVisualElement& Element);

// A pen of Width millimetres with mitred joins and flat ends, as the sheets were always drawn.
QPen LinePen(uint32_t Argb, float Width);
// Fills Rect with Brush, then outlines it with Pen.
void FillAndOutlineRect(QPainter& g, const QRectF& Rect, uint32_t Brush, const QPen& Pen);
// A font of the style's family and style bits (bold, italic, underline, strike-out), at the
// default size.
QFont StyleFont(const TFontStyle& Font);
// Turns the drawing by Degrees (clockwise on the sheet) about Centre.
void RotateAbout(QPainter& g, const QPointF& Centre, float Degrees);

// The indent of a string style in millimetres: as stored for itMeasure, in percent of the given
// width and height for itPercent.
QPointF StringIndent(const TStringStyle& Layout, float Width, float Height);
// Draws Text into Box with the font style's face and em size (millimetres) and the string
// style's flags, alignments and trimming, in Color. The caller turns the painter for the angle.
void DrawStyledString(QPainter& g, const QString& Text, const QRectF& Box, const TFontStyle& Font,
                      const TStringStyle& Layout, const QColor& Color);
