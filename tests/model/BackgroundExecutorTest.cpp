#include "model/BackgroundExecutor.h"
#include "support/RefusingThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <system_error>

namespace {

using namespace std::chrono_literals;

// Lets Count tasks through once all of them wait here: only tasks running at once get through.
class TMeeting {
public:
    explicit TMeeting(int Count) : fCount(Count) {}
    bool Meet()
    {
        std::unique_lock lock(fMutex);
        ++fArrived;
        fAllThere.notify_all();
        return fAllThere.wait_for(lock, 10s, [this] { return fArrived >= fCount; });
    }

private:
    const int fCount;
    int fArrived = 0;
    std::mutex fMutex;
    std::condition_variable fAllThere;
};

} // namespace

TEST(BackgroundExecutor, StartedTasksRunAtOnceAndIdleThreadsAreUsedAgain)
{
    TBackgroundExecutor executor;
    // Tasks that wait for each other all run at once, however many there are.
    constexpr int kTasks = 24;
    TMeeting meeting(kTasks);
    std::atomic<int> met = 0;
    std::vector<std::promise<std::thread::id>> done(kTasks);
    for (auto& promise : done)
        executor.Start([&, promise = &promise] {
            met += meeting.Meet();
            promise->set_value(std::this_thread::get_id());
        });
    std::set<std::thread::id> threads;
    for (auto& promise : done)
        threads.insert(promise.get_future().get());
    EXPECT_EQ(met, kTasks);
    EXPECT_EQ(threads.size(), size_t(kTasks));

    // One after another they take the threads there are.
    for (int i = 0; i < 50; ++i) {
        std::promise<void> finished;
        executor.Start([&finished] { finished.set_value(); });
        finished.get_future().get();
    }
    EXPECT_EQ(executor.Threads(), kTasks);
}

TEST(BackgroundExecutor, QueuedTasksShareAtMostTheirThreads)
{
    TBackgroundExecutor executor({}, 3);
    std::atomic<int> running = 0, most = 0, ran = 0;
    constexpr int kTasks = 40;
    std::promise<void> all;
    for (int i = 0; i < kTasks; ++i)
        executor.Queue([&] {
            most = std::max(most.load(), ++running);
            std::this_thread::sleep_for(1ms);
            --running;
            if (++ran == kTasks)
                all.set_value();
        });
    ASSERT_EQ(all.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_LE(most, 3);
    EXPECT_LE(executor.Threads(), 3);
}

TEST(BackgroundExecutor, AThreadThatCannotStartIsReportedAndTheTaskNeverRuns)
{
    TBackgroundExecutor executor(RefusingThreadsAfter(2));
    // Both threads busy until the third task was refused.
    TMeeting meeting(3);
    std::atomic<int> ran = 0;
    for (int i = 0; i < 2; ++i)
        executor.Start([&] {
            meeting.Meet();
            ++ran;
        });
    EXPECT_THROW(executor.Start([&] { ran += 100; }), std::system_error);
    meeting.Meet();
    // Queued work waits for the threads there are.
    std::promise<void> queued;
    executor.Queue([&] { queued.set_value(); });
    EXPECT_EQ(queued.get_future().wait_for(20s), std::future_status::ready);
    // And a thread that is free again takes a started task.
    for (int i = 0; i < 2000 && executor.Busy() > 1; ++i)
        std::this_thread::sleep_for(1ms);
    std::promise<void> started;
    executor.Start([&] { started.set_value(); });
    EXPECT_EQ(started.get_future().wait_for(20s), std::future_status::ready);
    for (int i = 0; i < 2000 && ran < 2; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(executor.Threads(), 2);
}
