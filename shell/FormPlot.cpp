#include "shell/FormPlot.h"

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/PlotProperties.h"
#include "model/QuorimaDialogs.h"
#include "model/WaitCursor.h"
#include "shell/MessageDialog.h"
#include "shell/PlotChart.h"
#include "shell/QuorimaPrinter.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPanelHeight = 36;
constexpr int kButtonSide = 34;
constexpr int kIconSide = 32;
constexpr int kPlotterMargin = 3;
constexpr int kMinimumWidth = 400;

// The paint box: the chart drawn off-screen at the box's size and shown in one piece, so that a
// paint never shows half a chart.
class TPlotter : public QWidget {
public:
    TPlotter(const TPlotChart& Chart, QWidget* Parent) : QWidget(Parent), fChart(Chart) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fChart.Empty())
            return;
        const QImage picture = fChart.Picture(width(), height());
        QPainter(this).drawImage(0, 0, picture);
    }

private:
    const TPlotChart& fChart;
};

QPixmap BlankIcon()
{
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A sheet with a folded corner carrying the format's name.
QIcon FormatIcon(const QString& Format)
{
    QPixmap pixmap = BlankIcon();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{6, 2}, {21, 2}, {27, 8}, {27, 30}, {6, 30}}));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(Format.size() > 3 ? 7 : 9);
    p.setFont(font);
    p.drawText(QRect(0, 12, kIconSide, 12), Qt::AlignCenter, Format);
    return QIcon(pixmap);
}

QIcon PrinterIcon()
{
    QPixmap pixmap = BlankIcon();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 9));
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    return QIcon(pixmap);
}

// Runs a button's action; a failure is shown instead of crossing the event loop.
void ReportFailures(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EQuorimaError& error) {
        TQuorimaDialogs::ShowError(error.Message());
    } catch (const std::exception& error) {
        TQuorimaDialogs::ShowError(QString::fromLocal8Bit(error.what()));
    }
}

// Ends the print job however printing ends.
class TPrintJobEnd {
public:
    explicit TPrintJobEnd(TPrintDevice& Device) : fDevice(Device) {}
    ~TPrintJobEnd() { fDevice.End(); }
    TPrintJobEnd(const TPrintJobEnd&) = delete;
    TPrintJobEnd& operator=(const TPrintJobEnd&) = delete;

private:
    TPrintDevice& fDevice;
};

} // namespace

TFormPlot::TFormPlot(const TPlotProperties& Plot, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      fChart(std::make_unique<TPlotChart>(Plot))
{
    setWindowTitle(Plot.Title);

    PanelClose = new QWidget(this);
    PanelClose->setObjectName(QStringLiteral("PanelClose"));
    PanelClose->setFixedHeight(kPanelHeight);
    auto* buttons = new QHBoxLayout(PanelClose);
    buttons->setContentsMargins(1, 1, 1, 1);
    buttons->setSpacing(0);
    Button_BMP = NewExportButton("Button_BMP", TPictureFormat::BMP);
    Button_JPG = NewExportButton("Button_JPG", TPictureFormat::JPG);
    Button_JPEG = NewExportButton("Button_JPEG", TPictureFormat::JPEG);
    Button_PNG = NewExportButton("Button_PNG", TPictureFormat::PNG);
    Button_TIF = NewExportButton("Button_TIF", TPictureFormat::TIF);
    Button_TIFF = NewExportButton("Button_TIFF", TPictureFormat::TIFF);
    for (QToolButton* button : {Button_BMP, Button_JPG, Button_JPEG, Button_PNG, Button_TIF, Button_TIFF})
        buttons->addWidget(button);
    buttons->addStretch();
    ButtonPrint = new QToolButton(PanelClose);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    ButtonPrint->setFixedSize(kButtonSide, kButtonSide);
    ButtonPrint->setIconSize(QSize(kIconSide, kIconSide));
    ButtonPrint->setIcon(PrinterIcon());
    connect(ButtonPrint, &QToolButton::clicked, this, [this] { ButtonPrintClick(); });
    buttons->addWidget(ButtonPrint);

    plotter = new TPlotter(*fChart, this);
    plotter->setObjectName(QStringLiteral("plotter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelClose);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(kPlotterMargin, kPlotterMargin, kPlotterMargin, kPlotterMargin);
    box->addWidget(plotter);
    layout->addLayout(box, 1);

    SizeToPlot(Plot);
}

TFormPlot::~TFormPlot() = default;

void TFormPlot::Execute(const TPlotProperties& Plot)
{
    TFormPlot form(Plot);
    CenterOnMainForm(form);
    form.exec();
}

QToolButton* TFormPlot::NewExportButton(const char* Name, TPictureFormat Format)
{
    auto* button = new QToolButton(PanelClose);
    button->setObjectName(QString::fromLatin1(Name));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setIcon(FormatIcon(QString::fromLatin1(PictureFormatInfo(Format).Format)));
    connect(button, &QToolButton::clicked, this, [this, Format] { ReportFailures([&] { ExportAs(Format); }); });
    return button;
}

// The record's size and margins come from a script: the window takes them within what the
// screen can show. Qt sizes the client area, so the frame does not count in the minimum height.
void TFormPlot::SizeToPlot(const TPlotProperties& Plot)
{
    QSize most(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        most = screen->availableGeometry().size();
    const auto within = [](int64_t Value, int Least, int Most) { return int(std::clamp<int64_t>(Value, std::min(Least, Most), Most)); };
    const int64_t leastHeight = int64_t(Plot.marginTop) + Plot.marginBottom + kPanelHeight + 2 * kPlotterMargin;
    setMinimumSize(within(kMinimumWidth, 0, most.width()), within(leastHeight, 0, most.height()));
    resize(within(Plot.Width, minimumWidth(), most.width()), within(Plot.Height, minimumHeight(), most.height()));
}

void TFormPlot::ExportAs(TPictureFormat Format)
{
    const TPictureFormatInfo& info = PictureFormatInfo(Format);
    const QString mask = QString::fromLatin1(info.Mask);
    QString file = ModalWindows().ExecuteSaveDialog(QString::fromLatin1(info.Info), QLatin1Char('*') + mask);
    if (file.isEmpty())
        return;
    TWaitCursor cursor(TWaitCursor::Animated);
    // A name chosen with its extension (an existing file to replace) keeps it as it is.
    if (!file.endsWith(mask, Qt::CaseInsensitive))
        file += mask;
    if (!exportBitmapAs(file, QString::fromLatin1(info.Format), fChart->Picture(plotter->width(), plotter->height())))
        throw EFileError(QStringLiteral("Cannot write file \"%1\".").arg(QDir::toNativeSeparators(file)));
}

void TFormPlot::Print(TPrintDevice& Device)
{
    Device.SetPortrait(false);
    int copies = 1;
    if (!Device.Setup(copies))
        return;
    TWaitCursor cursor(TWaitCursor::Animated);
    TPrintJobEnd end(Device);
    if (!Device.Begin(windowTitle()))
        return;
    // Drawn on the sheet itself rather than through a picture of the sheet's size: at a printer's
    // resolution such a picture would take hundreds of megabytes.
    const QSize sheet = Device.SheetSize();
    for (int copy = 1; copy <= copies; ++copy) {
        fChart->Render(Device.Painter(), sheet.width(), sheet.height());
        if (copy < copies)
            Device.NewSheet();
    }
}

void TFormPlot::ButtonPrintClick()
{
    ReportFailures([this] {
        const std::unique_ptr<TPrintDevice> device = NewPrinterDevice();
        Print(*device);
    });
}
