#include "scripting/ProcessSettings.h"

#include "scripting/QuorimaLua.h"

#include <QRandomGenerator>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <new>
#include <lua.hpp>

namespace {

// The collation that the running thread compares with: its own locale's, or the process's.
const char* RunCollationName()
{
    const locale_t current = uselocale(locale_t(nullptr));
    return current == LC_GLOBAL_LOCALE ? std::setlocale(LC_COLLATE, nullptr)
                                       : nl_langinfo_l(_NL_LOCALE_NAME(LC_COLLATE), current);
}

int SetLocale(lua_State* L)
{
    static const int kCategories[] = {LC_ALL, LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
    static const char* const kCategoryNames[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
    const char* locale = luaL_optstring(L, 1, nullptr);
    const int category = kCategories[luaL_checkoption(L, 2, "all", kCategoryNames)];
    const char* current = category == LC_COLLATE ? RunCollationName() : std::setlocale(category, nullptr);
    if (!locale || (current && std::strcmp(locale, current) == 0))
        lua_pushstring(L, current);
    else
        lua_pushnil(L);
    return 1;
}

// The random generator of one run: the C library's own kind (random_r over a state as large as
// that of random()), so that a seed gives the numbers Lua gives.
class TRunRandom {
public:
    TRunRandom() { Seed(QRandomGenerator::system()->generate()); }

    void Seed(unsigned int Value)
    {
        fData = {};
        initstate_r(Value, fState.data(), fState.size(), &fData);
    }
    int32_t Next()
    {
        int32_t value = 0;
        random_r(&fData, &value);
        return value;
    }

private:
    std::array<char, 128> fState{};
    random_data fData{};
};

TRunRandom& RandomOf(lua_State* L)
{
    return TQuorimaLua::Of(L).RunResource<TRunRandom>();
}

// math.random ([m [, n]]) as Lua 5.3 has it on this system.
int Random(lua_State* L)
{
    constexpr double kRandMax = 2147483647.0;
    double r = double(RandomOf(L).Next()) * (1.0 / (kRandMax + 1.0));
    lua_Integer low = 1, up = 0;
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, lua_Number(r));
        return 1;
    case 1:
        up = luaL_checkinteger(L, 1);
        break;
    case 2:
        low = luaL_checkinteger(L, 1);
        up = luaL_checkinteger(L, 2);
        break;
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    luaL_argcheck(L, low <= up, 1, "interval is empty");
    luaL_argcheck(L, low >= 0 || up <= LUA_MAXINTEGER + low, 1, "interval too large");
    r *= double(up - low) + 1.0;
    lua_pushinteger(L, lua_Integer(r) + low);
    return 1;
}

// math.randomseed (x): the number goes to an integer as the processor converts it (an
// unrepresentable one becomes the least integer), then to the generator's unsigned seed; the
// first number after it is dropped, as Lua drops it.
int RandomSeed(lua_State* L)
{
    const lua_Number number = luaL_checknumber(L, 1);
    const lua_Integer integer = number >= -0x1p63 && number < 0x1p63 ? lua_Integer(number) : LUA_MININTEGER;
    TRunRandom& random = RandomOf(L);
    random.Seed(static_cast<unsigned int>(integer));
    random.Next();
    return 0;
}

} // namespace

void KeepProcessSettings(lua_State* L)
{
    lua_getglobal(L, LUA_OSLIBNAME);
    lua_pushcfunction(L, SetLocale);
    lua_setfield(L, -2, "setlocale");
    lua_pop(L, 1);
    lua_getglobal(L, LUA_MATHLIBNAME);
    lua_pushcfunction(L, Random);
    lua_setfield(L, -2, "random");
    lua_pushcfunction(L, RandomSeed);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);
}

TRunCollation::TRunCollation()
{
    const locale_t copy = duplocale(uselocale(locale_t(nullptr)));
    if (copy == locale_t(nullptr))
        throw std::bad_alloc();
    fRun = newlocale(LC_COLLATE_MASK, "C", copy);
    if (fRun == locale_t(nullptr)) {
        freelocale(copy);
        throw std::bad_alloc();
    }
    fBefore = uselocale(fRun);
}

TRunCollation::~TRunCollation()
{
    uselocale(fBefore);
    freelocale(fRun);
}
