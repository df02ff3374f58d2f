// coroutine.resume and coroutine.wrap as Lua 5.3 has them, with the resumed coroutine made the
// thread whose hook the watch clock arms while it runs (an instruction of a coroutine can take
// as long as one of the main thread).

#include "scripting/WatchedParts.h"

namespace {

// Resumes Co with Arguments values from the top of L: how many results it moved to L, or -1 with
// the error on top.
int ResumeInTurn(lua_State* L, lua_State* Co, int Arguments)
{
    if (!lua_checkstack(Co, Arguments)) {
        lua_pushliteral(L, "too many arguments to resume");
        return -1;
    }
    if (lua_status(Co) == LUA_OK && lua_gettop(Co) == 0) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(L, Co, Arguments);
    int status = LUA_OK;
    {
        const TQuorimaLua::TThreadTurn turn(TQuorimaLua::Of(L), Co);
        status = lua_resume(Co, L, Arguments);
    }
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_xmove(Co, L, 1);
        return -1;
    }
    const int results = lua_gettop(Co);
    if (!lua_checkstack(L, results + 1)) {
        lua_pop(Co, results);
        lua_pushliteral(L, "too many results to resume");
        return -1;
    }
    lua_xmove(Co, L, results);
    return results;
}

int Resume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int results = ResumeInTurn(L, co, lua_gettop(L) - 1);
    if (results < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(results + 1));
    return results + 1;
}

int WrappedCall(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int results = ResumeInTurn(L, co, lua_gettop(L));
    if (results >= 0)
        return results;
    if (lua_type(L, -1) == LUA_TSTRING) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int Wrap(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, WrappedCall, 1);
    return 1;
}

} // namespace

void InstallWatchedCoroutines(lua_State* L)
{
    SetFunctions(L, LUA_COLIBNAME, {{"resume", Resume}, {"wrap", Wrap}});
}
