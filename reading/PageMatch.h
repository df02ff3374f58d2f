#pragma once

#include <QPoint>
#include <optional>
#include <vector>

#include "model/MiniHash.h"
#include "reading/Calibration.h"
#include "reading/CodeReader.h"
#include "reading/Homography.h"
#include "reading/ReadingTypes.h"

class TPage;
class TQuickPixel;

// Identifying a registered scan: which way the sheet lies, where exactly the page lies on it,
// and the sheet's own code.

// The design centres of the page's corner marks.
TCorners DesignCentres(const TPage& Page);

// The scan's pixels per page millimetre: the found marks' perimeter over the designed one, which
// holds however the sheet lies.
double PixelsPerMmOf(const TCorners& Found, const TCorners& Design);

// How a page's code was found on a scan: the way the sheet lies (order k pairs image corner i
// with page corner (i - k) mod 4: upright, turned 90, 180 and 270 degrees clockwise) and the
// moves of the found marks, all together, at which the code reads as the page's, with the code's
// cells as read at each. ByCode is false when the sheet was taken upright without its code
// (Accept_Inapt).
struct TPageMatch {
    size_t Order = 0;
    std::vector<QPoint> Offsets;
    bool ByCode = true;
    std::vector<TCodeCells> PageCells;
};

// The searches read the scan without painting their samples into it for debugging: a sample
// painted in its binarised colour would change what the next search at a nearby position sees.

// Searches the moves of the found marks along a square spiral of 241 positions, and in each the
// four ways the sheet may lie, for the first transform under which the page code reads as this
// page's; then gathers every position of the spiral reached from it through neighbours where the
// code reads so as well.
struct TPageMatchOptions {
    // Takes an upright sheet whatever its page code says: the first position upright matches.
    bool Accept_Inapt = false;
    // Any code with a black cell reads as a page code (personal identifiers).
    bool OwnIdentifier = false;
};
std::optional<TPageMatch> MatchPage(const TPage& Page, const TCorners& Found, TQuickPixel& Q,
                                    const TPageMatchOptions& Options, const TBrightness& Luma);

// The transform the sheet is read through: at the middle of the positions where the page code
// matched, which is where the page lies best.
std::optional<TQuorimaMatris3D> Registration(const TPage& Page, const TCorners& Found, const TPageMatch& Match);

// The sheet's code when it is read with confidence: at the registration (that of Match) every
// quarter of every cell reads as a printed cell of its colour reads there, judged by the page
// code beside it, whose colours are known (see TCodeModel), and no cell is partly inked or of a
// grey between print and paper, as where a band of the printer's drum gave too little toner; and
// the code reads the same at every position where the page code matched. Nothing otherwise: a sheet must never be filed under
// another sheet's key. Read without the page code (Accept_Inapt), every cell must be far from
// mid-grey. Nor when the code has too few cells of either colour for any sheet identifier's code
// (TMiniHash::MayBeExampleCode): a code that shows no print tells no sheet from another.
std::optional<THashArray> ReadSheetCode(const TPage& Page, const TCorners& Found, const TPageMatch& Match,
                                        const TQuorimaMatris3D& Registration, TQuickPixel& Q, const TBrightness& Luma);
