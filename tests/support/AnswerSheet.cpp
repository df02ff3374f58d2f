#include "support/AnswerSheet.h"

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Visual2DCODE.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "support/SheetRendering.h"

namespace {

// The styles the form is printed with: lines and labels in the ink, labels 3 mm high and centred.
struct TFormStyles {
    TColorStyle* Ink;
    TColorStyle* Paper;
    TFontStyle* Font;
    TStringStyle* Layout;

    static TFormStyles Make(TProject& Project, uint32_t Ink)
    {
        TFormStyles styles;
        styles.Ink = Project.ColorStylesContainer()->NewChild<TColorStyle>(nullptr, Ink);
        styles.Paper = Project.ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0xFFFFFFFFu);
        styles.Font = Project.FontStylesContainer()->NewChild<TFontStyle>(nullptr);
        styles.Font->SetEmSize(3);
        styles.Font->SetColor(Ink);
        styles.Layout = Project.StringStylesContainer()->NewChild<TStringStyle>(nullptr);
        styles.Layout->SetHorizontalAlignment(StringAlignmentCenter);
        styles.Layout->SetVerticalAlignment(StringAlignmentCenter);
        return styles;
    }

    template <typename E>
    void ApplyColours(E& Element) const
    {
        Element.OutLineColorStyleBridge()->SetColorStyle(Ink);
        Element.InLineColorStyleBridge()->SetColorStyle(Ink);
        Element.OutBrushColorStyleBridge()->SetColorStyle(Paper);
        Element.InBrushColorStyleBridge()->SetColorStyle(Paper);
    }
};

TVisualSet* NewSet(TPage& Page, const TFormStyles& Styles, TRectF Rect, TSetOrientation Orientation,
                   TSetDirection Direction, const QString& Labels, const QString& Filled)
{
    auto* set = Page.NewChild<TVisualSet>(&Page, Page.Layer());
    Styles.ApplyColours(*set);
    set->FontStyleBridge()->SetFontStyle(Styles.Font);
    set->StringStyleBridge()->SetStringStyle(Styles.Layout);
    set->Rect()->Assign(Rect);
    set->SetSetType(vstCircle);
    set->SetSetOrientation(Orientation);
    set->SetSetDirection(Direction);
    set->SetIntermediate(1.5f);
    set->SetStartInterval(1);
    set->CharSet().AddStringsAsChars(Labels);
    set->CharSet().SetFilledCells(Filled);
    return set;
}

} // namespace

TAnswerSheet TAnswerSheet::Build(TProject& Project, uint32_t Ink, TPageType Type)
{
    const TFormStyles styles = TFormStyles::Make(Project, Ink);
    TAnswerSheet sheet;
    sheet.Page = NewPage(Project, Type);
    sheet.Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
    TPage& page = *sheet.Page;
    sheet.Calibration = NewSet(page, styles, {-90, -120, 61, 6}, soHorizontal, sdCorrect, "ABCDEFGHIJ", "0000000000");
    sheet.Calibration->SetCalibration(true);
    // Rows of five answers; the first cell of a row is its label column's neighbour.
    const char* rows[] = {"10000", "01000", "00100", "00010", "00001", "11000", "00000", "10101"};
    for (int i = 0; i < 8; ++i)
        sheet.Sets.push_back(NewSet(page, styles, {-90, float(-100 + 8 * i), 31, 6}, soHorizontal, i % 2 ? sdInvert : sdCorrect,
                                    "ABCDE", rows[i]));
    for (int i = 0; i < 6; ++i)
        sheet.Sets.push_back(NewSet(page, styles, {float(-40 + 8 * i), -100, 6, 31}, soVertical, i % 2 ? sdInvert : sdCorrect,
                                    "ABCDE", rows[i + 1]));
    sheet.Digit = page.NewChild<TVisualDigit>(&page, page.Layer());
    styles.ApplyColours(*sheet.Digit);
    sheet.Digit->Rect()->Assign({-90, 20, 110, 16});
    sheet.Digit->SetVisualDigitType(vdtAll);
    sheet.Digit->SetIntermediate(1);
    sheet.Digit->SetStartInterval(1);
    sheet.Digit->SetFillingValue("0123456789.:- ");
    return sheet;
}

std::vector<std::pair<QString, QString>> TAnswerSheet::Expected() const
{
    std::vector<std::pair<QString, QString>> expected;
    expected.emplace_back(Calibration->Link(), Calibration->CharSet().FilledCells());
    for (const TVisualSet* set : Sets)
        expected.emplace_back(set->Link(), set->CharSet().FilledCells());
    expected.emplace_back(Digit->Link(), Digit->FillingValue());
    return expected;
}
