// Reading one scanned 300-dpi A4 answer sheet (JPEG and PNG) beside decoding the same file alone.

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "reading/ScanningDriver.h"
#include "support/AnswerSheet.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct TScene {
    TQuorima Quorima;
    QTemporaryDir Dir;
    QString Jpeg;
    QString Png;

    TScene()
    {
        EnsureQtApplication();
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Quorima.Project()->AssignName("Exam");
        const TAnswerSheet sheet = TAnswerSheet::Build(*Quorima.Project());
        const QImage image = RenderSheet(*sheet.Page, 300);
        Jpeg = Dir.filePath("sheet.jpg");
        Png = Dir.filePath("sheet.png");
        SaveImage(image, Jpeg, 75);
        SaveImage(image, Png);
    }
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

void Decode(benchmark::State& state, const QString& File)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QImageReader(File).read());
}

void Scan(benchmark::State& state, const QString& File)
{
    TScene& scene = Scene();
    for (auto _ : state) {
        scene.Quorima.Project()->ScanDataTables()->Clear();
        if (ScanFile(scene.Quorima, File, prCW0, false, false, false).state != dsSuccess)
            state.SkipWithError("the sheet was not read");
    }
}

void DecodeJpeg(benchmark::State& state) { Decode(state, Scene().Jpeg); }
void ScanJpeg(benchmark::State& state) { Scan(state, Scene().Jpeg); }
void DecodePng(benchmark::State& state) { Decode(state, Scene().Png); }
void ScanPng(benchmark::State& state) { Scan(state, Scene().Png); }

BENCHMARK(DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanPng)->Unit(benchmark::kMillisecond);

} // namespace
