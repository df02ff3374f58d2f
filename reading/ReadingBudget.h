#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

// Lets whoever started a reading abandon it from another thread: the reading looks between its
// steps (and while it decodes or waits for memory) and gives up with nothing once cancelled.
class TCancellation {
public:
    void Cancel() { fCancelled.store(true); }
    bool Cancelled() const { return fCancelled.load(); }
    // A reading nobody abandons.
    static const TCancellation& Never();

private:
    std::atomic<bool> fCancelled = false;
};

// The memory that readings of scanned files may hold at once, shared by every thread that reads:
// a reading takes its share (worked out from the picture's header, before anything is decoded)
// and waits while the others hold too much. A reading larger than the whole budget runs alone.
// Pictures kept from one file to the next for speed may take half the budget besides, so that
// the program stays within one and a half budgets whatever the pictures and the cores.
class TReadingBudget {
public:
    explicit TReadingBudget(int64_t Bytes) : fBytes(Bytes) {}
    TReadingBudget(const TReadingBudget&) = delete;
    TReadingBudget& operator=(const TReadingBudget&) = delete;

    // Held while a reading runs; gives its bytes back when it goes.
    class TShare {
    public:
        TShare(TShare&& Other) noexcept : fBudget(Other.fBudget), fBytes(Other.fBytes) { Other.fBudget = nullptr; }
        TShare& operator=(TShare&&) = delete;
        ~TShare();

    private:
        friend class TReadingBudget;
        TShare(TReadingBudget& Budget, int64_t Bytes) : fBudget(&Budget), fBytes(Bytes) {}
        TReadingBudget* fBudget;
        int64_t fBytes;
    };
    // Waits until Bytes fit beside the shares held, or no share is held; nothing when Cancel is
    // set meanwhile.
    std::optional<TShare> Take(int64_t Bytes, const TCancellation& Cancel);

    // Kept pictures: true, with Bytes more counted as kept, while everything kept fits in half the
    // budget; false, counting nothing, otherwise. Release gives kept bytes back.
    bool Keep(int64_t Bytes);
    void Release(int64_t Bytes);

    int64_t Bytes() const { return fBytes; }
    // What the readings hold now, and their most at once since the last ResetMost (for tests).
    int64_t Held() const;
    int64_t MostHeld() const;
    void ResetMost();

private:
    void Give(int64_t Bytes);

    const int64_t fBytes;
    mutable std::mutex fMutex;
    std::condition_variable fFreed;
    int64_t fHeld = 0;
    int fShares = 0;
    int64_t fKept = 0;
    int64_t fMost = 0;
};

// The program's reading budget: 1 GiB, three colour pictures of 8000 x 8000 pixels read at once
// (each with its class maps), twenty-four A4 pages at 300 dpi; a picture at the program's picture
// limit reads alone.
TReadingBudget& ReadingBudget();

// Bytes of a kept value counted against the reading budget's kept half while held.
class TKeptMemory {
public:
    TKeptMemory() = default;
    ~TKeptMemory() { Hold(0); }
    TKeptMemory(const TKeptMemory&) = delete;
    TKeptMemory& operator=(const TKeptMemory&) = delete;

    // Counts Bytes instead of what was held; false, holding nothing, when they do not fit.
    bool Hold(int64_t Bytes);

private:
    int64_t fHeld = 0;
};
