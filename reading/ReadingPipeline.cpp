#include "reading/ReadingPipeline.h"

#include <algorithm>

TReadingPipeline::TReadingPipeline(const TProject& Project, QStringList Files, TScanOptions Options, int Threads,
                                   std::function<void()> OnReady)
    : fProject(Project), fFiles(std::move(Files)), fOptions(std::move(Options)),
      // Two files per worker keep every worker busy while the consumer stores, and no more
      // decoded images than that are alive at once.
      fAhead(2 * std::max(Threads, 1)), fOnReady(std::move(OnReady)), fOutcomes(size_t(fFiles.size()))
{
    const int workers = std::min(std::max(Threads, 1), int(fFiles.size()));
    fWorkers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        fWorkers.emplace_back([this] { Work(); });
}

TReadingPipeline::~TReadingPipeline()
{
    {
        std::lock_guard lock(fMutex);
        fEnding = true;
    }
    fRoom.notify_all();
    for (std::thread& worker : fWorkers)
        worker.join();
}

std::optional<int> TReadingPipeline::NextToRead(std::unique_lock<std::mutex>& Lock)
{
    fRoom.wait(Lock, [this] { return fEnding || fNextToRead >= fFiles.size() || fNextToRead < fNextToTake + fAhead; });
    if (fEnding || fNextToRead >= fFiles.size())
        return std::nullopt;
    return fNextToRead++;
}

void TReadingPipeline::Work()
{
    std::unique_lock lock(fMutex);
    while (const std::optional<int> index = NextToRead(lock)) {
        lock.unlock();
        TOutcome outcome;
        try {
            outcome.Reading = ReadScanFile(fProject, fFiles[*index], fOptions);
        } catch (...) {
            outcome.Failure = std::current_exception();
        }
        lock.lock();
        fOutcomes[size_t(*index)] = std::move(outcome);
        if (fOnReady) {
            lock.unlock();
            fOnReady();
            lock.lock();
        }
    }
}

std::optional<TSheetReading> TReadingPipeline::TakeNext()
{
    std::optional<TOutcome> outcome;
    {
        std::lock_guard lock(fMutex);
        if (fNextToTake >= fFiles.size() || !fOutcomes[size_t(fNextToTake)])
            return std::nullopt;
        outcome = std::move(fOutcomes[size_t(fNextToTake)]);
        fOutcomes[size_t(fNextToTake)].reset();
        ++fNextToTake;
    }
    fRoom.notify_all();
    if (outcome->Failure)
        std::rethrow_exception(outcome->Failure);
    return std::move(outcome->Reading);
}
