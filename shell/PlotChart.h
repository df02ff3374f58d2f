#pragma once

#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>

#include "model/PlotProperties.h"

class QPainter;

// The chart that a plot record describes: a line chart or a bar chart of the Y values over the
// rows of the table, every row labelled with its name, value or percentage, and the two axes.
// The chart takes the rows, the colours and copies of the label styles when it is made, and
// draws from them alone; it never touches the project again.
class TPlotChart {
public:
    // Reads the table's rows; a Y cell that is no number raises EConvertError.
    explicit TPlotChart(const TPlotProperties& Plot);
    ~TPlotChart();
    TPlotChart(const TPlotChart&) = delete;
    TPlotChart& operator=(const TPlotChart&) = delete;

    // Nothing to draw: the kind is neither line nor bar, or the table has no rows.
    bool Empty() const;
    // Draws the chart filling (0, 0, Width, Height) of g; nothing at all when the chart is empty.
    void Render(QPainter& g, int Width, int Height) const;
    // A new 32-bit picture of that size holding the chart; transparent when the chart is empty,
    // and a null picture for a size without pixels or above 32767 pixels a side.
    QImage Picture(int Width, int Height) const;

    // The label of a row: the name, the value and the percent (each with two decimals), each
    // shown as the record says and followed by the delimiter, joined by single blanks; trailing
    // blanks and delimiters are cut off.
    static QString LabelText(const TPlotProperties& Plot, const QString& Name, double Value, double Percent);

private:
    // The drawing area inside the margins, and the base line of the value 0.
    struct TGeometry {
        double Left, Top, Width, Height;
        double Range; // |max| + |min|
        double Base;
        double Offset(double Value) const { return Value * Height / Range; }
    };

    TGeometry Geometry(int Width, int Height) const;
    void RenderBars(QPainter& g, const TGeometry& Area) const;
    void RenderLine(QPainter& g, const TGeometry& Area) const;
    void RenderAxes(QPainter& g, const TGeometry& Area) const;
    // The label of row Row in Box; proportional letters are a share of Step (the bar's width or
    // the line's step) high.
    void DrawLabel(QPainter& g, qsizetype Row, const QRectF& Box, double Step) const;

    TPlotProperties fPlot;
    TPlotValues fValues;
    double fMax;
    double fMin;
    QPen fChartPen;
    uint32_t fFill;
    uint32_t fBack;
    QPen fAxisXPen;
    QPen fAxisYPen;
    std::unique_ptr<TStringStyle> fLabelLayout;
    std::unique_ptr<TFontStyle> fLabelFont;
    float fLabelEm;
};
