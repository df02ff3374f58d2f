#include "scripting/LuaHardening.h"

#include "model/RegularFile.h"
#include "scripting/LuaText.h"
#include "scripting/PackageCall.h"
#include "scripting/ProjectPackage.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ScriptWrites.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
#include <lua.hpp>

namespace {

// Table[Name] := Function, or nil.
void SetField(lua_State* L, int Table, const char* Name, lua_CFunction Function)
{
    const int table = lua_absindex(L, Table);
    if (Function)
        lua_pushcfunction(L, Function);
    else
        lua_pushnil(L);
    lua_setfield(L, table, Name);
}

// A function behind the host's boundary (TQuorimaLua::Guarded).
template <lua_CFunction Function>
int Bounded(lua_State* L)
{
    return TQuorimaLua::Guarded(L, [L] { return Function(L); });
}

// The file name at Index as the system knows the file, in the argument's place: the letters that
// cross into Lua as control characters are letters again (a script's "Gülşən.txt" names that
// file, not one with control characters in its name, as the package's functions have it). A zero
// character, which would end the name early for the system (dofile('a\0b') would run the file a),
// is refused.
const char* SystemFileName(lua_State* L, int Index)
{
    size_t size = 0;
    const char* name = luaL_checklstring(L, Index, &size);
    const QString text = LuaBytesToText(name, size);
    if (std::strlen(name) != size) {
        const QByteArray message = TextToLuaBytes(ZeroCharacterInName(text).Message());
        luaL_error(L, "%s", message.constData());
    }
    const QByteArray systemName = QFile::encodeName(text);
    lua_pushlstring(L, systemName.constData(), size_t(systemName.size()));
    lua_replace(L, Index);
    return lua_tostring(L, Index);
}

// os.remove and os.rename (upvalue 1) with the system's names of their files, where the run's
// rule of writes lets them delete or move (scripting/ScriptWrites.h).
int WithWholeNames(lua_State* L)
{
    const int names = int(lua_tointeger(L, lua_upvalueindex(2)));
    QStringList files;
    for (int i = 1; i <= names; ++i)
        files << QFile::decodeName(SystemFileName(L, i));
    TQuorimaLua::Guarded(L, [L, &files] {
        TScriptWrites& writes = TScriptWrites::Of(TQuorimaLua::Of(L));
        if (files.size() == 1) {
            writes.Check(files[0], TScriptWrites::wDelete);
        } else {
            writes.Check(files[0], TScriptWrites::wMoveAway);
            writes.Check(files[1], TScriptWrites::wMoveOnto);
        }
        return 0;
    });
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// os.tmpname: the name of a new empty file, made as Lua's own makes one in /tmp, but in the
// program's own temporary folder (TScriptWrites::TemporaryFolder), where a script writes without
// a question and other programs keep nothing.
int TemporaryFileName(lua_State* L)
{
    const QString folder = TScriptWrites::TemporaryFolder();
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("lua_XXXXXX")));
    const int file = folder.isEmpty() ? -1 : ::mkstemp(name.data());
    if (file == -1)
        return luaL_error(L, "unable to generate a unique filename");
    ::close(file);
    const QByteArray text = TextToLuaBytes(QFile::decodeName(name));
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}

void CheckNamesOf(lua_State* L, int Library, const char* Function, int Names)
{
    const int library = lua_absindex(L, Library);
    lua_getfield(L, library, Function);
    lua_pushinteger(L, Names);
    lua_pushcclosure(L, WithWholeNames, 2);
    lua_setfield(L, library, Function);
}

// A file as loadfile and dofile read it: what Lua's own loader reads (a first line that begins
// with "#" is skipped, and so is a UTF-8 byte-order mark), in blocks, with a look at the stop
// window between two blocks; once the run has ended the file reads as ended.
class TTextFileReader {
public:
    TTextFileReader(std::FILE* File, TQuorimaLua& Host) : fFile(File), fHost(Host) {}

    // The first character after a byte-order mark and a first line of "#", or EOF; what was read
    // of a mark that is none is read again by Lua.
    int SkipPrefix()
    {
        int c = SkipMark();
        if (c != '#')
            return c;
        for (size_t skipped = 1; c != EOF && c != '\n'; ++skipped) {
            c = std::getc(fFile);
            if (skipped % fBlock.size() == 0 && fHost.LookQuietly())
                return EOF;
        }
        fBlock[fPending++] = '\n'; // the line counts
        return std::getc(fFile);
    }
    void Keep(int C) { fBlock[fPending++] = char(C); }

    static const char* Read(lua_State*, void* Reader, size_t* Size)
    {
        auto* reader = static_cast<TTextFileReader*>(Reader);
        if (reader->fPending > 0) {
            *Size = std::exchange(reader->fPending, 0);
            return reader->fBlock.data();
        }
        if (std::feof(reader->fFile) || reader->fHost.LookQuietly())
            return nullptr;
        *Size = std::fread(reader->fBlock.data(), 1, reader->fBlock.size(), reader->fFile);
        return reader->fBlock.data();
    }

private:
    int SkipMark()
    {
        static const char kMark[] = "\xEF\xBB\xBF";
        for (const char* mark = kMark; *mark; ++mark) {
            const int c = std::getc(fFile);
            if (c == EOF || c != static_cast<unsigned char>(*mark))
                return c;
            fBlock[fPending++] = char(c);
        }
        fPending = 0;
        return std::getc(fFile);
    }

    std::FILE* fFile;
    TQuorimaLua& fHost;
    std::array<char, 1 << 16> fBlock{};
    size_t fPending = 0;
};

// luaL_loadfilex in mode "t" (text only) over TTextFileReader, with its results and messages.
int LoadTextFile(lua_State* L, const char* Name)
{
    const int nameIndex = lua_gettop(L) + 1;
    lua_pushfstring(L, "@%s", Name);
    const auto failure = [&](const char* What) {
        const char* reason = std::strerror(errno);
        lua_pushfstring(L, "cannot %s %s: %s", What, lua_tostring(L, nameIndex) + 1, reason);
        lua_remove(L, nameIndex);
        return LUA_ERRFILE;
    };
    // A pipe, a device or a folder under the name is refused at once: reading one would wait for
    // a writer (standard input, /proc/self/fd/N of a pipe) where the stop cannot reach.
    const TRegularDescriptor opened = OpenRegularDescriptor(QByteArray(Name));
    if (opened.Fd < 0 && opened.SystemError == 0) {
        const QByteArray reason = TextToLuaBytes(opened.Reason);
        lua_pushfstring(L, "cannot open %s: %s", lua_tostring(L, nameIndex) + 1, reason.constData());
        lua_remove(L, nameIndex);
        return LUA_ERRFILE;
    }
    errno = opened.SystemError;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened.Fd >= 0 ? ::fdopen(opened.Fd, "r") : nullptr,
                                                         std::fclose);
    if (!file) {
        if (opened.Fd >= 0)
            ::close(opened.Fd);
        return failure("open");
    }
    TTextFileReader reader(file.get(), TQuorimaLua::Of(L));
    if (const int first = reader.SkipPrefix(); first != EOF)
        reader.Keep(first);
    const int status = lua_load(L, TTextFileReader::Read, &reader, lua_tostring(L, -1), "t");
    if (std::ferror(file.get())) {
        lua_settop(L, nameIndex);
        return failure("read");
    }
    lua_remove(L, nameIndex);
    return status;
}

// loadfile and dofile read text only: a binary chunk is not checked by Lua and can break the
// program. Without a file name they would read standard input, which a script has no access to.
int LoadFileAsText(lua_State* L)
{
    const char* name = SystemFileName(L, 1);
    const bool withEnv = !lua_isnone(L, 3);
    if (LoadTextFile(L, name) != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (withEnv) {
        lua_pushvalue(L, 3);
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

int DoFileResults(lua_State* L, int, lua_KContext)
{
    return lua_gettop(L) - 1;
}

int DoFileAsText(lua_State* L)
{
    const char* name = SystemFileName(L, 1);
    lua_settop(L, 1);
    if (LoadTextFile(L, name) != LUA_OK)
        return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, DoFileResults);
    return DoFileResults(L, 0, 0);
}

// setmetatable as Lua has it, except that the table is never marked for finalization: Lua marks
// it when the metatable holds __gc at this moment, so the field is taken out for that moment.
int SetMetatable(lua_State* L)
{
    const int type = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
        return luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    lua_pushliteral(L, "__gc");
    const bool finalizer = type == LUA_TTABLE && lua_rawget(L, 2) != LUA_TNIL; // the value at 3
    if (finalizer) {
        lua_pushliteral(L, "__gc");
        lua_pushnil(L);
        lua_rawset(L, 2);
    }
    lua_pushvalue(L, 2);
    lua_setmetatable(L, 1);
    if (finalizer) {
        lua_pushliteral(L, "__gc");
        lua_pushvalue(L, 3);
        lua_rawset(L, 2);
    }
    lua_settop(L, 1);
    return 1;
}

// The handler that xpcall installs in place of the script's (upvalue 1). An error that ends the
// run may be raised from inside the count hook, where Lua calls the handler with the hooks off:
// after the end the script's handler is not called and the error goes on as it is.
int WatchedHandler(lua_State* L)
{
    if (TQuorimaLua::Of(L).RunEnded() || lua_type(L, lua_upvalueindex(1)) != LUA_TFUNCTION) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int FinishXpcall(lua_State* L, int Status, lua_KContext Extra)
{
    if (Status != LUA_OK && Status != LUA_YIELD) {
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - int(Extra);
}

// xpcall (f, msgh, ...) as Lua has it, yields included, with the script's handler behind
// WatchedHandler.
int Xpcall(lua_State* L)
{
    const int count = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, WatchedHandler, 1);
    lua_replace(L, 2);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2);
    const int status = lua_pcallk(L, count - 2, LUA_MULTRET, 2, 2, FinishXpcall);
    return FinishXpcall(L, status, 2);
}

// debug.getregistry: a table of the script's own, the same for every call of the run.
int StandInRegistry(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

void SetTextField(lua_State* L, const char* Name, const char* Value)
{
    lua_pushstring(L, Value);
    lua_setfield(L, -2, Name);
}

void SetIntegerField(lua_State* L, const char* Name, lua_Integer Value)
{
    lua_pushinteger(L, Value);
    lua_setfield(L, -2, Name);
}

void SetFlagField(lua_State* L, const char* Name, bool Value)
{
    lua_pushboolean(L, Value);
    lua_setfield(L, -2, Name);
}

// The value that lua_getinfo pushed below the result table, into the table as Name.
void MoveBelowIntoTable(lua_State* L, const char* Name)
{
    lua_rotate(L, -2, 1);
    lua_setfield(L, -2, Name);
}

// debug.getinfo ([thread,] f [, what]) as Lua has it, over the stack of the calling thread only.
// Lua's own takes the option '>' from the script too, and then takes whatever lies on top of the
// thread's stack for the function, lowering its top; and it reads and pushes onto the stack of
// any thread the script names.
int GetInfo(lua_State* L)
{
    int arg = 0;
    if (lua_type(L, 1) == LUA_TTHREAD) {
        luaL_argcheck(L, lua_tothread(L, 1) == L, 1, "the stack of another thread is out of reach");
        arg = 1;
    }
    const char* options = luaL_optstring(L, arg + 2, "flnStu");
    luaL_argcheck(L, std::strchr(options, '>') == nullptr, arg + 2, "invalid option");
    lua_Debug ar;
    if (lua_isfunction(L, arg + 1)) {
        options = lua_pushfstring(L, ">%s", options);
        lua_pushvalue(L, arg + 1);
    } else {
        const lua_Integer level = luaL_checkinteger(L, arg + 1);
        if (level < 0 || level > INT_MAX || !lua_getstack(L, int(level), &ar)) {
            lua_pushnil(L);
            return 1;
        }
    }
    if (!lua_getinfo(L, options, &ar))
        return luaL_argerror(L, arg + 2, "invalid option");
    lua_newtable(L);
    if (std::strchr(options, 'S')) {
        SetTextField(L, "source", ar.source);
        SetTextField(L, "short_src", ar.short_src);
        SetIntegerField(L, "linedefined", ar.linedefined);
        SetIntegerField(L, "lastlinedefined", ar.lastlinedefined);
        SetTextField(L, "what", ar.what);
    }
    if (std::strchr(options, 'l'))
        SetIntegerField(L, "currentline", ar.currentline);
    if (std::strchr(options, 'u')) {
        SetIntegerField(L, "nups", ar.nups);
        SetIntegerField(L, "nparams", ar.nparams);
        SetFlagField(L, "isvararg", ar.isvararg);
    }
    if (std::strchr(options, 'n')) {
        SetTextField(L, "name", ar.name);
        SetTextField(L, "namewhat", ar.namewhat);
    }
    if (std::strchr(options, 't'))
        SetFlagField(L, "istailcall", ar.istailcall);
    // lua_getinfo pushed the function before the lines.
    if (std::strchr(options, 'L'))
        MoveBelowIntoTable(L, "activelines");
    if (std::strchr(options, 'f'))
        MoveBelowIntoTable(L, "func");
    return 1;
}

// The finalizers of the libraries themselves (the buffers of the string functions, files, the
// table of native libraries): no script may reach their metatables, and the finalizable objects
// that a fresh state has (the standard files, the native library table) are dropped and
// collected now, while no script can touch them.
void SecureLibraryFinalizers(lua_State* L)
{
    // A buffer larger than Lua's own makes the library create the metatable of its buffers.
    luaL_Buffer buffer;
    luaL_buffinitsize(L, &buffer, 2 * LUAL_BUFFERSIZE);
    luaL_pushresultsize(&buffer, 0);
    lua_pop(L, 1);

    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_pushliteral(L, "__gc");
            if (lua_rawget(L, -2) != LUA_TNIL) {
                lua_pushliteral(L, "__metatable");
                lua_pushboolean(L, 0);
                lua_rawset(L, -4);
            }
            lua_pop(L, 1);
            if (luaL_getmetafield(L, -1, "__gc") != LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushvalue(L, -2);
                lua_pushnil(L);
                lua_rawset(L, LUA_REGISTRYINDEX);
            }
        }
        lua_pop(L, 1);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// What debug keeps of Lua's library: tracebacks, getinfo over the caller's own stack, and the
// stand-in registry. Everything else reaches the upvalues of other functions, among them those of
// C functions, which trust them (the thread of a coroutine.wrap function, the checks of os.remove),
// the locals of other functions and the stacks of other threads.
void KeepSafeDebugFunctions(lua_State* L)
{
    lua_getglobal(L, LUA_DBLIBNAME);
    const int debug = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, debug)) {
        lua_pop(L, 1);
        if (std::strcmp(lua_tostring(L, -1), "traceback") != 0) {
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, debug);
        }
    }
    SetField(L, debug, "getinfo", GetInfo);
    lua_newtable(L);
    lua_pushcclosure(L, StandInRegistry, 1);
    lua_setfield(L, debug, "getregistry");
    lua_pop(L, 1);
}

} // namespace

void HardenLibraries(lua_State* L)
{
    SetField(L, LUA_REGISTRYINDEX, "_IO_input", nullptr);
    SetField(L, LUA_REGISTRYINDEX, "_IO_output", nullptr);

    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "loaded");
    SetField(L, -1, LUA_IOLIBNAME, nullptr);
    lua_pop(L, 1);
    SetField(L, -1, "loadlib", nullptr);
    // The file search of require, which scripts do not have: it would probe a file for every
    // part of a path of any length the script gives.
    SetField(L, -1, "searchpath", nullptr);
    // require finds the module through the first searcher (package.preload) alone; the others
    // load files and native libraries.
    lua_getfield(L, -1, "searchers");
    for (lua_Integer i = luaL_len(L, -1); i > 1; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, "preload");
    SetField(L, -1, "ProjectPackage", TProjectPackage::LoadModule);
    lua_pop(L, 2);

    lua_pushglobaltable(L);
    SetField(L, -1, LUA_IOLIBNAME, nullptr);
    SetField(L, -1, "loadfile", Bounded<LoadFileAsText>);
    SetField(L, -1, "dofile", Bounded<DoFileAsText>);
    SetField(L, -1, "setmetatable", SetMetatable);
    SetField(L, -1, "xpcall", Xpcall);
    lua_pop(L, 1);

    lua_getglobal(L, LUA_OSLIBNAME);
    SetField(L, -1, "execute", nullptr); // a shell command line of the script's choosing
    CheckNamesOf(L, -1, "remove", 1);
    CheckNamesOf(L, -1, "rename", 2);
    SetField(L, -1, "tmpname", TemporaryFileName);
    lua_pop(L, 1);

    KeepSafeDebugFunctions(L);

    SecureLibraryFinalizers(L);
}
