// Drawing a printed A4 sheet at 300 dpi (100 bubble sets, 5 digit boxes and both identifier
// codes) through the page rendering, beside filling the same 300-dpi bitmap white alone.

#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A4 at 300 dots per inch.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

struct TScene {
    TQuorima Quorima;
    TPage* Page;

    TScene()
    {
        EnsureQtApplication();
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        TProject& project = *Quorima.Project();
        project.AssignName("Bench");
        project.DefaultFontStyle()->SetEmSize(3);
        project.DefaultStringStyle()->SetHorizontalAlignment(StringAlignmentCenter);
        project.DefaultStringStyle()->SetVerticalAlignment(StringAlignmentCenter);
        Page = NewA4Page(project);
        project.SetGlobalExampleIdentifier("20261212-0001");
        // Four columns of 25 sets of five answers, some of them filled in.
        for (int i = 0; i < 100; ++i) {
            auto* set = Page->NewChild<TVisualSet>(Page, Page->Layer());
            set->Rect()->Assign({-95.0f + 48 * (i % 4), -125.0f + 9 * (i / 4), 44, 7});
            set->SetSetType(vstCircle);
            set->SetIntermediate(1);
            set->SetStartInterval(2);
            set->CharSet().AddStringsAsChars("ABCDE");
            set->CharSet().SetFilledCells(QString(5, u'0').replace(i % 5, 1, u'1'));
        }
        for (int i = 0; i < 5; ++i) {
            auto* digit = Page->NewChild<TVisualDigit>(Page, Page->Layer());
            digit->SetVisualDigitType(vdtAll);
            digit->Rect()->Assign({-95.0f + 38 * i, 105, 32, 16});
            digit->SetFillingValue(QString::number(1000 + 1234 * i));
        }
    }
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

void FillBitmapWhite(benchmark::State& state)
{
    for (auto _ : state) {
        QImage bitmap(kWidth, kHeight, QImage::Format_ARGB32);
        bitmap.fill(Qt::white);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(FillBitmapWhite)->Unit(benchmark::kMillisecond);

// The page printed with the given smoothing setting (5, the default, smooths edges; 3 does not).
void DrawPrintedPage(benchmark::State& state)
{
    TScene& scene = Scene();
    scene.Quorima.SetGSmoothingMode(int(state.range(0)));
    QImage canvas(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    for (auto _ : state) {
        scene.Quorima.Project()->DrawPage(scene.Page, painter, nullptr, kWidth, kHeight, true, false, false);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(DrawPrintedPage)->ArgName("smoothing")->Arg(5)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
