#include "scripting/QuorimaLua.h"

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"
#include "scripting/LuaText.h"
#include "scripting/ProjectPackage.h"

#include <array>
#include <cstdlib>
#include <lua.hpp>

namespace {

const char* const kSandboxLine = "project = require \"ProjectPackage\"; io = nil; load = nil; require = nil;";

constexpr int kStoppedByUser = 240;

// The "Error" box of the host's globals: English in every language.
const QString kErrorText = QStringLiteral("Error");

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

// loadfile and dofile read text only: a binary chunk is not checked by Lua and can break the
// program. Without a file name they would read standard input, which a script has no access to.
int LoadFileAsText(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const bool withEnv = !lua_isnone(L, 3);
    if (luaL_loadfilex(L, name, "t") != LUA_OK) {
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
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, "t") != LUA_OK)
        return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, DoFileResults);
    return DoFileResults(L, 0, 0);
}

// Takes what the sandbox line removes out of reach for good, and native code out of reach at all.
void Harden(lua_State* L)
{
    SetField(L, LUA_REGISTRYINDEX, "_IO_input", nullptr);
    SetField(L, LUA_REGISTRYINDEX, "_IO_output", nullptr);

    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "loaded");
    SetField(L, -1, LUA_IOLIBNAME, nullptr);
    lua_pop(L, 1);
    SetField(L, -1, "loadlib", nullptr);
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
    SetField(L, -1, "loadfile", LoadFileAsText);
    SetField(L, -1, "dofile", DoFileAsText);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_DBLIBNAME);
    SetField(L, -1, "debug", nullptr); // an interactive console on standard input
    lua_pop(L, 1);
}

// The three texts that ask and cin take (missing ones empty), with the stack emptied; with four
// or more arguments, nothing but the "Error" box.
std::optional<std::array<QString, 3>> TakeThreeTexts(lua_State* L)
{
    std::optional<std::array<QString, 3>> texts;
    if (lua_gettop(L) < 4)
        texts = {ReadLuaText(L, 1), ReadLuaText(L, 2), ReadLuaText(L, 3)};
    lua_settop(L, 0);
    if (!texts)
        ModalWindows().ShowMessage(kErrorText);
    return texts;
}

} // namespace

TQuorimaLua::TQuorimaLua(TQuorima* Quorima) : fQuorima(Quorima) {}

TQuorimaLua::~TQuorimaLua()
{
    if (!fState)
        return;
    // Finalizers of the script run while the state closes; the run is over for them.
    fEnd.Ended = true;
    fEnd.Message = "The script run has ended";
    lua_close(fState);
}

TQuorimaLua& TQuorimaLua::Of(lua_State* L)
{
    return **static_cast<TQuorimaLua**>(lua_getextraspace(L));
}

void TQuorimaLua::Clear()
{
    if (fConsole)
        fConsole->clear();
    if (fMessages)
        fMessages->clear();
}

QString TQuorimaLua::PrepareScript(const QString& str)
{
    return StringToLuaString(QLatin1String(kSandboxLine) + QStringLiteral("\r\n") + str);
}

void* TQuorimaLua::Allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* host = static_cast<TQuorimaLua*>(ud);
    // Without a block, osize tells the kind of object, not a size.
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        host->fMemoryUsed -= old;
        return nullptr;
    }
    if (nsize > old && nsize - old > kMemoryLimit - host->fMemoryUsed)
        return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (block)
        host->fMemoryUsed = host->fMemoryUsed - old + nsize;
    return block;
}

void TQuorimaLua::Open()
{
    if (fOpened)
        return;
    fOpened = true;
    fState = lua_newstate(Allocate, this);
    if (!fState)
        throw std::bad_alloc();
    // Every thread of the state finds its host here, out of the scripts' reach.
    *static_cast<TQuorimaLua**>(lua_getextraspace(fState)) = this;
    lua_pushcfunction(fState, OpenState);
    if (lua_pcall(fState, 0, 0, 0) != LUA_OK) {
        size_t size = 0;
        const char* message = lua_tolstring(fState, -1, &size);
        throw EQuorimaError::FromMessageRow(354, {LuaBytesToText(message, size)});
    }
}

int TQuorimaLua::OpenState(lua_State* L)
{
    luaL_openlibs(L);
    Harden(L);
    lua_pushglobaltable(L);
    SetField(L, -1, "print", LuaPrint);
    SetField(L, -1, "cout", LuaCout);
    SetField(L, -1, "cin", LuaCin);
    SetField(L, -1, "alert", LuaAlert);
    SetField(L, -1, "ask", LuaAsk);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_OSLIBNAME);
    SetField(L, -1, "exit", ExitRun);
    SetField(L, -1, "execute", nullptr); // a shell command line of the script's choosing
    lua_pop(L, 1);
    return 0;
}

int TQuorimaLua::DoString(const QString& Value)
{
    struct TResourcesEnd {
        TQuorimaLua* Host;
        ~TResourcesEnd()
        {
            Host->fStopWindow.reset();
            Host->FreeRunResources();
        }
    } resourcesEnd{this};
    Open();
    fEnd = {};
    fNextWatch.setRemainingTime(kWatchIntervalMs);
    lua_sethook(fState, WatchHook, LUA_MASKCOUNT, kInstructionsPerWatch);

    const QByteArray chunk = Value.toUtf8();
    int status = luaL_loadbufferx(fState, chunk.constData(), size_t(chunk.size()), chunk.constData(), "t");
    if (status == LUA_OK)
        status = lua_pcall(fState, 0, LUA_MULTRET, 0);
    if (status != LUA_OK && !fEnd.Ended && fMessages) {
        size_t size = 0;
        const char* message = lua_tolstring(fState, -1, &size);
        if (message)
            fMessages->append(LuaBytesToText(message, size));
    }
    lua_settop(fState, 0);
    if (fEnd.Failure)
        std::rethrow_exception(fEnd.Failure);
    if (fEnd.ExitSuccess)
        return *fEnd.ExitSuccess ? LUA_OK : LUA_ERRRUN;
    return status;
}

void TQuorimaLua::FreeRunResources()
{
    while (!fRunResources.empty())
        fRunResources.pop_back();
}

void TQuorimaLua::PrintResult(const QString& msg)
{
    if (!fConsole)
        return;
    if (LuaPrintMode == lpmNext && !fConsole->isEmpty())
        fConsole->last() += msg;
    else
        fConsole->append(msg);
}

void TQuorimaLua::End(lua_State* L, TRunEnd End)
{
    if (fEnd.Ended)
        return;
    fEnd = std::move(End);
    fEnd.Ended = true;
    // The hook raises the end again at the next instruction, so a pcall of the script that
    // caught it lets nothing more run.
    lua_sethook(L, EndHook, LUA_MASKCOUNT, 1);
    lua_sethook(fState, EndHook, LUA_MASKCOUNT, 1);
}

void TQuorimaLua::Fail(lua_State* L, std::exception_ptr Failure)
{
    TRunEnd end;
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& error) {
        end.Message = error.what();
    }
    end.Failure = std::move(Failure);
    End(L, std::move(end));
}

void TQuorimaLua::RaiseIfEnded(lua_State* L)
{
    if (!fEnd.Ended)
        return;
    lua_pushlstring(L, fEnd.Message.constData(), size_t(fEnd.Message.size()));
    lua_error(L);
}

void TQuorimaLua::EndHook(lua_State* L, lua_Debug*)
{
    Of(L).RaiseIfEnded(L);
}

void TQuorimaLua::WatchHook(lua_State* L, lua_Debug*)
{
    TQuorimaLua& host = Of(L);
    Guarded(L, [&host] {
        if (!host.fNextWatch.hasExpired())
            return 0;
        if (!host.fStopWindow)
            host.fStopWindow = ModalWindows().NewScriptStopWindow();
        const bool stop = host.fStopWindow && host.fStopWindow->StopRequested();
        // The messages may have taken a while: the next look is an interval from now.
        host.fNextWatch.setRemainingTime(kWatchIntervalMs);
        if (stop)
            throw EQuorimaError::FromMessageRow(kStoppedByUser);
        return 0;
    });
}

int TQuorimaLua::ExitRun(lua_State* L)
{
    const bool success = lua_isboolean(L, 1) ? bool(lua_toboolean(L, 1))
                                             : luaL_optinteger(L, 1, EXIT_SUCCESS) == EXIT_SUCCESS;
    TRunEnd end;
    end.Message = "os.exit";
    end.ExitSuccess = success;
    Of(L).End(L, std::move(end));
    Of(L).RaiseIfEnded(L);
    return 0;
}

int TQuorimaLua::LuaPrint(lua_State* L)
{
    return Guarded(L, [L] {
        const int count = lua_gettop(L);
        lua_getglobal(L, "tostring");
        QString line;
        for (int i = 1; i <= count; ++i) {
            lua_pushvalue(L, -1);
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            size_t size = 0;
            const char* text = lua_tolstring(L, -1, &size);
            if (!text)
                return luaL_error(L, "\"tostring\" must return a string to \"print\"");
            if (i > 1)
                line += u'\t';
            line += LuaBytesToText(text, size);
            lua_pop(L, 1);
        }
        TQuorimaLua& host = Of(L);
        host.PrintResult(line);
        host.LuaPrintMode = lpmNewLine;
        return 0;
    });
}

int TQuorimaLua::LuaCout(lua_State* L)
{
    // The mode goes back to new lines also when tostring fails.
    struct TModeReset {
        TQuorimaLua& Host;
        ~TModeReset() { Host.LuaPrintMode = lpmNewLine; }
    } reset{Of(L)};
    reset.Host.LuaPrintMode = lpmNext;
    return LuaPrint(L);
}

int TQuorimaLua::LuaAlert(lua_State* L)
{
    return Guarded(L, [L] {
        const QString text = lua_gettop(L) >= 2 ? kErrorText : ReadLuaText(L, 1);
        lua_settop(L, 0);
        ModalWindows().ShowMessage(text);
        return 0;
    });
}

int TQuorimaLua::LuaAsk(lua_State* L)
{
    return Guarded(L, [L] {
        const auto texts = TakeThreeTexts(L);
        if (!texts)
            return 0;
        const auto& [msg, yes, no] = *texts;
        // A button the script gives no caption keeps the program's own: a blank button could not
        // be told from the other.
        const QStringList captions{yes.isEmpty() ? CaptionText(44) : yes, no.isEmpty() ? CaptionText(45) : no};
        const int result = TQuorimaDialogs::QuorimaDialog(msg, mtConfirmation, mbYesNo, captions,
                                                          QStringLiteral("Quorima"), false);
        lua_pushboolean(L, result == TModalWindows::mrYes);
        return 1;
    });
}

int TQuorimaLua::LuaCin(lua_State* L)
{
    return Guarded(L, [L] {
        const auto texts = TakeThreeTexts(L);
        if (!texts)
            return 0;
        const auto& [caption, prompt, text] = *texts;
        PushLuaText(L, ModalWindows().InputBox(caption, prompt, text));
        return 1;
    });
}
