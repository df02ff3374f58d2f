// The scan window reading a folder of 800 filled 300-dpi A4 JPEG sheets on one core and on eight.
// The folder is made when the program starts; every run reads all of it again. The load average
// at the start of each run is reported beside it: the machine may be shared.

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

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

namespace {

constexpr int kSheets = 800;
// Sheets with identifiers of their own; the files repeat them.
constexpr int kDistinctSheets = 40;

struct TFolder {
    TQuorima Quorima;
    QTemporaryDir Settings;
    QTemporaryDir Dir;

    TFolder()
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
                for (int file = t; file < kSheets; file += threads)
                    SaveImage(images[size_t(file % kDistinctSheets)],
                              Dir.filePath(QStringLiteral("%1.jpg").arg(file, 4, 10, QChar(u'0'))), 75);
            });
        for (std::thread& encoder : encoders)
            encoder.join();
        Quorima.SetScanFolderLocation(Dir.path());
    }
};

TFolder& Folder()
{
    static TFolder folder;
    return folder;
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

void ScanFolder(benchmark::State& state)
{
    TFolder& folder = Folder();
    TQuorimaRegistry registry;
    registry.SetAutoMode(true);
    for (auto _ : state) {
        state.PauseTiming();
        state.counters["load"] = LoadAverage();
        folder.Quorima.Project()->ScanDataTables()->Clear();
        folder.Quorima.Project()->ScanDocumentsStates.Clear();
        TFormScan form(folder.Quorima, registry);
        form.ReadingThreads = int(state.range(0));
        form.show();
        state.ResumeTiming();
        form.ButtonStartStopResume->click();
        if (form.SuccessCount() != kSheets)
            state.SkipWithError("not every sheet was read");
    }
    state.counters["sheets/s"] = benchmark::Counter(double(kSheets) * double(state.iterations()), benchmark::Counter::kIsRate);
}

double Min(const std::vector<double>& Values)
{
    return *std::min_element(Values.begin(), Values.end());
}

BENCHMARK(ScanFolder)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min)
    ->ReportAggregatesOnly();

} // namespace
