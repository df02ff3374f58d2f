#pragma once

#include <QDialog>
#include <memory>

#include "model/PageExport.h"
#include "shell/ImageList.h"

class QPushButton;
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

    // The printer (0) and the six export formats (1 to 6).
    TImageList cxImageListSmall;
    QWidget* PanelClose;
    QPushButton* Button_BMP;
    QPushButton* Button_JPG;
    QPushButton* Button_JPEG;
    QPushButton* Button_PNG;
    QPushButton* Button_TIF;
    QPushButton* Button_TIFF;
    QPushButton* ButtonPrint;
    QWidget* plotter;

private:
    // Exports by the button's tag: 1 BMP, 2 JPG, 3 JPEG, 4 PNG, 5 TIF, 6 TIFF.
    void Button_BMPClick(int Tag);
    void ButtonPrintClick();
    void SizeToPlot(const TPlotProperties& Plot);

    std::unique_ptr<TPlotChart> fChart;
};
