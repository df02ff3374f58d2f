#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TColorStyle;
class TField;
class TFontStyle;
class TStringStyle;
class TTable;

// Scoped: the pixel classes of the readers have a ptNone too.
enum class TPlotType : uint8_t { ptNone, ptLine, ptBar };

// The rows of a chart as the plot window draws them.
struct TPlotValues {
    // The X field's texts and the Y field's values, row by row.
    QStringList Names;
    std::vector<double> Values;
    // The sum of the absolute values of every Y cell: the whole that percentages are taken of.
    double Total = 0;
};

// The chart that a script describes and the plot window draws: the styles and spacing set by the
// setPlot functions, and the table, fields, window size and margins given to plot. Styles, table
// and fields belong to the open project; the application object resets the record at the end of
// every script run, so it never refers to them longer than the run that set them.
struct TPlotProperties {
    TColorStyle* penStyle = nullptr;
    float penWidth = 1.0f;
    TColorStyle* brushStyle = nullptr;
    TColorStyle* backStyle = nullptr;
    TColorStyle* axesXStyle = nullptr;
    float axesXWidth = 1.0f;
    TColorStyle* axesYStyle = nullptr;
    float axesYWidth = 1.0f;
    TStringStyle* StringStyle = nullptr;
    TFontStyle* FontStyle = nullptr;
    bool Proportional = true;
    float sizePercent = 50.0f;
    bool showName = true;
    bool showValue = false;
    bool showPercent = false;
    QChar delimiter = u';';
    int32_t startMargin = 20;
    float intervalPercent = 20.0f;
    int32_t finishMargin = 20;
    TTable* Table = nullptr;
    QString Title;
    TPlotType plotType = TPlotType::ptLine;
    int32_t Width = 640;
    int32_t Height = 360;
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
    TField* fieldX = nullptr;
    TField* fieldY = nullptr;

    // The defaults, but for the four margins, which plot always sets before a chart is drawn.
    void Reset();

    // The largest and smallest value of fieldY's cells, read as the field's type keeps them (Int
    // cells as 32-bit and Long cells as 64-bit integers); 0 without cells, without a Y field, or
    // for a field of another type. A cell that does not convert raises EConvertError.
    double GetMaxY() const;
    double GetMinY() const;
    // The chart's rows: one per row of both fields, each Y cell read as a number. A cell that does
    // not convert raises EConvertError.
    TPlotValues Values() const;
};
