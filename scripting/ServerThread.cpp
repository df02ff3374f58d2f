#include "scripting/ServerThread.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

// The work left to end that has not ended yet.
struct TLeftWork {
    std::mutex Mutex;
    std::condition_variable Ended;
    int InHand = 0;
};

TLeftWork& LeftWork()
{
    static TLeftWork left;
    return left;
}

} // namespace

void LeaveToEnd(std::function<void()> Work)
{
    TBackgroundExecutor& executor = BackgroundExecutor();
    TLeftWork& left = LeftWork();
    // Exit handlers run in the reverse order of their registration: registered once work is left,
    // after the executor, this record and Qt's SQL globals (which the connect that came first
    // built), the wait comes before any of them goes.
    static const bool waitsAtExit = (std::atexit(EndLeftWork), true);
    (void)waitsAtExit;
    {
        const std::lock_guard lock(left.Mutex);
        ++left.InHand;
    }
    const auto ended = [&left] {
        const std::lock_guard lock(left.Mutex);
        --left.InHand;
        left.Ended.notify_all();
    };
    try {
        executor.Start([ended, Work = std::move(Work)]() mutable {
            Work();
            // What the work holds (a released thread, a connection's session) goes before the
            // work counts as ended.
            Work = nullptr;
            ended();
        });
    } catch (...) {
        ended();
        throw;
    }
}

void EndLeftWork()
{
    TLeftWork& left = LeftWork();
    std::unique_lock lock(left.Mutex);
    left.Ended.wait(lock, [&left] { return left.InHand == 0; });
}

void QuitAfterLeftWork(int Result)
{
    constexpr std::chrono::milliseconds kLongestWait{500};
    TLeftWork& left = LeftWork();
    std::unique_lock lock(left.Mutex);
    if (left.Ended.wait_for(lock, kLongestWait, [&left] { return left.InHand == 0; }))
        return;
    std::fflush(nullptr);
    std::_Exit(Result);
}

TServerThread::TServerThread() : fTask([this] { Serve(); }) {}

TServerThread::~TServerThread()
{
    {
        const std::lock_guard lock(fMutex);
        fEnding = true;
    }
    fPosted.notify_all();
}

void TServerThread::Release(std::unique_ptr<TServerThread> Thread)
{
    // The thread is destroyed, and waited for, on a thread of the executor. Should none start, the
    // work goes with the exception, and the caller waits after all.
    try {
        LeaveToEnd([Held = std::shared_ptr<TServerThread>(std::move(Thread))]() mutable { Held.reset(); });
    } catch (const std::system_error&) {
    }
}

void TServerThread::Post(std::function<void()> Task)
{
    {
        const std::lock_guard lock(fMutex);
        fTasks.push_back(std::move(Task));
    }
    fPosted.notify_one();
}

void TServerThread::Serve()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(fMutex);
            fPosted.wait(lock, [this] { return fEnding || !fTasks.empty(); });
            if (fTasks.empty())
                return;
            task = std::move(fTasks.front());
            fTasks.pop_front();
        }
        task();
    }
}
