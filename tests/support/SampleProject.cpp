#include "support/SampleProject.h"

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"

void FillSampleProject(TQuorima& Quorima)
{
    TProject* project = Quorima.Project();
    project->AssignName("Exam");
    project->Setexamname(QString::fromUtf8("Riyaziyyat imtahanı"));
    project->SetExamDateTime(45413.5);
    project->SetReady(true);
    project->SetFeelingOfScan(65.5f);
    project->SetScanRadiusPercent(70);
    project->SetExistsDesignKey(true);
    project->SetDesignKey("KEY");
    project->SetExistsTotalResultTable(true);
    project->SetTotalResultTableName("Results");
    project->SetResultPageOrientation(poLandscape);
    project->SetTranslateChars({QString::fromUtf8("ə=e"), QString::fromUtf8("ı=i")});

    auto* layer = project->LayersContainer()->NewChild<TLayer>(nullptr);
    layer->SetPrintable(false);
    project->LayersContainer()->NewChild<TLayer>(nullptr)->SetVisible(false);
    project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr)->SetColor(0x80102030u);
    auto* font = project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    font->SetFamilyName(QString::fromUtf8("Шрифт"));
    font->SetStyle(fsBold | fsUnderline);
    auto* strings = project->StringStylesContainer()->NewChild<TStringStyle>(nullptr);
    strings->SetFlags(StringFlagBit(sfNoWrap));
    strings->Indent()->SetSizeValue(0, 2.5f);
    project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr)->LoadFromBytes("not a picture");

    auto* page = project->PageContainer()->NewChild<TPage>(nullptr);
    page->SetName("Math");
    page->SetPageOrientation(poLandscape);
    page->SetPageType(ptB5_JIS);
    page->SetLayer(layer);
    page->NewChild<TContainer>(page, layer, ectContainer, ctElements);
    project->PageContainer()->NewChild<TPage>(nullptr)->SetPageKind(pkOutput);
}
