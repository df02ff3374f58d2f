#pragma once

#include <QColor>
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
// Blurred by a Gaussian of Sigma pixels, as by a scanner's optics at a low resolution.
QImage Blurred(const QImage& Sheet, double Sigma);
// Every channel scaled by Factor: a scan darker than the paper (0.6 of normal brightness).
QImage Darkened(const QImage& Sheet, double Factor);
// White paper mapped to Paper and black ink to Ink, everything between in proportion.
QImage WithContrast(const QImage& Sheet, int Paper, int Ink);
// Printed on paper of the given colour: every channel scaled by the paper's.
QImage OnTintedPaper(const QImage& Sheet, QColor Paper);

// A soft shadow band across the sheet, as where a crease lifts the paper off the glass: every
// channel darkened by Depth (0.6: to 40 % of its brightness) where the band lies fully, fading
// out over Fade on either side. Middle, HalfWidth and Fade are shares of the sheet's height (of
// its width for a band running down the sheet, Vertical).
struct TShadowBand {
    double Middle = 0.5;
    double HalfWidth = 0.05;
    double Fade = 0.05;
    double Depth = 0.6;
    bool Vertical = false;
};
QImage Shadowed(const QImage& Sheet, const TShadowBand& Band);
// Specks of dust from 0.1 to 0.4 mm across, black, scattered over Share of a scan at Dpi.
QImage Dusty(const QImage& Sheet, double Share, double Dpi, unsigned Seed = 1);
// Isolated pixels turned black or white at random, Share of them each.
QImage SaltAndPepper(const QImage& Sheet, double Share, unsigned Seed = 1);
