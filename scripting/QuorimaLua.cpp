#include "scripting/QuorimaLua.h"

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/QuorimaDialogs.h"
#include "model/ShownText.h"
#include "model/TextTables.h"
#include "scripting/LuaHardening.h"
#include "scripting/LuaText.h"
#include "scripting/LuaWatchClock.h"
#include "scripting/ProcessSettings.h"
#include "scripting/ProjectPackage.h"
#include "scripting/WatchedLibrary.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <lua.hpp>
#include <malloc.h>

namespace {

const char* const kSandboxLine = "project = require \"ProjectPackage\"; io = nil; load = nil; require = nil;";

constexpr int kStoppedByUser = 240;
constexpr int kNotEnoughMemory = 334;
// "%s" is not a character code: four hexadecimal digits are needed.
constexpr int kNotACharacterCode = 490;

// The "Error" box of the host's globals: English in every language.
const QString kErrorText = QStringLiteral("Error");

// The three texts that ask and cin take (missing ones empty), as far as a window shows them; with
// four or more arguments, nothing but the "Error" box.
std::optional<std::array<QString, 3>> TakeThreeTexts(lua_State* L)
{
    std::optional<std::array<QString, 3>> texts;
    if (lua_gettop(L) < 4)
        texts = {ReadLuaTextBeginning(L, 1, kShownCharacters), ReadLuaTextBeginning(L, 2, kShownCharacters),
                 ReadLuaTextBeginning(L, 3, kShownCharacters)};
    else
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
    // A large state leaves the C library's heap full of freed blocks, which it would sort out at
    // some later moment of the program, for a fifth of a second after millions of them: now, while
    // the run ends, and what is free goes back to the system.
    if (fPeakMemoryUsed >= kTrimmedAfter)
        malloc_trim(0);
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

QString TQuorimaLua::PrepareDebugScript(const QString& str)
{
    return StringToLuaString(QLatin1String(kSandboxLine) + QStringLiteral(" debug.sethook(hook,\"l\");\r\n") + str);
}

QString TQuorimaLua::ExtractErrorLine(const QString& ErrorText)
{
    // Lua names a chunk loaded from text by its first line: [string "project = ..."]:7: message.
    static const QRegularExpression position(QStringLiteral("^\\[string \".*?\"\\]:(\\d+):"));
    const QRegularExpressionMatch match = position.match(ErrorText);
    bool isLine = false;
    const int line = match.hasMatch() ? match.captured(1).toInt(&isLine) : 0;
    if (!isLine)
        return ErrorText;
    return QStringLiteral("Error line %1%2").arg(QString::number(line - 1), ErrorText.mid(match.capturedEnd(1)));
}

QString TQuorimaLua::CharToHex(QChar Char)
{
    return QStringLiteral("%1").arg(Char.unicode(), 4, 16, QChar(u'0')).toUpper();
}

QChar TQuorimaLua::HexToChar(const QString& Hex)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    if (!fourDigits.match(Hex).hasMatch())
        throw RowError<EConvertError>(kNotACharacterCode, {Hex});
    return QChar(char16_t(Hex.toUShort(nullptr, 16)));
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
    if (nsize > old && (nsize - old > host->MemoryLeft() || !host->MayGrow(nsize - old)))
        return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block)
        return nullptr;
    host->fMemoryUsed = host->fMemoryUsed - old + nsize;
    host->fPeakMemoryUsed = std::max(host->fPeakMemoryUsed, host->fMemoryUsed);
    if (nsize > old && nsize - old >= kLookingAllocation)
        host->TakePages(static_cast<char*>(block), old, nsize);
    return block;
}

void TQuorimaLua::TakePages(char* Block, size_t From, size_t To) noexcept
{
    constexpr size_t kPage = 4096;
    constexpr size_t kSlice = size_t(1) << 20;
    if (!fRunning)
        return;
    volatile char* block = Block;
    for (size_t at = From; at < To;) {
        for (const size_t end = std::min(To, at + kSlice); at < end; at += kPage)
            block[at] = 0;
        LookQuietly();
    }
}

bool TQuorimaLua::LookQuietly() noexcept
{
    if (!fRunning || fEnd.Ended)
        return fEnd.Ended;
    try {
        Look();
    } catch (const std::exception&) {
        Fail(fState, std::current_exception());
    }
    return fEnd.Ended;
}

bool TQuorimaLua::MayGrow(size_t Bytes) noexcept
{
    if (!fRunning)
        return true;
    if (Bytes >= kLookingAllocation && !fStopAsked)
        LookQuietly();
    return !fStopAsked || Bytes < kLookingAllocation;
}

void TQuorimaLua::ChargeTableMemory(size_t Bytes)
{
    if (Bytes > MemoryLeft())
        throw EQuorimaError::FromMessageRow(kNotEnoughMemory);
    fTableMemory += Bytes;
}

void TQuorimaLua::ReleaseTableMemory(size_t Bytes)
{
    fTableMemory -= std::min(Bytes, fTableMemory);
}

void TQuorimaLua::THeldMemory::Charge(size_t Bytes)
{
    fHost.ChargeTableMemory(Bytes);
    fHeld += Bytes;
}

void TQuorimaLua::THeldMemory::Release(size_t Bytes)
{
    const size_t released = std::min(Bytes, fHeld);
    fHeld -= released;
    fHost.ReleaseTableMemory(released);
}

void TQuorimaLua::THeldMemory::Keep(size_t Bytes)
{
    const size_t kept = std::min(Bytes, fHeld);
    fHeld -= kept;
    fHost.ChargeTableMemory(Bytes - kept);
}

QString TQuorimaLua::THeldMemory::ReadText(lua_State* L, int Index)
{
    // Decoded, a byte from Lua takes at most one character of two bytes (LuaText.h decodes and
    // maps a long text without a second copy).
    const size_t estimate = TextMemoryOf(lua_type(L, Index) == LUA_TSTRING ? lua_rawlen(L, Index) : 0);
    Charge(estimate);
    QString text = ReadLuaText(L, Index);
    const size_t exact = TableMemoryOf(text);
    if (exact > estimate)
        Charge(exact - estimate);
    else
        Release(estimate - exact);
    return text;
}

void TQuorimaLua::THeldMemory::PushText(lua_State* L, const QString& Text)
{
    // A copy with the letters mapped, then up to three bytes of UTF-8 a character.
    const size_t conversion = 5 * size_t(Text.size());
    Charge(conversion);
    const QByteArray bytes = TextToLuaBytes(Text);
    Release(conversion - size_t(bytes.size()));
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
    Release(size_t(bytes.size()));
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
    InstallWatchedLibrary(L);
    HardenLibraries(L);
    KeepProcessSettings(L);
    lua_register(L, "print", LuaPrint);
    lua_register(L, "cout", LuaCout);
    lua_register(L, "cin", LuaCin);
    lua_register(L, "alert", LuaAlert);
    lua_register(L, "ask", LuaAsk);
    lua_getglobal(L, LUA_OSLIBNAME);
    lua_pushcfunction(L, ExitRun);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
    return 0;
}

int TQuorimaLua::DoString(const QString& Value)
{
    struct TResourcesEnd {
        TQuorimaLua* Host;
        ~TResourcesEnd()
        {
            Host->fRunning = false;
            Host->fClock.reset();
            Host->fStopWindow.reset();
            Host->FreeRunResources();
        }
    } resourcesEnd{this};
    Open();
    fEnd = {};
    fStopAsked = false;
    lua_sethook(fState, WatchHook, LUA_MASKCOUNT, kInstructionsPerWatch);
    fClock = std::make_unique<TLuaWatchClock>(fState, WatchHook, std::chrono::milliseconds(kWatchIntervalMs));
    const TRunCollation collation;
    fRunning = true;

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
    if (fClock)
        fClock->Disarm();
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
    // Every thread that meets the end keeps meeting it: a coroutine that catches it in a pcall
    // loop gets it again at its next instruction, until nothing of the script runs any more.
    lua_sethook(L, EndHook, LUA_MASKCOUNT, 1);
    lua_pushlstring(L, fEnd.Message.constData(), size_t(fEnd.Message.size()));
    lua_error(L);
}

void TQuorimaLua::EndHook(lua_State* L, lua_Debug*)
{
    Of(L).RaiseIfEnded(L);
}

bool TQuorimaLua::StopAsked()
{
    if (fClock && !fClock->LookDue()) {
        // A stop given in a window that the script had open counts as soon as the window closes.
        fStopAsked = fStopAsked || (fStopWindow && fStopWindow->StopWasRequested());
        return fStopAsked;
    }
    if (!fStopWindow)
        fStopWindow = ModalWindows().NewScriptStopWindow();
    // Asked after the stop too: the window messages still run while the run ends (while a server
    // lets go of its work, say).
    fStopAsked = (fStopWindow && fStopWindow->StopRequested()) || fStopAsked;
    // The messages may have taken a while: the next look is an interval from now.
    if (fClock)
        fClock->Looked();
    return fStopAsked;
}

void TQuorimaLua::Look()
{
    if (StopAsked())
        throw Stopped();
}

EQuorimaError TQuorimaLua::Stopped()
{
    return EQuorimaError::FromMessageRow(kStoppedByUser);
}

void TQuorimaLua::ShowWaitingForServer()
{
    if (!fStopWindow)
        fStopWindow = ModalWindows().NewScriptStopWindow();
    if (fStopWindow)
        fStopWindow->ShowWaitingForServer();
}

void TQuorimaLua::WatchHook(lua_State* L, lua_Debug*)
{
    // Back to its count when the clock armed it for the next instruction.
    if (lua_gethookcount(L) != kInstructionsPerWatch)
        lua_sethook(L, WatchHook, LUA_MASKCOUNT, kInstructionsPerWatch);
    TQuorimaLua& host = Of(L);
    Guarded(L, [&host] {
        host.Look();
        return 0;
    });
}

TQuorimaLua::TThreadTurn::TThreadTurn(TQuorimaLua& Host, lua_State* Thread) : fHost(Host)
{
    if (fHost.fClock)
        fBefore = fHost.fClock->Enter(Thread);
}

TQuorimaLua::TThreadTurn::~TThreadTurn()
{
    if (fHost.fClock)
        fHost.fClock->Enter(fBefore);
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
        TQuorimaLua& host = Of(L);
        THeldMemory held(host);
        const int count = lua_gettop(L);
        lua_getglobal(L, "tostring");
        QString line;
        for (int i = 1; i <= count; ++i) {
            host.Look();
            lua_pushvalue(L, -1);
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            if (!lua_isstring(L, -1))
                return luaL_error(L, "\"tostring\" must return a string to \"print\"");
            // Without a console the text goes nowhere and is not made.
            if (host.fConsole) {
                if (i > 1)
                    line += u'\t';
                line += held.ReadText(L, -1);
            }
            lua_pop(L, 1);
        }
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
        const QString text = lua_gettop(L) >= 2 ? kErrorText : ReadLuaTextBeginning(L, 1, kShownCharacters);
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
        const QString typed = ModalWindows().InputBox(caption, prompt, text);
        // A default longer than the box shows goes back as it came, unless the user changed it.
        if (typed == text && text.size() > kShownCharacters) {
            lua_pushvalue(L, 3);
            return 1;
        }
        THeldMemory held(Of(L));
        held.PushText(L, typed);
        return 1;
    });
}
