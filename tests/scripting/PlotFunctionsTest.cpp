/*
 * Tests the script functions that set up and show plots. The PlotFunctions fixture adds a Scores
 * table with typed fields and four named styles. It also installs a window object that records
 * each TPlotProperties handed to ExecutePlot instead of drawing it, and Shown returns the latest
 * record. The tests check how project.plot reads and refuses its arguments, how the style setters
 * filter widths and percents, what resetPlotProperties restores, and that settings last only for
 * one run, even when another run nests inside it. A last test checks GetMaxY and GetMinY against
 * the Y field's type.
 */
#include "model/PlotProperties.h"
#include "model/Style.h"
#include "model/TextTables.h"
#include "ScriptFixture.h"

#include <cmath>

namespace {

// Keeps the record as every plot window opened by a script found it.
class TPlotWindows : public TScriptedWindows {
public:
    // Stores a copy, since the record held by Quorima is reset once the run ends.
    void ExecutePlot(const TPlotProperties& Plot) override { Plots.push_back(Plot); }
    std::vector<TPlotProperties> Plots;
};

class PlotFunctions : public TScriptFixture {
protected:
    PlotFunctions()
    {
        // Score, Ratio and Big get int, number and long types below, so plots can be drawn against
        // fields of each numeric type.
        Scores = AddTable("Scores", {"Name", "Score", "Ratio", "Big", "Note"},
                          {{"a", "10", "0.5", "1", "x"}, {"b", "20", "1.5", "2", "y"}, {"c", "30", "-2", "3", "z"}});
        Scores->GetFieldByName("Score")->SetFieldType(cftInt);
        Scores->GetFieldByName("Ratio")->SetFieldType(cftNumber);
        Scores->GetFieldByName("Big")->SetFieldType(cftLong);
        Red = AddStyle<TColorStyle>(Project->ColorStylesContainer(), "Red");
        Blue = AddStyle<TColorStyle>(Project->ColorStylesContainer(), "Blue");
        Font = AddStyle<TFontStyle>(Project->FontStylesContainer(), "Font");
        Layout = AddStyle<TStringStyle>(Project->StringStylesContainer(), "Layout");
    }

    template <typename T>
    T* AddStyle(TContainer* Container, const QString& Name)
    {
        auto* style = Container->NewChild<T>(nullptr);
        style->SetName(Name);
        return style;
    }

    // The record that the plot window of the script's last plot found.
    const TPlotProperties& Shown()
    {
        // Fails the test when no plot reached the window.
        EXPECT_FALSE(Windows.Plots.empty());
        return Windows.Plots.back();
    }

    TPlotWindows Windows;
    TTable* Scores;
    TColorStyle* Red;
    TColorStyle* Blue;
    TFontStyle* Font;
    TStringStyle* Layout;
};

// A valid bar plot of Score by Name, appended after setter statements so the settings they leave
// can be read from the shown record.
const char* const kPlot = "project.plot('@Tables:Scores', 'Title', 'bar', 800, 500, 10, 20, 30, 40, 'Name', 'Score')\n";

TEST_F(PlotFunctions, PlotHandsTheChartToTheWindowAndTheRunEndForgetsIt)
{
    // A pen width set before the run reaches the plot, because plot changes only the settings it
    // names.
    Quorima.PlotProperties.penWidth = 7; // left over from outside any run
    // The bottom margin (1 << 32) + 40 reads as 40, as Int32 keeps only the low 32 bits.
    ASSERT_TRUE(Run("project.plot('@Tables:Scores', 'Scores ə', 'line', 800, 500, 10, 20, 30, (1 << 32) + 40, 'Name', 'Ratio')"));
    const TPlotProperties& plot = Shown();
    EXPECT_EQ(plot.Table, Scores);
    EXPECT_EQ(plot.Title, u"Scores ə");
    EXPECT_EQ(plot.plotType, TPlotType::ptLine);
    EXPECT_EQ(std::vector<int>({plot.Width, plot.Height, plot.marginLeft, plot.marginTop, plot.marginRight, plot.marginBottom}),
              std::vector<int>({800, 500, 10, 20, 30, 40}));
    EXPECT_EQ(plot.fieldX, Scores->GetFieldByName("Name"));
    EXPECT_EQ(plot.fieldY, Scores->GetFieldByName("Ratio"));
    EXPECT_EQ(plot.penWidth, 7.0f) << "plot keeps the settings it does not name";

    // After the run, the record is reset: table, field and title are cleared, the pen width
    // returns to 1 and the size to 640 by 360, but the margins stay as the plot set them.
    const TPlotProperties& after = Quorima.PlotProperties;
    EXPECT_EQ(after.Table, nullptr);
    EXPECT_EQ(after.fieldY, nullptr);
    EXPECT_EQ(after.Title, QString());
    EXPECT_EQ(after.penWidth, 1.0f);
    EXPECT_EQ(after.Width, 640);
    EXPECT_EQ(after.Height, 360);
    EXPECT_EQ(after.marginBottom, 40) << "the reset leaves the margins";
}

TEST_F(PlotFunctions, TheKindIsMatchedInOneOfTwoSpellings)
{
    // Only the all-lower and all-upper spellings are matched; any other text still plots, with
    // type ptNone, and the run does not fail.
    const std::pair<const char*, TPlotType> kinds[] = {
        {"line", TPlotType::ptLine}, {"LINE", TPlotType::ptLine}, {"bar", TPlotType::ptBar}, {"BAR", TPlotType::ptBar},
        {"Line", TPlotType::ptNone}, {"Bar", TPlotType::ptNone}, {"pie", TPlotType::ptNone}, {"", TPlotType::ptNone},
    };
    for (const auto& [kind, type] : kinds) {
        ASSERT_TRUE(Run(QStringLiteral("project.plot('@Tables:Scores', '', '%1', 1, 1, 0, 0, 0, 0, 'Name', 'Big')").arg(kind)));
        EXPECT_EQ(Shown().plotType, type) << kind;
    }
}

TEST_F(PlotFunctions, PlotRefusesWhatItCannotDraw)
{
    Scores->GetFieldByName("Note")->SetFieldType(cftNumber);
    TTable* words = AddTable("Words", {"Name", "Int", "Long"}, {{"a", "1.5", "1"}, {"b", "2", "9223372036854775808"}});
    words->GetFieldByName("Int")->SetFieldType(cftInt);
    words->GetFieldByName("Long")->SetFieldType(cftLong);
    const auto plot = [](const char* Table, const char* X, const char* Y) {
        return QStringLiteral("project.plot('%1', 't', 'bar', 1, 1, 0, 0, 0, 0, '%2', '%3')").arg(Table, X, Y);
    };
    // The first script has ten arguments instead of eleven. Field names match case-sensitively,
    // and X and Y may not be the same field. The Y values are parsed by the field's type, so 'x'
    // fails as a number, '1.5' fails as an int, and 9223372036854775808 (2^63, one past the
    // largest int64) fails as a long.
    const std::pair<QString, QString> cases[] = {
        {"project.plot('@Tables:Scores', 't', 'bar', 1, 1, 0, 0, 0, 'Name', 'Score')", MessageText(79)},
        {plot("@Tables:None", "Name", "Score"), MessageText(71)},
        {plot("@ColorStyles:Red", "Name", "Score"), MessageText(34)},
        {plot("@Tables:Scores", "name", "Nothing"), R"(Field named "name" does not exist!)"},
        {plot("@Tables:Scores", "Name", "Nothing"), R"(Field named "Nothing" does not exist!)"},
        {plot("@Tables:Scores", "Name", "Name"), MessageText(80)},
        {plot("@Tables:Scores", "Name", "Note"), R"('x' is not a valid floating point value)"},
        {plot("@Tables:Words", "Name", "Int"), R"('1.5' is not a valid integer value)"},
        {plot("@Tables:Words", "Name", "Long"), R"('9223372036854775808' is not a valid integer value)"},
    };
    for (const auto& [script, message] : cases)
        EXPECT_EQ(Failure(script), message) << script.toStdString();
    // No refused plot reaches the window.
    EXPECT_TRUE(Windows.Plots.empty());
}

TEST_F(PlotFunctions, StyleSettersTakeTheirStylesAndOnlyUsableNumbers)
{
    // A width of 0 still sets the style but keeps the width 2.5, and -1 or 1/0 keep 1. nil makes
    // Proportional false, while 0/0 leaves sizePercent at 50. 'x' counts as true for showPercent,
    // ';;' gives the delimiter ';', and the margins -1 leave both at 20 while the interval becomes
    // 30.
    ASSERT_TRUE(Run("project.setPlotPenStyle('@ColorStyles:Red', 2.5)\n"
                    "project.setPlotPenStyle('@ColorStyles:Blue', 0)\n"
                    "project.setPlotAxesXStyle('@ColorStyles:Red', -1)\n"
                    "project.setPlotAxesYStyle('@ColorStyles:Blue', 1/0)\n"
                    "project.setPlotBrushStyle('@ColorStyles:Red')\n"
                    "project.setPlotBackStyle('@ColorStyles:Blue')\n"
                    "project.setPlotStringStyle('@StringStyles:Layout')\n"
                    "project.setPlotFontStyle('@FontStyles:Font', nil, 0/0)\n"
                    "project.setPlotTextStyle(false, 1, 'x', ';;')\n"
                    "project.setPlotStyle(-1, 30, -1)\n"
                    + QString::fromLatin1(kPlot)));
    const TPlotProperties& plot = Shown();
    EXPECT_EQ(plot.penStyle, Blue);
    EXPECT_EQ(plot.penWidth, 2.5f) << "a width of 0 keeps the earlier one";
    EXPECT_EQ(plot.axesXStyle, Red);
    EXPECT_EQ(plot.axesXWidth, 1.0f);
    EXPECT_EQ(plot.axesYStyle, Blue);
    EXPECT_EQ(plot.axesYWidth, 1.0f) << "an endless width is refused";
    EXPECT_EQ(plot.brushStyle, Red);
    EXPECT_EQ(plot.backStyle, Blue);
    EXPECT_EQ(plot.StringStyle, Layout);
    EXPECT_EQ(plot.FontStyle, Font);
    EXPECT_FALSE(plot.Proportional);
    EXPECT_EQ(plot.sizePercent, 50.0f) << "no number is refused";
    EXPECT_FALSE(plot.showName);
    EXPECT_TRUE(plot.showValue);
    EXPECT_TRUE(plot.showPercent);
    EXPECT_EQ(plot.delimiter, u';');
    EXPECT_EQ(plot.startMargin, 20);
    EXPECT_EQ(plot.intervalPercent, 30.0f);
    EXPECT_EQ(plot.finishMargin, 20);

    // Zero is accepted for the start margin and the interval, an empty delimiter becomes QChar(0),
    // and 1e300 lies beyond the float range, so the size stays 50.
    ASSERT_TRUE(Run("project.setPlotStyle(0, 0, 5) project.setPlotTextStyle(1, nil, false, '')\n"
                    "project.setPlotFontStyle('@FontStyles:Font', true, 1e300)\n" + QString::fromLatin1(kPlot)));
    EXPECT_EQ(Shown().startMargin, 0);
    EXPECT_EQ(Shown().intervalPercent, 0.0f);
    EXPECT_EQ(Shown().finishMargin, 5);
    EXPECT_EQ(Shown().delimiter, QChar(0));
    EXPECT_EQ(Shown().sizePercent, 50.0f) << "a percent beyond a Single is refused";
}

TEST_F(PlotFunctions, SettersRefuseWrongCountsLinksAndClasses)
{
    // Wrong counts are refused first, then a missing style, then a style of the wrong class, each
    // with its message row.
    const std::pair<const char*, QString> cases[] = {
        {"project.setPlotPenStyle('@ColorStyles:Red')", MessageText(32)},
        {"project.setPlotAxesXStyle('@ColorStyles:Red', 1, 2)", MessageText(32)},
        {"project.setPlotBrushStyle()", MessageText(31)},
        {"project.setPlotFontStyle('@FontStyles:Font', true)", MessageText(33)},
        {"project.setPlotTextStyle(true, true, true)", MessageText(53)},
        {"project.setPlotStyle(1, 2)", MessageText(33)},
        {"project.resetPlotProperties(1)", MessageText(55)},
        {"project.setPlotBackStyle('@ColorStyles:None')", MessageText(71)},
        {"project.setPlotAxesYStyle('@FontStyles:Font', 2)", MessageText(75)},
        {"project.setPlotStringStyle('@ColorStyles:Red')", MessageText(76)},
        {"project.setPlotFontStyle('@ColorStyles:Red', true, 10)", MessageText(77)},
    };
    for (const auto& [script, message] : cases)
        EXPECT_EQ(Failure(QString::fromLatin1(script)), message) << script;
}

TEST_F(PlotFunctions, ResetRestoresTheDefaultsWithinTheRun)
{
    // The reset comes after the setters in the same run, so the plot sees the default back style,
    // margin, interval, flags and delimiter.
    ASSERT_TRUE(Run("project.setPlotBackStyle('@ColorStyles:Red') project.setPlotStyle(1, 2, 3)\n"
                    "project.setPlotTextStyle(false, true, true, '|') project.resetPlotProperties()\n"
                    + QString::fromLatin1(kPlot)));
    const TPlotProperties& plot = Shown();
    EXPECT_EQ(plot.backStyle, nullptr);
    EXPECT_EQ(plot.startMargin, 20);
    EXPECT_EQ(plot.intervalPercent, 20.0f);
    EXPECT_TRUE(plot.showName);
    EXPECT_FALSE(plot.showValue);
    EXPECT_EQ(plot.delimiter, u';');
}

TEST_F(PlotFunctions, SettingsDoNotReachTheNextRun)
{
    ASSERT_TRUE(Run("project.setPlotBackStyle('@ColorStyles:Red')\n" + QString::fromLatin1(kPlot)));
    EXPECT_EQ(Shown().backStyle, Red);
    EXPECT_TRUE(Run(kPlot));
    EXPECT_EQ(Shown().backStyle, nullptr);

    // Also a run that fails leaves nothing behind.
    EXPECT_FALSE(Failure("project.setPlotBackStyle('@ColorStyles:Red') project.first()").isEmpty());
    EXPECT_EQ(Quorima.PlotProperties.backStyle, nullptr);
}

TEST_F(PlotFunctions, ARunInsideAnotherLeavesTheOuterRunsSettings)
{
    // The alert in the outer script calls this handler, which runs a second script in the middle
    // of the outer run.
    Windows.OnShowMessage = [&](const QString&) {
        EXPECT_TRUE(Run("project.setPlotPenStyle('@ColorStyles:Blue', 9)\n" + QString::fromLatin1(kPlot)));
        EXPECT_EQ(Shown().penStyle, Blue);
    };
    ASSERT_TRUE(Run("project.setPlotPenStyle('@ColorStyles:Red', 4) alert('wait')\n" + QString::fromLatin1(kPlot)));
    // Both runs plotted, and the outer plot, drawn after the inner run ended, still has the Red
    // pen and width 4 set before the alert.
    EXPECT_EQ(Windows.Plots.size(), 2);
    EXPECT_EQ(Shown().penStyle, Red);
    EXPECT_EQ(Shown().penWidth, 4.0f);
}

// With no Y field and with a field that has no cells, both extremes are 0. For int, long and
// number the cells "-7", "12" and "3" give 12 and -7, while a string field gives 0 again.
TEST(PlotProperties, ExtremesFollowTheFieldsType)
{
    TQuorima quorima;
    TField field(&quorima, nullptr);
    TPlotProperties plot;
    EXPECT_EQ(plot.GetMaxY(), 0);
    plot.fieldY = &field;
    EXPECT_EQ(plot.GetMaxY(), 0) << "no cells";
    field.Data() = QStringList{"-7", "12", "3"};
    for (TFieldType type : {cftInt, cftLong, cftNumber}) {
        field.SetFieldType(type);
        EXPECT_EQ(plot.GetMaxY(), 12);
        EXPECT_EQ(plot.GetMinY(), -7);
    }
    field.SetFieldType(cftString);
    EXPECT_EQ(plot.GetMaxY(), 0);
    EXPECT_EQ(plot.GetMinY(), 0);
}

} // namespace
