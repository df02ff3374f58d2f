#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "model/BackgroundExecutor.h"

// What waiting for a server owes the user: the window messages run, and a stop can be asked for.
// Implemented by the script host.
class TServerWait {
public:
    virtual ~TServerWait() = default;
    // Lets the window messages run; true once the user asked to stop.
    virtual bool StopRequested() = 0;
    // The work cannot be interrupted: the user is told that the program waits for the server.
    virtual void WaitingForServer() = 0;
};

// The user stopped the work in hand: raised by the caller that waited for it.
struct TServerStopped {};
// A result would take more memory than the caller has left.
struct TServerOutOfMemory {};

// Work on a server that its caller leaves to end on its own, on a thread of the program's executor:
// a released thread's (a connect that the user stopped, and the close of what it opened), a stop's
// cancel on its way to the server. Such work runs in Qt's SQL connections and the drivers, which
// the program's end takes away (Qt's list of connections and the driver plugins' loader are static
// objects, and the drivers' libraries clean up with the application object): the end must first
// wait for it (EndLeftWork); a piece ends once its server answers, its timeout passes or its
// connection is found dead, so the program's own end waits half a second at most
// (QuitAfterLeftWork). Raises
// std::system_error, with Work never run, as TBackgroundExecutor::Start does.
void LeaveToEnd(std::function<void()> Work);
// Waits until no work left to end is in hand. A process that ends otherwise than by
// QuitAfterLeftWork (std::exit, an application object that is never destroyed) calls it from its
// exit handlers before any static object built before the work was left goes.
void EndLeftWork();
// The program's end, before its application object goes: waits for the work left to end, half a
// second at most, and returns once none is in hand. Work that a server still holds then (a connect or a
// cancel to a server that stopped answering, which ends only with its server's timeout) is not
// waited for: the process ends at once with Result, leaving the application object and the static
// objects, which that work still uses, to the system.
void QuitAfterLeftWork(int Result);

// The thread of one database connection or FTP client, taken from the program's executor for the
// connection's life. The drivers tie a connection to the thread that opened it, and a statement or
// a transfer that runs long must leave the window's thread free, so that the windows stay alive
// and the user can stop it. The work runs in the order it was given; none of it may touch a window
// or a cursor.
class TServerThread {
public:
    TServerThread();
    // Finishes the work in hand, then gives the thread back to the executor.
    ~TServerThread();
    // Gives the thread back without waiting for its work in hand (a connect to a server that never
    // answers, which the user stopped): that work and what was given after it run to their end on
    // their own, as work left to end (LeaveToEnd), and the thread goes once they have.
    static void Release(std::unique_ptr<TServerThread> Thread);
    TServerThread(const TServerThread&) = delete;
    TServerThread& operator=(const TServerThread&) = delete;

    // Runs Work on the thread; the future gives its result, or the exception it raised.
    template <typename F>
    auto Run(F&& Work) -> std::future<decltype(Work())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(Work())()>>(std::forward<F>(Work));
        auto result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }

    // What a stop's Cancel made of the work in hand.
    enum class TCancel {
        Asked,     // it is asked to end; asked again in half a second while it goes on
        Refused,   // nothing can end it: the user is told that the program waits for the server
        LeftToEnd, // it is left to end on its own: the caller gives the thread back (Release)
    };

    // Runs Work and waits for its end; the future, ready, gives its result or the exception it
    // raised, and the thread holds nothing of the work any more. With a Wait the caller's windows
    // stay alive meanwhile, and once the user asks to stop, Cancel() is asked to end the work in
    // hand, again every half second while it goes on (a cancel that comes before the work is
    // lost), as its TCancel says; no result when it leaves the work to end on its own.
    template <typename F, typename C>
    auto Await(F&& Work, TServerWait* Wait, C&& Cancel) -> std::optional<std::future<decltype(Work())>>
    {
        auto result = Run(std::forward<F>(Work));
        using TClock = std::chrono::steady_clock;
        bool stopped = false;
        auto nextCancel = TClock::time_point::max();
        while (Wait && result.wait_for(kWaitStep) != std::future_status::ready) {
            if (Wait->StopRequested() && !stopped) {
                stopped = true;
                nextCancel = TClock::now();
            }
            if (TClock::now() < nextCancel)
                continue;
            switch (Cancel()) {
            case TCancel::Asked:
                nextCancel = TClock::now() + kCancelAgain;
                break;
            case TCancel::Refused:
                nextCancel = TClock::time_point::max();
                Wait->WaitingForServer();
                break;
            case TCancel::LeftToEnd:
                return std::nullopt;
            }
        }
        result.wait();
        // Once the thread has let go of the work, the caller is the last to hold its result: an
        // exception that comes back is then freed on the thread that caught it, where the thread
        // checker sees the order (the count of an exception's holders is not its to see).
        Run([] {}).wait();
        return result;
    }

    // Runs Work and waits for its end as Await does, for work that may be left to end unwatched (a
    // connect, which changes nothing on the server): once the user asks to stop, it returns at
    // once with no result, and the caller gives the thread back (Release) with the work in hand.
    template <typename F>
    auto AwaitUnlessStopped(F&& Work, TServerWait* Wait) -> std::optional<std::future<decltype(Work())>>
    {
        auto result = Run(std::forward<F>(Work));
        while (Wait && result.wait_for(kWaitStep) != std::future_status::ready)
            if (Wait->StopRequested())
                return std::nullopt;
        result.wait();
        Run([] {}).wait();
        return result;
    }

private:
    // How often the caller's thread looks at the user while it waits.
    static constexpr std::chrono::milliseconds kWaitStep{10};
    static constexpr std::chrono::milliseconds kCancelAgain{500};

    void Post(std::function<void()> Task);
    void Serve();

    std::mutex fMutex;
    std::condition_variable fPosted;
    std::deque<std::function<void()>> fTasks;
    bool fEnding = false;
    // Last: it starts once every member above is there, and ends before any of them goes.
    TOwnedTask fTask;
};
