#pragma once

#include <QStringList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "reading/ScanningDriver.h"

class TProject;

// Reads a list of scanned files on worker threads and hands the readings back one by one in the
// order of the list, so that whoever stores them gets exactly what reading the files one after
// another would give. The workers keep only a few files ahead of the consumer: decoded images
// are large and the memory stays bounded however long the list. Nothing of the project is
// changed here; the project's pages must stay as they are while the pipeline lives.
class TReadingPipeline {
public:
    // Threads: how many files are read at once (at least one). OnReady is called on a worker
    // thread each time a reading is ready, so that the consumer can wake up.
    TReadingPipeline(const TProject& Project, QStringList Files, TScanOptions Options, int Threads,
                     std::function<void()> OnReady = {});
    // Ends the walk: no further file is started, and the files in hand are finished before it
    // returns, so that no worker outlives the pipeline.
    ~TReadingPipeline();
    TReadingPipeline(const TReadingPipeline&) = delete;
    TReadingPipeline& operator=(const TReadingPipeline&) = delete;

    const TScanOptions& Options() const { return fOptions; }
    // The reading of the next file of the list once it is read, nothing before. A failure that
    // escaped the reading of that file is raised here, on the consumer's thread.
    std::optional<TSheetReading> TakeNext();

private:
    struct TOutcome {
        TSheetReading Reading;
        std::exception_ptr Failure;
    };
    void Work();
    // Under the lock: the index of a file a worker may start, or nothing when it is to end.
    std::optional<int> NextToRead(std::unique_lock<std::mutex>& Lock);

    const TProject& fProject;
    const QStringList fFiles;
    const TScanOptions fOptions;
    const int fAhead;
    std::function<void()> fOnReady;

    std::mutex fMutex;
    std::condition_variable fRoom;
    std::vector<std::optional<TOutcome>> fOutcomes;
    int fNextToRead = 0;
    int fNextToTake = 0;
    bool fEnding = false;
    std::vector<std::thread> fWorkers;
};
