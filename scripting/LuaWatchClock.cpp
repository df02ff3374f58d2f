#include "scripting/LuaWatchClock.h"

#include <lua.hpp>

TLuaWatchClock::TLuaWatchClock(lua_State* Main, void (*Hook)(lua_State*, lua_Debug*), std::chrono::milliseconds Interval)
    : fInterval(Interval), fHook(Hook), fDue(0), fRunning(Main)
{
    Looked();
    fThread = std::thread([this] { Watch(); });
}

TLuaWatchClock::~TLuaWatchClock()
{
    {
        const std::lock_guard lock(fMutex);
        fQuit = true;
    }
    fWake.notify_one();
    fThread.join();
}

lua_State* TLuaWatchClock::Enter(lua_State* Thread)
{
    // Under the lock: the clock never arms a coroutine that has gone back to its resumer, which
    // may be collected from then on.
    const std::lock_guard lock(fMutex);
    lua_State* before = fRunning;
    fRunning = Thread;
    return before;
}

void TLuaWatchClock::Disarm()
{
    const std::lock_guard lock(fMutex);
    fArmed = false;
}

void TLuaWatchClock::Watch()
{
    std::unique_lock lock(fMutex);
    while (!fQuit) {
        const TClock::time_point due{TClock::duration(fDue.load(std::memory_order_relaxed))};
        if (TClock::now() < due) {
            fWake.wait_until(lock, due);
            continue;
        }
        if (fArmed)
            lua_sethook(fRunning, fHook, LUA_MASKCOUNT, 1);
        fWake.wait_for(lock, kRearm);
    }
}
