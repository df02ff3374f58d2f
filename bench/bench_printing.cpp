// Printing answer sheets to a PDF file on an A4 printer at its 1200 dpi, as every copy used to
// be printed (the page drawn into one page-sized bitmap that is copied to the printer) beside
// the printing of the program (the page's shapes drawn through the printer's own painter).
// Each print runs in a child process of its own, so that its peak memory is its own. Figures:
// the child's peak resident memory, the PDF's bytes per sheet and the printing time per sheet
// (the benchmark's time is the printing time of all sheets).

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Visual2DCODE.h"
#include "shell/QuorimaPrinter.h"
#include "support/AnswerSheet.h"
#include "support/QtApplication.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

enum TPrintWay { pwBitmapPerSheet = 0, pwPrinterPainter = 1 };

const char* const kChildFlag = "--print-sheets";

// The way the program printed before: every sheet one page-sized bitmap copied to the printer.
void PrintThroughBitmaps(TQuorima& Quorima, TPage& Page, QPrinter& Printer, int Sheets)
{
    QPainter painter(&Printer);
    const QSize size = Printer.pageLayout().paintRectPixels(Printer.resolution()).size();
    for (int i = 0; i < Sheets; ++i) {
        if (i > 0)
            Printer.newPage();
        Page.ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
        Quorima.Project()->DrawPage(&Page, painter, nullptr, size.width(), size.height(), true, true, false);
    }
}

// The child: prints the sheets one way into File and writes the seconds it took to stdout.
int PrintChild(TPrintWay Way, int Sheets, const QString& File)
{
    EnsureQtApplication();
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    quorima.Project()->AssignName("Exam");
    TPage& page = *TAnswerSheet::Build(*quorima.Project()).Page;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const auto start = std::chrono::steady_clock::now();
    if (Way == pwBitmapPerSheet) {
        PrintThroughBitmaps(quorima, page, printer, Sheets);
    } else {
        const std::unique_ptr<TPrintDevice> device = NewPrinterDevice(
            printer,
            [Sheets](QPrinter& Printer) {
                Printer.setCopyCount(Sheets);
                return true;
            },
            QString());
        TQuorimaPrinter::PrintPage(quorima, page, *device);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.6f\n", seconds.count());
    return 0;
}

struct TChildRun {
    double Seconds = 0;
    long PeakKiB = 0;
};

// Runs this program as the printing child and waits for it.
TChildRun RunChild(TPrintWay Way, int Sheets, const std::string& File)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string way = std::to_string(int(Way));
    const std::string sheets = std::to_string(Sheets);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), const_cast<char*>(kChildFlag), const_cast<char*>(way.c_str()),
                    const_cast<char*>(sheets.c_str()), const_cast<char*>(File.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
        throw std::runtime_error("posix_spawn");
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the printing child failed");
    return {std::stod(text), usage.ru_maxrss};
}

void PrintSheetsToPdf(benchmark::State& state)
{
    const auto way = TPrintWay(state.range(0));
    const int sheets = int(state.range(1));
    QTemporaryDir dir;
    const QString file = dir.filePath("sheets.pdf");
    for (auto _ : state) {
        const TChildRun run = RunChild(way, sheets, file.toStdString());
        state.SetIterationTime(run.Seconds);
        state.counters["peak_MB"] = double(run.PeakKiB) / 1024;
        state.counters["KB_per_sheet"] = double(QFileInfo(file).size()) / 1024 / sheets;
        state.counters["ms_per_sheet"] = run.Seconds * 1000 / sheets;
    }
}
BENCHMARK(PrintSheetsToPdf)
    ->ArgNames({"printer_painter", "sheets"})
    ->Args({pwBitmapPerSheet, 100})
    ->Args({pwPrinterPainter, 100})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return PrintChild(TPrintWay(std::atoi(argv[2])), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
