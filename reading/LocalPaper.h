#pragma once

#include <QPoint>
#include <optional>

#include "model/ModelTypes.h"
#include "reading/Calibration.h"
#include "reading/Homography.h"

class TQuickPixel;

// What the readers judge a sample by: not its brightness alone but its brightness against the
// paper right around it, so that a shadow over part of a sheet (a crease lifting the paper off
// the glass, the edge of a book) darkens ink and paper alike and changes no reading.

// Whether an element could be judged on its sheet.
enum class TJudgement : uint8_t {
    Read,
    // The paper around it reads too dark to tell ink from paper: the sheet is to be set aside
    // rather than read wrong.
    PaperTooDark,
};

TJudgement Worse(TJudgement A, TJudgement B);

// Paper darker than this (of the 255 a clean sheet's paper reads) is too dark to judge: deeper
// than a shadow of 70 %, where the grain of the scan is as strong as the ink.
inline constexpr double kLeastPaper = 0.3 * 255;

// Where the paper around an element is measured: a region of the page, less a disc in it (the
// inside of a bubble, where a student's ink goes), and the rank among the samples there that
// reads as the paper: the more print and ink the region holds, the higher. A rank near the middle
// tells the paper right there, where a shadow darkens it, rather than at the region's lit edge.
struct TPaperRegion {
    TRectF Region;
    TPointF HoleCentre;
    float HoleRadius = 0;
    double Rank = 0.6;
};

// The brightness of the paper over a region of the page: the sample of the region's rank among
// those on a grid of 8 x 8 points over it, outside its hole. Nothing when no point of it
// lies on the image. Shift moves every sampled pixel.
std::optional<double> PaperAround(const TQuorimaMatris3D& M, const TQuickPixel& Q, const TBrightness& Brightness,
                                  const TPaperRegion& Where, QPoint Shift = {});

// How the readers count a sample against the paper around it: 255 for paper, 0 for ink. A
// sample counts as paper from 60 % of the paper's brightness up and as ink from 40 % down, in
// proportion between: pencil, blue and black pen all count as ink, a faint erasure as paper, and
// a pixel half covered by the edge of a stroke as half of each. On a clean sheet (paper 255) a
// uniform grey of 127 reads ink and 128 paper, as a plain mean brightness would at FeelingOfScan
// 100.
class TPaperScale {
public:
    explicit TPaperScale(double Paper) : fPerBrightness(1 / (0.2 * Paper)) {}

    double Value(double Brightness) const
    {
        const double share = Brightness * fPerBrightness - 2; // (Brightness / Paper - 0.4) / 0.2
        return share <= 0 ? 0 : share >= 1 ? 255 : 255 * share;
    }

private:
    double fPerBrightness;
};
