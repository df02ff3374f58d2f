// The scan window reading a folder of 800 filled 300-dpi A4 JPEG sheets, in colour and in grey,
// on one core and on eight, beside the decoding floor: the same files only decoded (as Qt decodes
// them, into a new picture each) on eight threads. The folders are made when the program starts;
// every run reads all of a folder again. The load average at the start of each run is reported
// beside it: the machine may be shared.

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "shell/FormScan.h"
#include "shell/QuorimaRegistry.h"
#include "support/AnswerSheet.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kSheets = 800;
// Sheets with identifiers of their own; the files repeat them.
constexpr int kDistinctSheets = 40;

enum TColours { kColour, kGrey };

struct TFolders {
    TQuorima Quorima;
    QTemporaryDir Settings;
    QTemporaryDir Dirs[2];

    TFolders()
    {
        EnsureQtApplication();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Settings.path());
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Quorima.Project()->AssignName("Exam");
        const TAnswerSheet sheet = TAnswerSheet::Build(*Quorima.Project());
        std::vector<QImage> images;
        for (int i = 0; i < kDistinctSheets; ++i) {
            sheet.Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
            images.push_back(RenderSheet(*sheet.Page, 300));
        }
        // Encoding is independent per file, drawing above is not.
        const int threads = QThread::idealThreadCount();
        std::vector<std::thread> encoders;
        for (int t = 0; t < threads; ++t)
            encoders.emplace_back([&, t] {
                for (int file = t; file < kSheets; file += threads) {
                    const QImage& image = images[size_t(file % kDistinctSheets)];
                    const QString name = QStringLiteral("%1.jpg").arg(file, 4, 10, QChar(u'0'));
                    SaveImage(image, Dirs[kColour].filePath(name), 75);
                    SaveImage(image.convertToFormat(QImage::Format_Grayscale8), Dirs[kGrey].filePath(name), 75);
                }
            });
        for (std::thread& encoder : encoders)
            encoder.join();
    }

    QString Folder(int Colours) const { return Dirs[Colours].path(); }
};

TFolders& Folders()
{
    static TFolders folders;
    return folders;
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// The processor time of the whole program so far, every thread's, in seconds.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sheets a second, and the processor time a sheet took on all threads: on a shared machine the
// second holds better than the first, and the ratio of two runs' processor times is the ratio
// of their rates on idle cores.
void Report(benchmark::State& state, double ProcessorAtStart)
{
    state.counters["sheets/s"] = benchmark::Counter(double(kSheets) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu ms/sheet"] = (ProcessorSeconds() - ProcessorAtStart) * 1000 / (double(kSheets) * double(state.iterations()));
}

// The decoding floor: every file of the folder decoded, on as many threads as the walk reads.
void DecodeFolder(benchmark::State& state)
{
    TFolders& folders = Folders();
    const QStringList files = QDir(folders.Folder(int(state.range(0)))).entryList({"*.jpg"});
    const QDir dir(folders.Folder(int(state.range(0))));
    const double processor = ProcessorSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        state.counters["load"] = LoadAverage();
        state.ResumeTiming();
        std::atomic<int> next = 0;
        std::vector<std::thread> decoders;
        for (int t = 0; t < state.range(1); ++t)
            decoders.emplace_back([&] {
                for (int i = next++; i < files.size(); i = next++)
                    benchmark::DoNotOptimize(QImageReader(dir.filePath(files[i])).read());
            });
        for (std::thread& decoder : decoders)
            decoder.join();
    }
    Report(state, processor);
}

void ScanFolder(benchmark::State& state)
{
    TFolders& folders = Folders();
    folders.Quorima.SetScanFolderLocation(folders.Folder(int(state.range(0))));
    TQuorimaRegistry registry;
    registry.SetAutoMode(true);
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        state.counters["load"] = LoadAverage();
        folders.Quorima.Project()->ScanDataTables()->Clear();
        folders.Quorima.Project()->ScanDocumentsStates.Clear();
        TFormScan form(folders.Quorima, registry);
        form.ReadingThreads = int(state.range(1));
        form.show();
        state.ResumeTiming();
        const double start = ProcessorSeconds();
        form.ButtonStartStopResume->click();
        processor += ProcessorSeconds() - start;
        if (form.SuccessCount() != kSheets)
            state.SkipWithError("not every sheet was read");
    }
    Report(state, ProcessorSeconds() - processor);
}

double Min(const std::vector<double>& Values)
{
    return *std::min_element(Values.begin(), Values.end());
}

void Runs(benchmark::internal::Benchmark* Bench)
{
    Bench->ArgNames({"grey", "threads"})
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ComputeStatistics("min", Min)
        ->ReportAggregatesOnly();
}

// Colour and grey side by side: the floor, then the walk on eight threads and on one.
BENCHMARK(DecodeFolder)->Apply(Runs)->Args({kColour, 8})->Args({kGrey, 8});
BENCHMARK(ScanFolder)->Apply(Runs)->Args({kColour, 8})->Args({kGrey, 8})->Args({kColour, 1});

} // namespace
