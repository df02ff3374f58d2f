#pragma once

#include "reading/Calibration.h"
#include "reading/Homography.h"

class TQuickPixel;
class TScanDataTable;
class TVisualDigit;

// Reads a digit box: finds the box by its four corner squares within 5 pixels, reads the ten
// segments of each cell and turns each cell's pattern into its character (a blank when no
// pattern matches); the characters are written under the box's link. A segment counts as marked
// when a stroke runs along at least half of it anywhere within its printed width, however far
// from the middle of the bar the student drew it.
void ReadVisualDigit(const TVisualDigit& Digit, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                     TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness);
