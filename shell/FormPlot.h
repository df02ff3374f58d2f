#pragma once

#include <QDialog>
#include <memory>

#include "model/PageExport.h"

class QToolButton;
class TPlotChart;
class TPrintDevice;
struct TPlotProperties;

// The plot window: the chart of a plot record, drawn anew at the window's size on every paint,
// with six buttons that export it as a picture and one that prints it. It keeps the texts of its
// design; its caption is the chart's title.
class TFormPlot : public QDialog {
    Q_OBJECT

public:
    // Reads the chart's rows: a Y cell that is no number raises EConvertError.
    explicit TFormPlot(const TPlotProperties& Plot, QWidget* Parent = nullptr);
    ~TFormPlot() override;

    // Shows the chart of Plot modally, without owner, centred on the active window.
    static void Execute(const TPlotProperties& Plot);

    const TPlotChart& Chart() const { return *fChart; }
    // Writes the chart, at the size it is shown, to a file chosen in the save dialog; the format's
    // extension is added unless the name has it. A file that cannot be written raises EFileError.
    void ExportAs(TPictureFormat Format);
    // Prints the chart on landscape sheets, one sheet per copy asked for, each filled with it.
    void Print(TPrintDevice& Device);

    QWidget* PanelClose;
    QToolButton* Button_BMP;
    QToolButton* Button_JPG;
    QToolButton* Button_JPEG;
    QToolButton* Button_PNG;
    QToolButton* Button_TIF;
    QToolButton* Button_TIFF;
    QToolButton* ButtonPrint;
    QWidget* plotter;

private:
    QToolButton* NewExportButton(const char* Name, TPictureFormat Format);
    void ButtonPrintClick();
    void SizeToPlot(const TPlotProperties& Plot);

    std::unique_ptr<TPlotChart> fChart;
};
