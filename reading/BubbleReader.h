#pragma once

#include "reading/Calibration.h"
#include "reading/Homography.h"

class TQuickPixel;
class TScanDataTable;
class TVisualSet;

// Reads the cells of a bubble set of circles: one '1' (filled) or '0' per label, written under the
// set's link. A cell is filled when the mean brightness of the samples inside its circle (the
// project's ScanRadiusPercent of it) lies below the project's FeelingOfScan threshold. Sets of
// other figures are not read.
void ReadVisualSet(const TVisualSet& Set, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                   TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness);

// The mean chroma deviation of the samples inside the cells of a calibration set, which is left
// unfilled, so that it shows the paper and the print of the sheet (its channels stretched
// between the sheet's levels). (-1, -1, -1) for sets that are not of circles; (0, 0, 0) when no
// sample lies on the image.
TCalibrationVector GetSetCalibrationValue(const TVisualSet& Set, const TQuorimaMatris3D& Homogen,
                                          TQuickPixel& QuickPixel, bool debug, const TScanLevels& Levels = {});
