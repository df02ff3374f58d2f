#pragma once

#include <vector>

struct lua_State;
class TPackageCall;

// A script function of the module: it checks and reads its arguments through Call, does its
// work, pushes its results and returns how many it pushed (see PackageCall.h).
using TPackageFunction = int (*)(TPackageCall& Call);

struct TPackageFunctionEntry {
    const char* Name;
    TPackageFunction Function;
};
using TPackageFunctionList = std::vector<TPackageFunctionEntry>;

// The module "ProjectPackage" that the first line of every script loads into the global
// `project`: one C closure per script function, each under its own name. The functions come in
// families, one file each (PackageFamilies.h).
class TProjectPackage {
public:
    TProjectPackage() = delete;

    // Every function of the module, family by family.
    static const TPackageFunctionList& Functions();
    // The loader that package.preload holds for the module: a new module table.
    static int LoadModule(lua_State* L);

private:
    // The closure of every function: finds the function by its index (the closure's upvalue)
    // and runs it inside the host's boundary.
    static int Dispatch(lua_State* L);
};
