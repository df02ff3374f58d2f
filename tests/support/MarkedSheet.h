#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <array>

// An A4 sheet at Dpi with the four default corner marks (margin 2 mm, radius 4 mm, line 0.8 mm)
// drawn as pages draw them, turned by Angle degrees about its centre; a turned sheet lies on a
// scan 20 mm larger each way, as on a scanner's bed.
struct TMarkedSheet {
    QImage Image;
    std::array<QPointF, 4> Centres; // true centres in pixel-index coordinates: LT, RT, RB, LB
};

TMarkedSheet DrawMarkedSheet(double Dpi, double Angle = 0, QSize Size = {});

// The ring and gap ratios of the default marks on a portrait A4 page.
constexpr double kA4RingRatio = 2 * 0.8 / 297;
constexpr double kA4GapRatio = (4 - 3 * 0.8) / 297;
