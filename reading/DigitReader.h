#pragma once

#include "reading/Calibration.h"
#include "reading/Homography.h"
#include "reading/LocalPaper.h"

class TQuickPixel;
class TScanDataTable;
class TVisualDigit;

// Reads a digit box: finds the box by its four corner squares within 0.4 mm (5 pixels at least),
// reads the ten segments of each cell and turns each cell's pattern into its character (a blank
// when no pattern matches); the characters are written under the box's link. Each cell is judged
// against the paper around it. A bar counts as marked when a stroke runs along at least half of
// it anywhere within its printed width, however far from the middle of the bar the student drew
// it; a dot when more ink covers it than a speck of dust would. A cell whose paper reads too dark
// to judge stays blank, and the box is then not judged.
TJudgement ReadVisualDigit(const TVisualDigit& Digit, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                     TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness);
