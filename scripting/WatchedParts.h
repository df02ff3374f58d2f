#pragma once

// What the watched library functions (WatchedLibrary.h) share: how they look at the stop window
// and how they stand behind the host's boundary.

#include "scripting/PatternMatcher.h"
#include "scripting/QuorimaLua.h"

#include <functional>
#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <utility>

// Elements a function handles between two looks at the stop window, and bytes of a text.
constexpr lua_Integer kElementsPerLook = 1024;
constexpr size_t kBytesPerLook = size_t(1) << 20;

inline std::function<void()> LookOf(lua_State* L)
{
    TQuorimaLua& host = TQuorimaLua::Of(L);
    return [&host] { host.Look(); };
}

// A library function behind the host's boundary; a malformed pattern is the script's error.
template <int (*Function)(lua_State*)>
int Watched(lua_State* L)
{
    return TQuorimaLua::Guarded(L, [L] {
        std::string error;
        try {
            return Function(L);
        } catch (const TPatternMatcher::TError& failure) {
            error = failure.What;
        }
        return luaL_error(L, "%s", error.c_str());
    });
}

// A position counted from the end when negative, as Lua's string functions take it.
inline lua_Integer RelativePosition(lua_Integer Position, size_t Length)
{
    if (Position >= 0)
        return Position;
    if (0u - size_t(Position) > Length)
        return 0;
    return lua_Integer(Length) + Position + 1;
}

inline std::string_view CheckedText(lua_State* L, int Index)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, Index, &size);
    return {text, size};
}

// Library[Name] := Function for each pair, in the global library of that name, if there is one.
inline void SetFunctions(lua_State* L, const char* Library,
                         std::initializer_list<std::pair<const char*, lua_CFunction>> Functions)
{
    if (lua_getglobal(L, Library) != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    for (const auto& [name, function] : Functions) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

// The parts of the watched library.
void InstallWatchedTexts(lua_State* L);
void InstallWatchedPacking(lua_State* L);
void InstallWatchedCoroutines(lua_State* L);
