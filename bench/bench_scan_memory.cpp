// The scan window reading eight pictures of 8000 x 8000 pixels (colour JPEG, mostly paper): the
// peak memory of the walk on 1, 2, 4 and 8 threads, and how long Stop takes to answer while the
// pictures are in hand. The load average at the start of each run is reported beside it.

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "shell/FormScan.h"
#include "shell/QuorimaRegistry.h"
#include "support/PeakMemory.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// The same picture is stored this many times, so every run reads this many large files.
constexpr int kPictures = 8;

// Built once per process. It holds a project with one A4 page and a scan folder of identical JPEG
// files, and it keeps both temporary folders alive until exit.
struct TFolder {
    TQuorima Quorima;
    QTemporaryDir Settings;
    QTemporaryDir Dir;

    TFolder()
    {
        EnsureQtApplication();
        // User-scope INI settings go to a temporary folder, so the runs write nothing into the
        // user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Settings.path());
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Quorima.Project()->AssignName("Exam");
        NewA4Page(*Quorima.Project());
        QImage picture(8000, 8000, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // One blue bar on a white page; the rest stays white.
        QPainter(&picture).fillRect(1000, 1000, 3000, 200, QColor(40, 60, 200));
        SaveImage(picture, Dir.filePath("large0.jpg"), 75);
        // The picture is encoded once and then copied, so building the folder costs one encode,
        // not eight.
        for (int i = 1; i < kPictures; ++i)
            QFile::copy(Dir.filePath("large0.jpg"), Dir.filePath(QStringLiteral("large%1.jpg").arg(i)));
        Quorima.SetScanFolderLocation(Dir.path());
    }
};

TFolder& Folder()
{
    // Function-local static: the first benchmark to call this builds the folder, and the later
    // benchmark and its runs reuse it.
    static TFolder folder;
    return folder;
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The first field of /proc/loadavg is the one-minute load average; -1 stands for "unknown"
    // where the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// A window over the folder with no file read yet.
std::unique_ptr<TFormScan> Window(TFolder& Folder, TQuorimaRegistry& Registry, int Threads)
{
    // The project's tables and document states are emptied, so each window starts with nothing
    // read and every run reads all the pictures.
    Folder.Quorima.Project()->ScanDataTables()->Clear();
    Folder.Quorima.Project()->ScanDocumentsStates.Clear();
    auto form = std::make_unique<TFormScan>(Folder.Quorima, Registry);
    form->ReadingThreads = Threads;
    form->show();
    return form;
}

void PeakMemory(benchmark::State& state)
{
    TFolder& folder = Folder();
    TQuorimaRegistry registry;
    registry.SetAutoMode(true);
    for (auto _ : state) {
        state.counters["load"] = LoadAverage();
        auto form = Window(folder, registry, int(state.range(0)));
        // Resident size is taken before the peak is reset, so "peak MB" is the growth over what
        // was in use when the run began.
        const double before = ResidentMB();
        ResetPeakMemory();
        form->ButtonStartStopResume->click();
        state.counters["peak MB"] = PeakResidentMB() - before;
    }
}

void StopLatency(benchmark::State& state)
{
    TFolder& folder = Folder();
    TQuorimaRegistry registry;
    registry.SetAutoMode(true);
    for (auto _ : state) {
        state.counters["load"] = LoadAverage();
        auto form = Window(folder, registry, 8);
        QElapsedTimer sinceStop;
        // The form is the timer's context, so the Stop click cannot run once the form is gone. The
        // clock starts only after that click returns.
        QTimer::singleShot(150, form.get(), [&form, &sinceStop] {
            form->ButtonStartStopResume->click();
            sinceStop.start();
        });
        form->ButtonStartStopResume->click();
        // Time from the return of the Stop click to the return of the Start click.
        state.counters["stop ms"] = double(sinceStop.elapsed());
    }
}

// One run per thread count, reported in seconds.
BENCHMARK(PeakMemory)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
// Five repetitions on eight threads.
BENCHMARK(StopLatency)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

} // namespace
