#pragma once

#include "reading/Calibration.h"
#include "reading/Homography.h"
#include "reading/LocalPaper.h"

class TContainer;
class TPage;
class TQuickPixel;
class TScanDataTable;

// The page's calibration vector: that of its first calibration set (depth-first) that yields one
// with a mean of 0 or more; kMissingCalibration when none does.
TCalibrationVector GetCalibrationValue(const TContainer& Container, const TQuorimaMatris3D& Homogen,
                                             TQuickPixel& QuickPixel, bool debug, const TScanLevels& Levels = {});

// Reads every bubble set and digit box of the page (groups included) into the table, every
// pixel seen between the sheet's levels, never lighter than its luma. The page calibrates itself;
// without a usable calibration set it reads with the neutral vector. PaperTooDark when the paper
// around some element reads too dark to judge it: the sheet must then be set aside.
TJudgement BuildScanDataTable(const TPage& Page, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                              TQuickPixel& QuickPixel, bool debug, const TScanLevels& Levels = {});
