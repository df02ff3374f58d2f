#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct lua_Debug;
struct lua_State;

// The clock of a run's watch. The count hook alone sees a number of instructions, and one
// instruction can take long without taking memory (two long texts compared, a library function
// that walks a huge table), so a run could go far longer than the user waits between two looks at
// the stop window. A thread of the run's own arms the hook of the Lua thread that runs to come
// after the instruction in hand whenever a look is due and none came: whatever the script does,
// the looks come an interval apart. Lua lets a hook be set from outside the thread that runs (its
// own interpreter sets one from a signal handler); the clock sets only the hook of a thread that
// is running (the state's main thread, or a coroutine while it is resumed) and never once the
// run has ended.
class TLuaWatchClock {
public:
    using TClock = std::chrono::steady_clock;
    // Starts the clock's thread (std::system_error when the system has none to give) for a run
    // whose main thread is Main; the armed hook is Hook after every instruction.
    TLuaWatchClock(lua_State* Main, void (*Hook)(lua_State*, lua_Debug*), std::chrono::milliseconds Interval);
    ~TLuaWatchClock();
    TLuaWatchClock(const TLuaWatchClock&) = delete;
    TLuaWatchClock& operator=(const TLuaWatchClock&) = delete;

    // Whether a look is due, and that one was made: the next is due an interval from now.
    bool LookDue() const { return TClock::now().time_since_epoch().count() >= fDue.load(std::memory_order_relaxed); }
    void Looked() { fDue.store((TClock::now() + fInterval).time_since_epoch().count(), std::memory_order_relaxed); }
    // Thread runs from now on (a coroutine resumed, or its resumer again): the one that ran before.
    lua_State* Enter(lua_State* Thread);
    // The run has ended and its hooks are the end's: the clock arms none any more.
    void Disarm();

private:
    // How soon the clock arms again while the look it asked for has not come: the hook's count
    // may have been lowered under the instruction in hand, which keeps the count it read.
    static constexpr std::chrono::milliseconds kRearm{5};

    void Watch();

    const std::chrono::milliseconds fInterval;
    void (*const fHook)(lua_State*, lua_Debug*);
    std::atomic<TClock::rep> fDue;
    std::mutex fMutex;
    std::condition_variable fWake;
    lua_State* fRunning;  // under fMutex, as the two below
    bool fArmed = true;
    bool fQuit = false;
    std::thread fThread;
};
