#include "reading/PageReader.h"

#include "model/Page.h"

TCalibrationVector GetCalibrationValue(const TContainer&, const TQuorimaMatris3D&, TQuickPixel&, bool)
{
    return kMissingCalibration;
}

void BuildScanDataTable(const TPage&, TScanDataTable&, const TQuorimaMatris3D&, TQuickPixel&, bool)
{
}
