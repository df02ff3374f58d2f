#pragma once

#include <QColor>
#include <QImage>

#include "model/ModelTypes.h"

class QTransform;
class TPage;
class TVisualDigit;
struct TAnswerSheet;

// How one student fills in a sheet: the colour and width (mm) of the strokes, and how far (mm) a
// stroke may stray from the middle line of a digit segment's bar.
struct TWriter {
    QColor Ink;
    double StrokeWidth;
    double Wander;
};

// A blue ballpoint, a black felt pen and a soft pencil, written carefully (within 0.15 mm of the
// bars' middle lines) or sloppily (within 0.35 mm).
TWriter Pen(double Wander);
TWriter BlackPen(double Wander);
TWriter Pencil(double Wander);
inline constexpr double kCarefulWander = 0.15;
inline constexpr double kSloppyWander = 0.35;

// The sheet printed with its form only, then filled in by hand at Dpi: every bubble that the
// sheet's answers fill is blackened and every digit is written stroke by stroke along its
// segments' bars. Seed makes a sheet's strokes repeatable.
QImage FillInByHand(TAnswerSheet& Sheet, double Dpi, const TWriter& Writer, unsigned Seed);

// What else a student leaves in a bubble that is no answer: a line through it, a dot of 1 mm, or
// what a rubber leaves of a full fill.
enum class TStray { None, Line, Dot, Erasure };

// How the answers of a sheet are filled in: each answer's bubble to Share of its area, and every
// other bubble marked with Stray.
struct TPartialFill {
    double Share = 1;
    TStray Stray = TStray::None;
};

// The sheet printed with its form only, then filled in at Dpi as Fill says, the digits written.
QImage FillInPartly(TAnswerSheet& Sheet, double Dpi, const TWriter& Writer, const TPartialFill& Fill, unsigned Seed);

// Writes Value into the cells of a digit box, stroke by stroke, on a picture whose pixels are
// page millimetres through PageToPicture.
void WriteDigits(QImage& Picture, const QTransform& PageToPicture, const TVisualDigit& Digit, const QString& Value,
                 const TWriter& Writer, unsigned Seed);

// A round dot of Diameter millimetres around a page point, on a picture that RenderSheet drew of
// the page.
void DrawDot(QImage& Picture, const TPage& Page, TPointF Centre, double Diameter, QColor Ink);
