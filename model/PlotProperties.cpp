#include "model/PlotProperties.h"

#include "model/Table.h"
#include "model/TextConvert.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Folds the Y cells, each read as the field's type keeps it, into one value with Pick; 0 without
// cells or for a field of another type.
double FoldCells(const TField* Field, const std::function<double(double, double)>& Pick)
{
    if (!Field || Field->Data().isEmpty())
        return 0;
    std::function<double(const QString&)> read;
    switch (Field->FieldType()) {
    case cftInt: read = [](const QString& Text) { return double(TextToInt(Text)); }; break;
    case cftLong: read = [](const QString& Text) { return double(TextToInt64(Text)); }; break;
    case cftNumber: read = TextToFloat; break;
    default: return 0;
    }
    const TStringColumn& cells = Field->Data();
    double result = read(cells.first());
    for (qsizetype row = 1; row < cells.size(); ++row)
        result = Pick(result, read(cells[row]));
    return result;
}

} // namespace

void TPlotProperties::Reset()
{
    TPlotProperties defaults;
    defaults.marginLeft = marginLeft;
    defaults.marginTop = marginTop;
    defaults.marginRight = marginRight;
    defaults.marginBottom = marginBottom;
    *this = defaults;
}

double TPlotProperties::GetMaxY() const
{
    return FoldCells(fieldY, [](double A, double B) { return std::max(A, B); });
}

double TPlotProperties::GetMinY() const
{
    return FoldCells(fieldY, [](double A, double B) { return std::min(A, B); });
}

TPlotValues TPlotProperties::Values() const
{
    TPlotValues result;
    if (!fieldX || !fieldY)
        return result;
    const TStringColumn& names = fieldX->Data();
    const TStringColumn& cells = fieldY->Data();
    for (const QString& cell : cells)
        result.Values.push_back(TextToFloat(cell));
    for (double value : result.Values)
        result.Total += std::abs(value);
    // The fields of one table hold the same number of rows; should they not, only whole rows count.
    const qsizetype rows = std::min(names.size(), cells.size());
    result.Values.resize(size_t(rows));
    for (qsizetype row = 0; row < rows; ++row)
        result.Names.append(names[row]);
    return result;
}
