#pragma once

#include <QImage>

// What happens to a printed sheet on its way through a scanner, applied to a rendered sheet.

// Turned by a multiple of 90 degrees clockwise, as when fed sideways or upside down.
QImage Turned(const QImage& Sheet, int Degrees);
// Turned by a small angle about its centre on a white scan 5 % larger each way.
QImage Skewed(const QImage& Sheet, double Degrees);
// A mild perspective: the top edge 1.5 % narrower than the bottom, on a white scan 5 % larger.
QImage Tilted(const QImage& Sheet);
// Every channel of every pixel moved by up to Amplitude at random, the same for a given Seed.
QImage Noisy(const QImage& Sheet, int Amplitude, unsigned Seed = 1);
