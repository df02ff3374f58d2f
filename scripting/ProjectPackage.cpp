#include "scripting/ProjectPackage.h"

#include "scripting/PackageCall.h"
#include "scripting/PackageFamilies.h"
#include "scripting/QuorimaLua.h"

#include <lua.hpp>

namespace {

// The collector waits while a package function works on the model: a finalizer of the script
// would otherwise run script code (and package functions) in the middle of that work.
class TCollectorPause {
public:
    explicit TCollectorPause(lua_State* L) : fL(L), fWasRunning(lua_gc(L, LUA_GCISRUNNING, 0) != 0)
    {
        lua_gc(L, LUA_GCSTOP, 0);
    }
    ~TCollectorPause()
    {
        if (fWasRunning)
            lua_gc(fL, LUA_GCRESTART, 0);
    }
    TCollectorPause(const TCollectorPause&) = delete;
    TCollectorPause& operator=(const TCollectorPause&) = delete;

private:
    lua_State* fL;
    bool fWasRunning;
};

} // namespace

const TPackageFunctionList& TProjectPackage::Functions()
{
    static const TPackageFunctionList functions = [] {
        TPackageFunctionList list;
        AddTableFunctions(list);
        AddDatabaseFunctions(list);
        AddFtpFunctions(list);
        return list;
    }();
    return functions;
}

int TProjectPackage::LoadModule(lua_State* L)
{
    return TQuorimaLua::Guarded(L, [L] {
        const TPackageFunctionList& functions = Functions();
        lua_createtable(L, 0, int(functions.size()));
        for (size_t i = 0; i < functions.size(); ++i) {
            // The index, not a pointer: a script can replace the upvalue with debug.setupvalue.
            lua_pushinteger(L, lua_Integer(i));
            lua_pushcclosure(L, Dispatch, 1);
            lua_setfield(L, -2, functions[i].Name);
        }
        return 1;
    });
}

int TProjectPackage::Dispatch(lua_State* L)
{
    return TQuorimaLua::Guarded(L, [L] {
        const TPackageFunctionList& functions = Functions();
        int isInteger = 0;
        const lua_Integer index = lua_tointegerx(L, lua_upvalueindex(1), &isInteger);
        if (!isInteger || index < 0 || size_t(index) >= functions.size())
            return luaL_error(L, "not a function of the package");
        TCollectorPause pause(L);
        TPackageCall call(L, TQuorimaLua::Of(L));
        return functions[size_t(index)].Function(call);
    });
}
