// Reading one scanned 300-dpi A4 answer sheet (colour and grey JPEG, PNG) beside decoding the same file alone:
// into a new picture each time (as a plain decode does), and into one picture kept from one
// decode to the next (as the reader keeps its working picture). Nine repetitions each, with
// their minimum and median.

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "model/Page.h"
#include "reading/ScanningDriver.h"
#include "reading/ThreadLease.h"
#include "support/AnswerSheet.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

struct TScene {
    TQuorima Quorima;
    QTemporaryDir Dir;
    QString Jpeg;
    QString GreyJpeg;
    QString Png;

    TScene()
    {
        EnsureQtApplication();
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Quorima.Project()->AssignName("Exam");
        const TAnswerSheet sheet = TAnswerSheet::Build(*Quorima.Project());
        // One sheet identifier for every run: how much its code costs to read depends on it.
        sheet.Page->ExampleIdentifier()->Setidentifier(QStringLiteral("0A1B2C3D4E5F|00000192F3A4B5C6"));
        const QImage image = RenderSheet(*sheet.Page, 300);
        Jpeg = Dir.filePath("sheet.jpg");
        Png = Dir.filePath("sheet.png");
        GreyJpeg = Dir.filePath("grey.jpg");
        SaveImage(image, Jpeg, 75);
        SaveImage(image.convertToFormat(QImage::Format_Grayscale8), GreyJpeg, 75);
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

void DecodeIntoKeptPicture(benchmark::State& state, const QString& File)
{
    QImage picture;
    for (auto _ : state) {
        QImageReader(File).read(&picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void Scan(benchmark::State& state, const QString& File)
{
    TScene& scene = Scene();
    // As a walk reads: the pictures kept from one file to the next.
    TLeaseScope keep;
    for (auto _ : state) {
        scene.Quorima.Project()->ScanDataTables()->Clear();
        if (ScanFile(scene.Quorima, File).state != dsSuccess)
            state.SkipWithError("the sheet was not read");
    }
}

void DecodeJpeg(benchmark::State& state) { Decode(state, Scene().Jpeg); }
void DecodeJpegIntoKeptPicture(benchmark::State& state) { DecodeIntoKeptPicture(state, Scene().Jpeg); }
void ScanJpeg(benchmark::State& state) { Scan(state, Scene().Jpeg); }
void DecodeGreyJpeg(benchmark::State& state) { Decode(state, Scene().GreyJpeg); }
void DecodeGreyJpegIntoKeptPicture(benchmark::State& state) { DecodeIntoKeptPicture(state, Scene().GreyJpeg); }
void ScanGreyJpeg(benchmark::State& state) { Scan(state, Scene().GreyJpeg); }
void DecodePng(benchmark::State& state) { Decode(state, Scene().Png); }
void DecodePngIntoKeptPicture(benchmark::State& state) { DecodeIntoKeptPicture(state, Scene().Png); }
void ScanPng(benchmark::State& state) { Scan(state, Scene().Png); }

double Minimum(const std::vector<double>& Values)
{
    return *std::min_element(Values.begin(), Values.end());
}

// The registrations of one benchmark: milliseconds, nine repetitions, reported as their minimum
// and median (and mean and spread).
void Repeated(benchmark::internal::Benchmark* Bench)
{
    Bench->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum);
}

BENCHMARK(DecodeJpeg)->Apply(Repeated);
BENCHMARK(DecodeJpegIntoKeptPicture)->Apply(Repeated);
BENCHMARK(ScanJpeg)->Apply(Repeated);
BENCHMARK(DecodeGreyJpeg)->Apply(Repeated);
BENCHMARK(DecodeGreyJpegIntoKeptPicture)->Apply(Repeated);
BENCHMARK(ScanGreyJpeg)->Apply(Repeated);
BENCHMARK(DecodePng)->Apply(Repeated);
BENCHMARK(DecodePngIntoKeptPicture)->Apply(Repeated);
BENCHMARK(ScanPng)->Apply(Repeated);

} // namespace
