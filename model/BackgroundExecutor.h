#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The program's one set of background threads: inflating a project beside its reading, decoding
// long string lists, reading scanned files. A thread that has finished its task waits for the
// next one, so the program starts no more threads than ever ran at once, and they all end with
// the executor. Tasks must not raise.
class TBackgroundExecutor {
public:
    // Starts a thread running its argument; raises std::system_error when the system refuses.
    using TThreadStarter = std::function<std::thread(std::function<void()>)>;
    // Starter: the system's threads unless a test gives another. MaxQueued: how many threads run
    // queued tasks at once (the cores, unless given).
    explicit TBackgroundExecutor(TThreadStarter Starter = {}, int MaxQueued = 0);
    // Waits for the tasks in hand; queued tasks not begun are dropped.
    ~TBackgroundExecutor();
    TBackgroundExecutor(const TBackgroundExecutor&) = delete;
    TBackgroundExecutor& operator=(const TBackgroundExecutor&) = delete;

    // Runs Task at once on a thread of its own (an idle one, or a new one): for work that waits on
    // other work, a worker of a walk or a stream inflated beside its reading. When no thread is
    // idle and none can start, raises std::system_error with the system's reason and Task never runs.
    void Start(std::function<void()> Task);
    // Queues Task for a thread that is idle, or that starts for it while fewer than MaxQueued run
    // queued tasks: for short independent parts that the caller can also do itself. Task may run
    // late or, when no thread could start, not at all.
    void Queue(std::function<void()> Task);

    // The threads started so far, and those running a task now (for tests).
    int Threads() const;
    int Busy() const;

private:
    // Under the lock: starts a thread that serves tasks, First (when given) to begin with.
    void StartThread(std::function<void()> First);
    void Serve(const std::function<void()>& First);

    const TThreadStarter fStarter;
    const int fMaxQueued;
    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<std::function<void()>> fDirect;
    std::deque<std::function<void()>> fQueued;
    std::vector<std::thread> fThreads;
    int fIdle = 0;
    // Threads started for queued tasks and not yet waiting for them.
    int fStarting = 0;
    int fRunningQueued = 0;
    bool fEnding = false;
};

// The program's executor.
TBackgroundExecutor& BackgroundExecutor();

// A task started at once on the program's executor for an object that needs it to have ended
// before the object goes: kept as the object's last member, it waits for the task when it goes,
// after the object's destructor has told the task to end.
class TOwnedTask {
public:
    // Raises as TBackgroundExecutor::Start does.
    explicit TOwnedTask(std::function<void()> Task);
    ~TOwnedTask();
    TOwnedTask(const TOwnedTask&) = delete;
    TOwnedTask& operator=(const TOwnedTask&) = delete;

private:
    std::mutex fMutex;
    std::condition_variable fEnded;
    bool fDone = false;
};
