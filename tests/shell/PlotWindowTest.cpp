/*
 * Tests the chart drawn from a plot record and the window that shows, exports and prints it. The
 * PlotChart fixture builds a table with a text column and a number column, points the record's X
 * and Y fields at them and sets margins. SetRows fills both columns, naming the rows a, b, c and
 * so on, and Draw renders a picture through a new TPlotChart. Pixel tests check axes, lines and
 * bars at positions worked out from the margins and values, tests on a recording device check
 * where label texts land, and the rest feed extreme script values or drive the window through fake
 * dialogs and a picture device used in place of the printer.
 */
#include "model/Container.h"
#include "model/Errors.h"
#include "model/PlotProperties.h"
#include "model/Style.h"
#include "model/Table.h"
#include "shell/FormPlot.h"
#include "shell/PlotChart.h"
#include "shell/ShellModalWindows.h"
#include "support/FakeDialogs.h"
#include "support/ModelFixture.h"
#include "support/PictureDevice.h"
#include "support/QtApplication.h"
#include "support/RecordingPaintDevice.h"
#include "support/WhenShown.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <cmath>
#include <limits>

namespace {

// Opaque white, the background when no back style is set.
constexpr QRgb kWhite = 0xFFFFFFFFu;
// The bar fill when no brush style is set, as both the bar and print tests see it.
constexpr QRgb kFill = 0xFFD0D0D0u;

// A table of names and numbers, and a record charting it inside a picture of 400 x 300 with the
// drawing area (40, 20) to (380, 260) and no labels, so that pixels show only the chart's lines.
class PlotChart : public TModelFixture {
protected:
    // The margins leave a drawing area of 340 x 240: 400 - 40 - 20 wide and 300 - 20 - 40 high.
    PlotChart()
    {
        EnsureQtApplication();
        Table = Project->TablesContainer()->NewChild<TTable>(nullptr);
        Names = Table->AddField();
        Names->SetName("Name");
        Names->SetFieldType(cftString);
        Numbers = Table->AddField();
        Numbers->SetName("Value");
        Numbers->SetFieldType(cftNumber);
        Plot.Table = Table;
        Plot.fieldX = Names;
        Plot.fieldY = Numbers;
        Plot.marginLeft = 40;
        Plot.marginTop = 20;
        Plot.marginRight = 20;
        Plot.marginBottom = 40;
        Plot.showName = false;
    }

    void SetRows(const QStringList& Values)
    {
        // Names are cleared and refilled with one letter per value while the values replace the
        // number column whole, so both columns always have the same length.
        Names->Data().clear();
        for (qsizetype i = 0; i < Values.size(); ++i)
            Names->Data().append(QString(QChar(char16_t(u'a' + i))));
        Numbers->Data() = Values;
    }

    QImage Draw(TPlotType Type, int Width = 400, int Height = 300)
    {
        Plot.plotType = Type;
        // A new chart is built from the record on each call, so changes to Plot between draws take
        // effect.
        return TPlotChart(Plot).Picture(Width, Height);
    }

    TColorStyle* Colour(uint32_t Argb)
    {
        // Each call adds a new style to the project's colour styles; tests keep only the pointer.
        auto* style = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
        style->SetColor(Argb);
        return style;
    }

    TTable* Table;
    TField* Names;
    TField* Numbers;
    TPlotProperties Plot;
};

bool IsDark(const QImage& Picture, int X, int Y)
{
    // A grey level below 160 counts as dark, so the white background and the bar fill, at grey
    // 208, do not.
    return qGray(Picture.pixel(X, Y)) < 160;
}

// The centre of a recorded text's box, whichever way it is turned.
QPointF Centre(const TRecordedText& Text)
{
    // Adds to the baseline's midpoint the offset from Start to the midpoint of Top and Bottom,
    // which moves it across half the text's height whatever the rotation.
    return (Text.Start + Text.End) / 2 + ((Text.Top + Text.Bottom) / 2 - Text.Start);
}

double Length(const QPointF& Vector)
{
    return std::hypot(Vector.x(), Vector.y());
}

TEST_F(PlotChart, ALineJoinsTheMiddlesOfTheStepsOverABaseLineAtTheSumOfTheExtremes)
{
    SetRows({"10", "20", "30"});
    // A black pen 3 pixels wide, so the sampled points on the segments are dark.
    Plot.penStyle = Colour(0xFF000000u);
    Plot.penWidth = 3;
    const QImage picture = Draw(TPlotType::ptLine);
    ASSERT_EQ(picture.size(), QSize(400, 300));
    // Area 340 x 240; |30| + |10| = 40, so the base line lies at 20 + 30/40 * 240 = 200 and the
    // value 10 halfway down, at 140. Steps of (340 - 20 - 20) / 3 = 100 from x = 60.
    for (int x : {45, 200, 380})
        EXPECT_TRUE(IsDark(picture, x, 200)) << "X axis at " << x;
    EXPECT_FALSE(IsDark(picture, 392, 200)) << "the X axis ends 5 pixels past the area";
    // The Y axis runs a few pixels past the area at each end: 16 and 264 are dark, while 8 and 272
    // are not.
    for (int y : {16, 140, 264})
        EXPECT_TRUE(IsDark(picture, 40, y)) << "Y axis at " << y;
    EXPECT_FALSE(IsDark(picture, 40, 8));
    EXPECT_FALSE(IsDark(picture, 40, 272));
    // Segments (110, 140) - (210, 80) and (210, 80) - (310, 20).
    EXPECT_TRUE(IsDark(picture, 160, 110));
    EXPECT_TRUE(IsDark(picture, 260, 50));
    // The first segment lies at y = 110 where x = 160, so 30 pixels lower the picture is light.
    EXPECT_FALSE(IsDark(picture, 160, 140));
    EXPECT_FALSE(IsDark(picture, 80, 140)) << "nothing before the first point";
    EXPECT_FALSE(IsDark(picture, 340, 20)) << "nothing after the last point";
    EXPECT_EQ(picture.pixel(200, 240), kWhite) << "the part below the base line stays empty";
}

TEST_F(PlotChart, BarsStandOnTheBaseLineUpOrDownByTheirSign)
{
    SetRows({"-5", "5"});
    // All four margins zero, so bar positions follow from the picture's size and the start margin
    // alone.
    Plot.marginLeft = Plot.marginTop = Plot.marginRight = Plot.marginBottom = 0;
    Plot.penStyle = Colour(0xFFFF0000u);
    const QImage picture = Draw(TPlotType::ptBar);
    // Base line at 150; two bars of 360 / 2.2 = 163.6 pixels with a gap of a fifth of that, from
    // x = 20: (20, 150) - (183.6, 300) downwards and (216.4, 0) - (380, 150) upwards.
    EXPECT_EQ(picture.pixel(100, 225), kFill);
    EXPECT_EQ(picture.pixel(300, 75), kFill);
    EXPECT_EQ(picture.pixel(100, 75), kWhite);
    EXPECT_EQ(picture.pixel(300, 225), kWhite);
    EXPECT_EQ(picture.pixel(200, 75), kWhite) << "the gap";
    EXPECT_EQ(picture.pixel(200, 225), kWhite) << "the gap";
    EXPECT_EQ(picture.pixel(10, 100), kWhite) << "the start margin";
    EXPECT_EQ(picture.pixel(20, 225), 0xFFFF0000u) << "outlined with the chart pen";
    EXPECT_EQ(picture.pixel(300, 0), 0xFFFF0000u);
    EXPECT_EQ(picture.pixel(100, 150), 0xFF000000u) << "the X axis is drawn last";
}

TEST_F(PlotChart, ColoursComeFromTheStylesAndOtherwiseFromTheDefaults)
{
    // With marginLeft at 0 the Y axis sits on column 0 of the picture.
    SetRows({"1", "3"});
    Plot.marginLeft = 0;
    // No styles set: a white background and a black Y axis.
    const QImage plain = Draw(TPlotType::ptBar);
    EXPECT_EQ(plain.pixel(5, 5), kWhite);
    EXPECT_EQ(plain.pixel(0, 150), 0xFF000000u) << "Y axis";

    // With styles set, the back, brush and Y axis colours follow them, and a 5-pixel axis reaches
    // column 1.
    Plot.backStyle = Colour(0xFF102030u);
    Plot.brushStyle = Colour(0xFF00FF00u);
    Plot.axesYStyle = Colour(0xFF0000FFu);
    Plot.axesYWidth = 5;
    const QImage styled = Draw(TPlotType::ptBar);
    EXPECT_EQ(styled.pixel(5, 5), 0xFF102030u);
    EXPECT_EQ(styled.pixel(1, 150), 0xFF0000FFu) << "Y axis 5 pixels wide";
    // marginLeft is 0 here, so this samples (300, 150), above the base line within the second bar.
    EXPECT_EQ(styled.pixel(-Plot.marginLeft + 300, 150), 0xFF00FF00u);
}

TEST_F(PlotChart, OnlyTheBackgroundWhenEveryValueIsZero)
{
    // With every value zero both kinds draw only the back style over the whole picture, with no
    // axes or lines.
    SetRows({"0", "0", "0"});
    Plot.backStyle = Colour(0xFF336699u);
    for (TPlotType type : {TPlotType::ptLine, TPlotType::ptBar}) {
        const QImage picture = Draw(type);
        bool uniform = true;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                uniform = uniform && picture.pixel(x, y) == 0xFF336699u;
        EXPECT_TRUE(uniform);
    }
}

TEST_F(PlotChart, NothingIsDrawnWithoutRowsOrAKnownKind)
{
    SetRows({"1"});
    // ptNone makes the chart empty; its picture still has the asked size but stays fully
    // transparent.
    Plot.plotType = TPlotType::ptNone;
    EXPECT_TRUE(TPlotChart(Plot).Empty());
    const QImage none = Draw(TPlotType::ptNone);
    ASSERT_EQ(none.size(), QSize(400, 300));
    EXPECT_EQ(none.pixel(40, 100), 0u) << "transparent";

    // No rows also makes the chart empty, whatever the kind.
    SetRows({});
    Plot.plotType = TPlotType::ptBar;
    EXPECT_TRUE(TPlotChart(Plot).Empty());
    EXPECT_EQ(Draw(TPlotType::ptBar).pixel(40, 100), 0u);
    // A width of 0 or of 40000 gives a null image instead of a picture.
    EXPECT_TRUE(TPlotChart(Plot).Picture(0, 10).isNull());
    EXPECT_TRUE(TPlotChart(Plot).Picture(40000, 10).isNull());
}

TEST_F(PlotChart, AYCellThatIsNoNumberRaises)
{
    // Building the chart converts the Y column, so "two" throws EConvertError before anything is
    // drawn.
    SetRows({"1", "two"});
    EXPECT_THROW(TPlotChart{Plot}, EConvertError);
}

TEST_F(PlotChart, LabelsReadUpwardsCentredInTheirBarsAndSizedByThem)
{
    SetRows({"10", "20", "30"});
    Plot.showName = true;
    Plot.marginLeft = Plot.marginTop = Plot.marginRight = Plot.marginBottom = 0;
    // No gap between bars: with the 20-pixel start and finish margins, three bars share 360
    // pixels, 120 each.
    Plot.intervalPercent = 0;
    Plot.plotType = TPlotType::ptBar;
    // The recording device keeps each text drawn with its start, end, top and bottom points, so
    // positions can be checked without reading pixels.
    TRecordingPaintDevice device(400, 300);
    {
        QPainter g(&device);
        TPlotChart(Plot).Render(g, 400, 300);
    }
    // Bars of 120 pixels from x = 20; base line at 30/40 * 300 = 225.
    ASSERT_EQ(device.Texts().size(), 3u);
    // Bar heights for 10, 20 and 30 out of the 225 pixels above the base line; each label's centre
    // sits halfway up its bar.
    const double heights[] = {75, 150, 225};
    for (int i = 0; i < 3; ++i) {
        const TRecordedText& text = device.Texts()[size_t(i)];
        EXPECT_EQ(text.Text, QString(QChar(u'a' + i)));
        const QPointF run = text.End - text.Start;
        EXPECT_NEAR(run.x(), 0, 0.01) << "turned by -90 degrees";
        EXPECT_LT(run.y(), 0) << "reading upwards";
        const QPointF centre = Centre(text);
        EXPECT_NEAR(centre.x(), 80 + 120 * i, 2);
        EXPECT_NEAR(centre.y(), 225 - heights[i] / 2, 2);
        // Half the bar's width: letters of 60 pixels.
        EXPECT_NEAR(Length(text.Bottom - text.Top), 60, 15);
    }

    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    font->SetEmSize(12);
    Plot.FontStyle = font;
    // With Proportional off the labels take the font style's own size instead of one derived from
    // the bar width.
    Plot.Proportional = false;
    TRecordingPaintDevice fixed(400, 300);
    {
        QPainter g(&fixed);
        TPlotChart(Plot).Render(g, 400, 300);
    }
    ASSERT_EQ(fixed.Texts().size(), 3u);
    EXPECT_NEAR(Length(fixed.Texts()[0].Bottom - fixed.Texts()[0].Top), 12, 4) << "the font style's own size";
}

TEST_F(PlotChart, LineLabelsStandOnTheBaseLineInTheMiddleOfTheirSteps)
{
    // Default margins: steps of 100 from x = 60 put the label centres at 110, 210 and 310, all on
    // the base line at y = 200.
    SetRows({"10", "20", "30"});
    Plot.showName = true;
    Plot.plotType = TPlotType::ptLine;
    TRecordingPaintDevice device(400, 300);
    {
        QPainter g(&device);
        TPlotChart(Plot).Render(g, 400, 300);
    }
    ASSERT_EQ(device.Texts().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Centre(device.Texts()[size_t(i)]).x(), 110 + 100 * i, 2);
    for (const TRecordedText& text : device.Texts())
        EXPECT_NEAR(Centre(text).y(), 200, 2);
}

TEST(PlotLabel, PartsAreJoinedByBlanksAndTrailingDelimitersCut)
{
    struct TCase {
        bool Name, Value, Percent;
        QChar Delimiter;
        QString Expected;
    };
    // LabelText gets the name a, the value 10 and the percent 100/6, shown with two decimals as
    // 16.67. Value and percent each begin with a blank, so with the name off the label starts with
    // one, and after "|" two blanks come before the percent.
    const TCase cases[] = {
        {false, true, true, u';', " 10.00; 16.67%"},
        {true, true, true, u';', "a; 10.00; 16.67%"},
        {true, false, false, u';', "a"},
        {true, false, true, u'|', "a|  16.67%"},
        {false, false, false, u';', ""},
        {true, true, false, QChar(0x0259), QString::fromUtf8("a\u0259 10.00\u0259")},
        {true, false, false, QChar(0), "a"},
    };
    // Each case sets only the three switches and the delimiter on a fresh record.
    for (const TCase& c : cases) {
        TPlotProperties plot;
        plot.showName = c.Name;
        plot.showValue = c.Value;
        plot.showPercent = c.Percent;
        plot.delimiter = c.Delimiter;
        EXPECT_EQ(TPlotChart::LabelText(plot, "a", 10, 100.0 / 6), c.Expected) << c.Expected.toStdString();
    }
}

// Sizes, margins, widths and values come from scripts: none of them may crash or stall drawing.
TEST_F(PlotChart, ExtremeSettingsStillDrawQuickly)
{
    // The cases put the integer margins at the int32 limits and the float widths, interval and
    // size from the float maximum down to 1e-30, and values near the double limits; each drawing
    // must still return a picture in under two seconds.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct TCase {
        QStringList Values;
        int32_t Left, Top, Right, Bottom, Start, Finish;
        float Pen, Axis, Interval, Size;
    };
    const TCase cases[] = {
        {{"1", "-1"}, kMin, kMin, kMin, kMin, 0, 0, 1, 1, 20, 50},
        {{"1", "-1"}, kMax, kMax, kMax, kMax, kMax, kMax, 1, 1, 20, 50},
        {{"1", "-1"}, -1000000, 0, -1000000, 0, 20, 20, 1, 1, 20, 50},
        {{"1", "2", "3"}, 0, 0, 0, 0, 20, 20, kHuge, kHuge, kHuge, kHuge},
        {{"1", "2", "3"}, 0, 0, 0, 0, 20, 20, 1e-30f, 1e-30f, 0, 1e-30f},
        {{"1e308", "-1e308"}, 0, 0, 0, 0, 20, 20, 1, 1, 20, 50},
        {{"1e-300", "2e-300"}, 0, 0, 0, 0, 20, 20, 1, 1, 20, 50},
        {{"1", "2"}, 0, 1000, 0, 1000, 20, 20, 1, 1, 20, 50},
    };
    // All label parts are on, so text layout also runs with the extreme settings.
    Plot.showName = Plot.showValue = Plot.showPercent = true;
    for (const TCase& c : cases) {
        SetRows(c.Values);
        Plot.marginLeft = c.Left;
        Plot.marginTop = c.Top;
        Plot.marginRight = c.Right;
        Plot.marginBottom = c.Bottom;
        Plot.startMargin = c.Start;
        Plot.finishMargin = c.Finish;
        // A fresh opaque black style for the pen and the X axis in each case, so both are drawn
        // with the case's widths.
        Plot.penStyle = Plot.axesXStyle = Colour(0xFF000000u);
        Plot.penWidth = c.Pen;
        Plot.axesXWidth = c.Axis;
        Plot.intervalPercent = c.Interval;
        Plot.sizePercent = c.Size;
        for (TPlotType type : {TPlotType::ptLine, TPlotType::ptBar}) {
            QElapsedTimer timer;
            timer.start();
            // Each picture is 300 x 200, and the time limit applies to every single drawing.
            EXPECT_FALSE(Draw(type, 300, 200).isNull());
            EXPECT_LT(timer.elapsed(), 2000) << c.Values.join(u' ').toStdString();
        }
    }
}

// ---- the plot window ------------------------------------------------------------------------

// The save dialog answers with a name in a folder of the test's own.
class TSaveDialogs : public TFakeDialogs {
public:
    // Records each dialog's type name and mask as one string and answers Chosen; an empty Chosen
    // acts as a cancelled dialog.
    QString ExecuteSaveDialog(const QString& FileTypeName, const QString& Mask, const TFileNameCompletion&) override
    {
        Types.append(FileTypeName + u' ' + Mask);
        return Chosen;
    }
    QStringList Types;
    QString Chosen;
};

class PlotWindow : public PlotChart {
protected:
    PlotWindow()
    {
        SetRows({"1", "3"});
        // Title and size come from the record; the window tests read both back from the shown
        // window.
        Plot.plotType = TPlotType::ptBar;
        Plot.Title = "Scores";
        Plot.Width = 500;
        Plot.Height = 350;
    }

    // The window shown, its layout done.
    std::unique_ptr<TFormPlot> Shown()
    {
        auto form = std::make_unique<TFormPlot>(Plot);
        form->show();
        // Waits until the window is exposed so the layout is done and the paint box has its final
        // geometry before the tests read it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    TSaveDialogs Dialogs;
    QTemporaryDir Folder;
};

TEST_F(PlotWindow, TheWindowTakesItsCaptionSizeAndLayoutFromTheRecord)
{
    const auto form = Shown();
    EXPECT_EQ(form->windowTitle(), "Scores");
    EXPECT_EQ(form->size(), QSize(500, 350));
    EXPECT_EQ(form->minimumWidth(), 400);
    EXPECT_EQ(form->minimumHeight(), 20 + 40 + 36 + 6) << "room for the margins, the panel and the box's frame";
    EXPECT_EQ(form->PanelClose->geometry(), QRect(0, 0, 500, 36));
    // The buttons must be 34 x 34, without text, placed left to right in this order and showing
    // image-list entries 1 to 6, while the print button shows entry 0 at the right edge.
    int left = 0;
    int image = 1;
    for (QPushButton* button : {form->Button_BMP, form->Button_JPG, form->Button_JPEG, form->Button_PNG, form->Button_TIF,
                                form->Button_TIFF}) {
        EXPECT_EQ(button->size(), QSize(34, 34));
        EXPECT_GT(button->x(), left - 1);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(TImageList::ShownIndex(*button), image++);
        left = button->x() + 34;
    }
    EXPECT_EQ(TImageList::ShownIndex(*form->ButtonPrint), 0);
    EXPECT_EQ(form->ButtonPrint->geometry().right(), 500 - 1);
    // The paint box fills the rest inside a 3-pixel frame: 500 - 6 wide, and 350 - 36 - 6 high
    // starting at y = 36 + 3.
    EXPECT_EQ(form->plotter->geometry(), QRect(3, 39, 494, 308));
}

TEST_F(PlotWindow, SizesFromAScriptStayWithinTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Script sizes are clamped: the int32 maximum gives the screen's available size, and negative
    // or minimal values give the minimum of 400 by 102, which is 20 + 40 + 36 + 6.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()), screen},
        {QSize(-5, std::numeric_limits<int32_t>::min()), QSize(400, 102)},
    };
    for (const auto& [asked, expected] : cases) {
        Plot.Width = asked.width();
        Plot.Height = asked.height();
        EXPECT_EQ(TFormPlot(Plot).size(), expected);
    }
    // Huge top and bottom margins would need a minimum height beyond the screen, so the screen's
    // height caps it.
    Plot.marginTop = Plot.marginBottom = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(TFormPlot(Plot).minimumHeight(), screen.height());
}

TEST_F(PlotWindow, ThePaintBoxShowsTheChartAtItsOwnSize)
{
    const auto form = Shown();
    const QImage shown = form->plotter->grab().toImage();
    // The expected chart is drawn at the paint box's own size, so the sampled pixels must match
    // exactly.
    const QImage chart = form->Chart().Picture(form->plotter->width(), form->plotter->height());
    ASSERT_EQ(shown.size(), chart.size());
    for (const QPoint& at : {QPoint(5, 5), QPoint(200, 150), QPoint(400, 100), QPoint(40, 200)})
        EXPECT_EQ(shown.pixelColor(at).rgb(), chart.pixelColor(at).rgb()) << at.x() << "," << at.y();

    // The table now has no rows, and the second window is built after that.
    SetRows({});
    const auto empty = Shown();
    EXPECT_FALSE(empty->plotter->grab().isNull()) << "a chart without rows paints nothing, and does not fail";
}

TEST_F(PlotWindow, EachButtonExportsItsFormatAtTheShownSize)
{
    const auto form = Shown();
    // For each button: the type name and mask offered, the extension added to "chart", and the
    // format Qt reads back from the file.
    const std::tuple<QPushButton*, const char*, const char*, const char*> cases[] = {
        {form->Button_BMP, "Windows Bitmap *.bmp", ".bmp", "bmp"},
        {form->Button_JPG, "Joint Photographic Experts Group *.jpg", ".jpg", "jpeg"},
        {form->Button_JPEG, "Joint Photographic Experts Group *.jpeg", ".jpeg", "jpeg"},
        {form->Button_PNG, "Portable Network Graphics *.png", ".png", "png"},
        {form->Button_TIF, "Tagged Image File Format *.tif", ".tif", "tiff"},
        {form->Button_TIFF, "Tagged Image File Format *.tiff", ".tiff", "tiff"},
    };
    const QImage chart = form->Chart().Picture(form->plotter->width(), form->plotter->height());
    for (const auto& [button, type, extension, format] : cases) {
        Dialogs.Types.clear();
        Dialogs.Chosen = Folder.filePath("chart");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Dialogs.Types, QStringList{type});
        const QString written = Folder.filePath(QStringLiteral("chart") + extension);
        QImageReader reader(written);
        EXPECT_EQ(reader.format(), format) << extension;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), chart.size()) << extension;
        // JPEG is lossy, so pixels are compared only for the other formats.
        if (QByteArray(format) != "jpeg") {
            EXPECT_EQ(image.pixelColor(300, 100).rgb(), chart.pixelColor(300, 100).rgb()) << extension;
        }
    }
    EXPECT_TRUE(Dialogs.Asked.empty()) << "no failure shown";
}

TEST_F(PlotWindow, ExportKeepsAChosenExtensionAndReportsWhatItCannotWrite)
{
    const auto form = Shown();
    // A chosen name that already has an extension keeps it as given, upper case included, and no
    // ".png" is added.
    Dialogs.Chosen = Folder.filePath("chart.PNG");
    QTest::mouseClick(form->Button_PNG, Qt::LeftButton);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"chart.PNG"});

    // An empty answer writes nothing and shows no error.
    Dialogs.Chosen.clear(); // cancelled
    QTest::mouseClick(form->Button_BMP, Qt::LeftButton);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"chart.PNG"});
    EXPECT_TRUE(Dialogs.Asked.empty());

    // A folder that does not exist makes the write fail: one error message names the full path
    // with the extension added, in native separators, and the window stays open.
    Dialogs.Chosen = Folder.filePath("missing/chart");
    QTest::mouseClick(form->Button_TIFF, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Asked.size(), 1u);
    EXPECT_EQ(Dialogs.Asked[0].DlgType, mtError);
    EXPECT_TRUE(Dialogs.Asked[0].Msg.contains(QDir::toNativeSeparators(Folder.filePath("missing/chart.tiff"))))
        << Dialogs.Asked[0].Msg.toStdString();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PlotWindow, PrintingFillsALandscapeSheetPerCopy)
{
    const auto form = Shown();
    TPictureDevice device;
    // Two copies must give two identical landscape sheets, titled from the record.
    device.Copies = 2;
    form->Print(device);
    EXPECT_FALSE(device.Portrait);
    EXPECT_EQ(device.Title, "Scores");
    ASSERT_EQ(device.Sheets.size(), 2u);
    EXPECT_EQ(device.Sheets[0], device.Sheets[1]);
    const QSize sheet = device.SheetSize();
    // Each sheet must hold the chart drawn at the sheet's size; the point three quarters across
    // and a quarter down lies in a bar, so it shows the fill.
    const QImage chart = form->Chart().Picture(sheet.width(), sheet.height());
    for (const QPoint& at : {QPoint(5, 5), QPoint(sheet.width() * 3 / 4, sheet.height() / 4)})
        EXPECT_EQ(device.Sheets[0].pixelColor(at).rgb(), chart.pixelColor(at).rgb());
    EXPECT_EQ(device.Sheets[0].pixel(sheet.width() * 3 / 4, sheet.height() / 4), kFill);

    TPictureDevice cancelled;
    // A refused print dialog prints no sheets.
    cancelled.Confirm = false;
    form->Print(cancelled);
    EXPECT_TRUE(cancelled.Sheets.empty());
}

TEST_F(PlotWindow, ScriptsOpenItModallyThroughTheShellsWindows)
{
    bool shown = false;
    // The callback closes the modal window so that ExecutePlot returns and the test can go on.
    WhenShown<TFormPlot>([&](TFormPlot& Form) {
        shown = true;
        EXPECT_EQ(Form.windowTitle(), "Scores");
        Form.close();
    });
    TShellModalWindows().ExecutePlot(Plot);
    EXPECT_TRUE(shown);
}

} // namespace
