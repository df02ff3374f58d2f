#include "reading/PageReader.h"

#include "model/Page.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "reading/BubbleReader.h"
#include "reading/DigitReader.h"

namespace {

void ReadContainer(const TContainer& Container, TScanDataTable& Table, const TQuorimaMatris3D& Homogen,
                   TQuickPixel& QuickPixel, bool debug, const TCalibrationVector& Vector)
{
    for (const auto& child : Container.list()) {
        if (auto* group = dynamic_cast<const TContainer*>(child.get()))
            ReadContainer(*group, Table, Homogen, QuickPixel, debug, Vector);
        else if (auto* set = dynamic_cast<const TVisualSet*>(child.get()))
            ReadVisualSet(*set, Table, Homogen, QuickPixel, debug, Vector);
        else if (auto* digit = dynamic_cast<const TVisualDigit*>(child.get()))
            ReadVisualDigit(*digit, Table, Homogen, QuickPixel, debug, Vector);
    }
}

} // namespace

TCalibrationVector GetCalibrationValue(const TContainer& Container, const TQuorimaMatris3D& Homogen,
                                       TQuickPixel& QuickPixel, bool debug)
{
    for (const auto& child : Container.list()) {
        TCalibrationVector value = kMissingCalibration;
        if (auto* group = dynamic_cast<const TContainer*>(child.get()))
            value = GetCalibrationValue(*group, Homogen, QuickPixel, debug);
        else if (auto* set = dynamic_cast<const TVisualSet*>(child.get()); set && set->Calibration())
            value = GetSetCalibrationValue(*set, Homogen, QuickPixel, debug);
        if (value.GetValue() >= 0)
            return value;
    }
    return kMissingCalibration;
}

void BuildScanDataTable(const TPage& Page, TScanDataTable& ScanDataTable, const TQuorimaMatris3D& Homogen,
                        TQuickPixel& QuickPixel, bool debug)
{
    TCalibrationVector vector = GetCalibrationValue(Page, Homogen, QuickPixel, debug);
    // Without a calibration set every brightness would be negative and every cell filled.
    if (!(vector.GetValue() >= 0))
        vector = kNeutralCalibration;
    ReadContainer(Page, ScanDataTable, Homogen, QuickPixel, debug, vector);
}
