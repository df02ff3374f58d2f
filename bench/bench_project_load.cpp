// Loading and saving projects of the sizes users reach, each beside its baseline: pages of 200 to
// 1,600 bubble sets (the time must grow linearly), pages of 10,000 to 80,000 sets that all bear one
// name, open or in a project stored among a page's children, beside the same pages of sets of
// their own names (linearly too), 50 pages of 100 sets with a 100,000-row table
// beside zlib alone on the same bytes, the time and peak memory of opening a table of 1,000,000
// rows and a ZWF file of 250,000 readings, the peak memory of opening 30 pictures of 5400 x 5400
// pixels, and the time and peak memory of refusing files of 1.25 GiB of zeros and of a project
// whose text claims 1e9 bytes.

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Style.h"
#include "model/ZlibFrame.h"
#include "support/LargeProjects.h"
#include "support/PeakMemory.h"
#include "support/QtApplication.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// Runs Work once per iteration and reports the resident set before it and its peak during it.
template <typename F>
void MeasurePeak(benchmark::State& state, F Work)
{
    double before = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakMemory();
        before = ResidentMB();
        state.ResumeTiming();
        Work();
        peak = std::max(peak, PeakResidentMB());
    }
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = peak;
}

// Five runs of a benchmark, reported by their minimum, median and mean.
benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* Bench)
{
    return Bench->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

QByteArray Saved(TQuorima& Quorima) { return Quorima.SaveToStreamZip(2, 0); }

void OpenProject(const QByteArray& File)
{
    TQuorima quorima;
    quorima.LoadFromStreamZip(File);
}

// Times opening the file alone: freeing what was read is left out.
void TimeLoading(benchmark::State& state, const QByteArray& File)
{
    for (auto _ : state) {
        auto quorima = std::make_unique<TQuorima>();
        quorima->LoadFromStreamZip(File);
        state.PauseTiming();
        quorima.reset();
        state.ResumeTiming();
    }
}

// ---- pages of N sets ------------------------------------------------------------------------

const QByteArray& SetsPageFile(int Sets)
{
    static std::map<int, QByteArray> files;
    QByteArray& file = files[Sets];
    if (file.isEmpty()) {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        AddSetsPage(*quorima.Project(), Sets);
        file = Saved(quorima);
    }
    return file;
}

void LoadSetsPage(benchmark::State& state)
{
    TimeLoading(state, SetsPageFile(int(state.range(0))));
    state.counters["zipped_KB"] = double(SetsPageFile(int(state.range(0))).size()) / 1024;
}
BENCHMARK(LoadSetsPage)->Apply([](auto* b) { Repeated(b)->Arg(200)->Arg(400)->Arg(800)->Arg(1600); });

// ---- pages of 10,000 to 80,000 sets of one name ---------------------------------------------

enum TSetNames { snOwn, snOne, snOneStored };

const QByteArray& ManySetsFile(int Sets, TSetNames Names)
{
    static std::map<std::pair<int, TSetNames>, QByteArray> files;
    QByteArray& file = files[{Sets, Names}];
    if (file.isEmpty()) {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        if (Names == snOwn)
            AddSetsPage(*quorima.Project(), Sets);
        else
            AddSetsPageOfOneName(*quorima.Project(), Sets, QStringLiteral("Q"));
        file = Names == snOneStored ? DeflateZlib(ContentWithStoredProject(*quorima.Project()))
                                    : Saved(quorima);
    }
    return file;
}

template <TSetNames Names>
void LoadManySets(benchmark::State& state)
{
    TimeLoading(state, ManySetsFile(int(state.range(0)), Names));
    state.counters["sets"] = double(state.range(0));
}
const auto ManySetsSizes = [](auto* b) { Repeated(b)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000); };
BENCHMARK(LoadManySets<snOwn>)->Name("LoadManySetsOwnNames")->Apply(ManySetsSizes);
BENCHMARK(LoadManySets<snOne>)->Name("LoadManySetsOneName")->Apply(ManySetsSizes);
BENCHMARK(LoadManySets<snOneStored>)->Name("LoadManySetsOneNameStored")->Apply(ManySetsSizes);

// ---- 50 pages of 100 sets and a 100,000-row table -------------------------------------------

struct TLargeProject {
    QByteArray Zipped;
    QByteArray Inflated;
    TLargeProject()
    {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        for (int page = 0; page < 50; ++page)
            AddSetsPage(*quorima.Project(), 100);
        AddResultsTable(*quorima.Project(), 100000);
        Zipped = Saved(quorima);
        Inflated = InflateZlib(Zipped);
    }
};

const TLargeProject& Large()
{
    static const TLargeProject large;
    return large;
}

void LargeInflate(benchmark::State& state)
{
    Large();
    for (auto _ : state)
        benchmark::DoNotOptimize(InflateZlib(Large().Zipped));
    state.counters["zipped_MB"] = double(Large().Zipped.size()) / (1 << 20);
    state.counters["inflated_MB"] = double(Large().Inflated.size()) / (1 << 20);
}
void LargeLoad(benchmark::State& state)
{
    TimeLoading(state, Large().Zipped);
}
void LargeDeflate(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DeflateZlib(Large().Inflated));
}
void LargeSave(benchmark::State& state)
{
    TQuorima quorima;
    quorima.LoadFromStreamZip(Large().Zipped);
    for (auto _ : state)
        benchmark::DoNotOptimize(Saved(quorima));
}
BENCHMARK(LargeInflate)->Apply([](auto* b) { Repeated(b); });
BENCHMARK(LargeLoad)->Apply([](auto* b) { Repeated(b); });
BENCHMARK(LargeDeflate)->Apply([](auto* b) { Repeated(b); });
BENCHMARK(LargeSave)->Apply([](auto* b) { Repeated(b); });

// ---- a table of 1,000,000 rows and a ZWF file of 250,000 readings ----------------------------

// The most memory a load takes, beside the content it read: what was freed before is given back
// to the system first, so that the load's own growth shows.
template <typename F>
void MeasureLoad(benchmark::State& state, double InflatedMB, F Load)
{
    double most = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TMemoryTaken taken;
        state.ResumeTiming();
        Load();
        state.PauseTiming();
        taken.Stop();
        most = std::max(most, taken.PeakMB());
        state.ResumeTiming();
    }
    state.counters["inflated_MB"] = InflatedMB;
    state.counters["peak_per_inflated"] = most / InflatedMB;
}

const QByteArray& MillionRowsFile()
{
    static const QByteArray file = [] {
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        AddResultsTable(*quorima.Project(), 1000000);
        return Saved(quorima);
    }();
    return file;
}

void MillionRowsLoad(benchmark::State& state)
{
    const double inflated = double(InflateZlib(MillionRowsFile()).size()) / (1 << 20);
    MeasureLoad(state, inflated, [] { OpenProject(MillionRowsFile()); });
}
BENCHMARK(MillionRowsLoad)->Apply([](auto* b) { Repeated(b)->Iterations(1); });

const QByteArray& ReadingsFile()
{
    static const QByteArray file = [] {
        TScanDataTable table;
        for (int i = 0; i < 250000; ++i)
            table.WriteValue(QStringLiteral("@Pages:Page%1:Group%2:Set%3").arg(i / 5000 + 1).arg(i / 100).arg(i),
                             QStringLiteral("01000").left(1 + i % 5));
        return table.Write_ZWF_ToStream(QStringLiteral("Exam|Page1|ABC"));
    }();
    return file;
}

void ReadingsLoad(benchmark::State& state)
{
    const double inflated = double(InflateZlib(ReadingsFile(), kMaxZwfInflatedSize).size()) / (1 << 20);
    MeasureLoad(state, inflated, [] { TScanDataTable().Read_ZWF_FromStream(ReadingsFile()); });
}
BENCHMARK(ReadingsLoad)->Apply([](auto* b) { Repeated(b)->Iterations(1); });

// ---- 30 pictures of 5400 x 5400 pixels ------------------------------------------------------

const QByteArray& PicturesFile()
{
    static const QByteArray file = [] {
        EnsureQtApplication();
        TQuorima quorima;
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        AddImageStyles(*quorima.Project(), 30, PlainPng(5400, 5400));
        return Saved(quorima);
    }();
    return file;
}

void PicturesInflate(benchmark::State& state)
{
    PicturesFile();
    MeasurePeak(state, [] { benchmark::DoNotOptimize(InflateZlib(PicturesFile())); });
    state.counters["zipped_KB"] = double(PicturesFile().size()) / 1024;
}
void PicturesOpen(benchmark::State& state)
{
    PicturesFile();
    MeasurePeak(state, [] { OpenProject(PicturesFile()); });
}
// Opening, then showing one picture through two copies of its style: one decoded picture.
void PicturesFirstUse(benchmark::State& state)
{
    PicturesFile();
    MeasurePeak(state, [] {
        TQuorima quorima;
        quorima.LoadFromStreamZip(PicturesFile());
        auto* style = static_cast<TImageStyle*>(quorima.Project()->ImageStylesContainer()->GetItem(0));
        const std::unique_ptr<TImageStyle> copy = style->Clone(&quorima);
        benchmark::DoNotOptimize(style->GetGPImage().constBits());
        benchmark::DoNotOptimize(copy->GetGPImage().constBits());
    });
}
BENCHMARK(PicturesInflate)->Apply([](auto* b) { Repeated(b)->Iterations(1); });
BENCHMARK(PicturesOpen)->Apply([](auto* b) { Repeated(b)->Iterations(1); });
BENCHMARK(PicturesFirstUse)->Apply([](auto* b) { Repeated(b)->Iterations(1); });

// ---- 1.25 GiB of zeros ----------------------------------------------------------------------

const QByteArray& ZerosFile()
{
    static const QByteArray file = DeflatedZeros(qint64(5) << 28);
    return file;
}

// A project's header and the start of its record, whose first text claims 1e9 bytes: zeros.
const QByteArray& LongTextFile()
{
    static const QByteArray file = DeflatedZeros(1000000000, ProjectStartClaimingText(1000000000u));
    return file;
}

template <typename F>
void Refuse(benchmark::State& state, const QByteArray& File, F Open)
{
    MeasurePeak(state, [&] {
        try {
            Open(File);
            state.SkipWithError("the file was accepted");
        } catch (const EQuorimaError&) {
        }
    });
    state.counters["zipped_KB"] = double(File.size()) / 1024;
}
void ZerosProject(benchmark::State& state) { Refuse(state, ZerosFile(), OpenProject); }
void LongTextProject(benchmark::State& state) { Refuse(state, LongTextFile(), OpenProject); }
void ZerosZwf(benchmark::State& state)
{
    Refuse(state, ZerosFile(), [](const QByteArray& File) { TScanDataTable().Read_ZWF_FromStream(File); });
}
BENCHMARK(ZerosProject)->Apply([](auto* b) { Repeated(b)->Iterations(1); });
BENCHMARK(LongTextProject)->Apply([](auto* b) { Repeated(b)->Iterations(1); });
BENCHMARK(ZerosZwf)->Apply([](auto* b) { Repeated(b)->Iterations(1); });

} // namespace
