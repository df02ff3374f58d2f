#pragma once

#include "reading/Calibration.h"
#include "reading/Homography.h"
#include "reading/LocalPaper.h"

class TQuickPixel;
class TScanDataTable;
class TVisualSet;

// Reads the cells of a bubble set of circles: one '1' (filled) or '0' per label, written under the
// set's link. Each sample inside a cell's circle (the project's ScanRadiusPercent of it) counts as
// ink or paper against the paper around the cell (see TPaperScale), and the cell is filled when
// their mean lies below the project's FeelingOfScan threshold: at the default 80, when ink covers
// 60 % of the samples, in pencil, blue or black alike, and whatever shadow lies over the cell.
// A cell whose paper reads too dark to judge stays '0', and the set is then not judged. Sets of
// other figures are not read.
TJudgement ReadVisualSet(const TVisualSet& Set, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                         TQuickPixel& QuickPixel, bool debug, const TBrightness& Brightness);

// The mean chroma deviation of the samples inside the cells of a calibration set, which is left
// unfilled, so that it shows the paper and the print of the sheet (its channels stretched
// between the sheet's levels). (-1, -1, -1) for sets that are not of circles; (0, 0, 0) when no
// sample lies on the image.
TCalibrationVector GetSetCalibrationValue(const TVisualSet& Set, const TQuorimaMatris3D& Homogen,
                                          TQuickPixel& QuickPixel, bool debug, const TScanLevels& Levels = {});
