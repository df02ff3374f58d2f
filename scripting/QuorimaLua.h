#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "model/Errors.h"
#include "model/ScriptStopWindow.h"
#include "scripting/LuaWatchClock.h"

struct lua_Debug;
struct lua_State;
class TQuorima;

// How the next printed text joins the console: as a new line, or appended to the last one.
enum TLuaPrintMode { lpmNewLine, lpmNext };

// The Lua host of one script run: a fresh Lua 5.3 state with the standard libraries less io,
// the globals print, cout, cin, alert and ask, and the module "ProjectPackage".
//
// Scripts come with projects, also from other people, and run on ordinary clicks. The host takes
// from them what the first line of every prepared script removes (io, load, require) for good
// (package.loaded, the registry cannot bring them back), and every way to start a process
// (os.execute; io.popen goes with io); no binary chunk and no native library is ever loaded, and
// os.exit ends the run instead of the program (LuaHardening.h). This is no sandbox: scripts still
// read any file (dofile, loadfile, the package's file, database and FTP functions), and write
// files where the user lets them (ScriptWrites.h). A run never takes more than kMemoryLimit bytes, its state's and what it stores
// in the project's tables together.
//
// A script that runs long keeps the program's windows responsive and can be stopped by the user
// (TScriptStopWindow), between two Lua instructions, so no package function is left half done.
// The window is looked at every kWatchIntervalMs by the clock (TLuaWatchClock), whatever the
// instructions are, besides every kInstructionsPerWatch instructions, after every call of a
// function of the host or the package (a window closed, a long save), and before every large
// block of memory the state takes; once the user has asked to stop, the state takes no more
// large blocks, so that a copy in hand ends too. While a run goes, its texts compare byte by byte
// (TRunCollation), so that no comparison takes long. Library functions that could work long
// inside one call look at the window themselves (WatchedLibrary.h), and so does the wait for a
// database server. No script can take the watch
// away: it cannot set hooks, its code never runs where Lua switches hooks off (finalizers, message
// handlers after the end), and every coroutine that meets the end keeps meeting it. A C++
// exception never crosses Lua's C frames: it ends the run at once (no pcall of the script can
// catch it), and DoString raises it again once the run's resources are freed.
class TQuorimaLua {
public:
    static constexpr size_t kMemoryLimit = size_t(1) << 30;
    // How often a running script lets the window messages run and looks for a stop request.
    static constexpr int kInstructionsPerWatch = 1000;
    static constexpr int kWatchIntervalMs = 40;
    // A block of memory from which on the state looks at the stop window before taking it.
    static constexpr size_t kLookingAllocation = size_t(1) << 16;

    explicit TQuorimaLua(TQuorima* Quorima);
    ~TQuorimaLua();
    TQuorimaLua(const TQuorimaLua&) = delete;
    TQuorimaLua& operator=(const TQuorimaLua&) = delete;

    // The host of a state, whichever of its threads L is.
    static TQuorimaLua& Of(lua_State* L);

    TQuorima* Quorima() const { return fQuorima; }
    lua_State* LuaState() const { return fState; }
    bool Opened() const { return fOpened; }

    // The lists that printed text and the error texts of failed runs go to (not owned; nil
    // drops them, as every run of the program does).
    QStringList* Console() const { return fConsole; }
    void SetConsole(QStringList* Value) { fConsole = Value; }
    QStringList* Messages() const { return fMessages; }
    void SetMessages(QStringList* Value) { fMessages = Value; }
    TLuaPrintMode LuaPrintMode = lpmNewLine;

    // Empties the attached lists.
    void Clear();
    // The sandbox line, a line break and the script, through the letter mapping. The added line
    // makes Lua's line numbers one higher than the script's.
    static QString PrepareScript(const QString& str);
    // The same with the line hook set in the sandbox line (` debug.sethook(hook,"l");`). Only the
    // text: the host gives scripts no debug.sethook, so a run of it ends in that line.
    static QString PrepareDebugScript(const QString& str);
    // Lua's error text of a prepared script as "Error line %d%s": the line counted in the script
    // (the sandbox line taken off) and the rest of Lua's text after it. A text that names no line
    // of the prepared chunk (an error raised without a position, one of a file the script loaded)
    // comes back as it is.
    static QString ExtractErrorLine(const QString& ErrorText);
    // A character as four upper-case hexadecimal digits ("0259" for "ə"), and back; HexToChar
    // takes exactly four digits of either case and raises EConvertError for anything else.
    static QString CharToHex(QChar Char);
    static QChar HexToChar(const QString& Hex);
    // Creates the state with its libraries, globals and module loader; once.
    void Open();
    // Runs a prepared text as one chunk: 0 on success, else Lua's status (a syntax or run-time
    // error, whose text goes to Messages). A package function that failed makes it raise that
    // failure instead; os.exit makes it return 0 for success and non-zero otherwise.
    int DoString(const QString& Value);
    // Takes the text of print and cout into the console.
    void PrintResult(const QString& msg);

    // What package functions keep for the rest of the run (its database connection, its FTP
    // client): the run's one object of class T (default-constructible), made on first use. Each
    // run has its own, so a run started inside another run's modal window never touches the
    // outer run's; they are freed, newest first, when the chunk returns, however it ends.
    template <typename T>
    T& RunResource()
    {
        for (const auto& resource : fRunResources)
            if (auto* found = dynamic_cast<TRunResource<T>*>(resource.get()))
                return found->Value;
        auto resource = std::make_unique<TRunResource<T>>();
        T& value = resource->Value;
        fRunResources.push_back(std::move(resource));
        return value;
    }

    // The memory a text of so many characters takes, as a value of a table or of any other store
    // of the program, as the run's limit counts it.
    static size_t TextMemoryOf(size_t Characters) { return kTableValueOverhead + 2 * Characters; }
    static size_t TableMemoryOf(const QString& Text) { return TextMemoryOf(size_t(Text.size())); }
    // A package function charges what it is about to store outside Lua (in a table, the upload
    // buffer, a component, the buffers of a database client), and raises "Not enough memory."
    // instead when that would pass the run's limit; it gives back what it removes. These belong to
    // the window's thread: work on another thread keeps within a MemoryLeft taken before it
    // starts, and the window's thread charges what it hands back.
    void ChargeTableMemory(size_t Bytes);
    void ReleaseTableMemory(size_t Bytes);
    // What the run may still take.
    size_t MemoryLeft() const
    {
        const size_t used = fMemoryUsed + fTableMemory;
        return used < kMemoryLimit ? kMemoryLimit - used : 0;
    }

    // Memory that a C function of the run takes outside Lua while it works (the texts it reads
    // from the script and converts, the texts it hands back, what a client buffers): charged as it
    // is taken, raising "Not enough memory." past the run's limit, and given back when the holder
    // goes, unless the function keeps it for the rest of the run.
    class THeldMemory {
    public:
        explicit THeldMemory(TQuorimaLua& Host) : fHost(Host) {}
        ~THeldMemory() { fHost.ReleaseTableMemory(fHeld); }
        THeldMemory(const THeldMemory&) = delete;
        THeldMemory& operator=(const THeldMemory&) = delete;

        void Charge(size_t Bytes);
        void Release(size_t Bytes);
        // Bytes stay charged to the run when the holder goes (the function stored what it read):
        // taken from what is held as far as that goes, charged afresh beyond.
        void Keep(size_t Bytes);
        // The text of the value at Index (ReadLuaText), held while it is decoded and after.
        QString ReadText(lua_State* L, int Index);
        // Pushes Text as a Lua string, holding what its conversion takes meanwhile.
        void PushText(lua_State* L, const QString& Text);

    private:
        TQuorimaLua& fHost;
        size_t fHeld = 0;
    };

    // True once the run has ended (stopped, failed or left by os.exit): no script code runs any more.
    bool RunEnded() const { return fEnd.Ended; }
    // What a running script owes the user, every kWatchIntervalMs: the window messages run and
    // the stop window is asked; true once the user has asked to stop.
    bool StopAsked();
    // StopAsked, raising the stop (Stopped()) when the user asked for it. The watch hook calls it
    // between instructions, and so must every C function whose work grows without bound inside
    // one call (inside Guarded, which turns the stop into the end of the run).
    void Look();
    // Look for code that no exception may leave (the allocator, a reader of Lua's parser): the
    // stop, or a failure of the window, ends the run; true once the run has ended, and the caller
    // stops its work.
    bool LookQuietly() noexcept;
    // The failure that ends a run that the user stopped.
    static EQuorimaError Stopped();
    // The stop window says that the run waits for a server that cannot be interrupted.
    void ShowWaitingForServer();

    // While it lives, Thread (a coroutine resumed) is the thread of the state that runs, whose hook
    // the clock arms.
    class TThreadTurn {
    public:
        TThreadTurn(TQuorimaLua& Host, lua_State* Thread);
        ~TThreadTurn();
        TThreadTurn(const TThreadTurn&) = delete;
        TThreadTurn& operator=(const TThreadTurn&) = delete;

    private:
        TQuorimaLua& fHost;
        lua_State* fBefore = nullptr;
    };

    // The boundary of every C function of the host and the package: Body runs only while the run
    // goes on, the stop window is looked at when it returns, and a C++ exception out of it ends the
    // run. Lua's own errors pass through.
    template <typename F>
    static int Guarded(lua_State* L, F&& Body)
    {
        TQuorimaLua& host = Of(L);
        host.RaiseIfEnded(L);
        int results = 0;
        try {
            results = Body();
            host.Look();
        } catch (const std::exception&) {
            host.Fail(L, std::current_exception());
        }
        host.RaiseIfEnded(L);
        return results;
    }

private:
    struct TAnyRunResource {
        virtual ~TAnyRunResource() = default;
    };
    template <typename T>
    struct TRunResource : TAnyRunResource {
        T Value;
    };

    // Why the run ends before its chunk returns.
    struct TRunEnd {
        bool Ended = false;
        QByteArray Message;
        std::exception_ptr Failure;
        std::optional<bool> ExitSuccess;
    };

    static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize);
    // Whether the state may take Bytes more: not a large block once the user has asked to stop. A
    // large block is a long instruction in the making, so the stop window is looked at first. Small
    // ones still come while the run ends: Lua collects the whole state before it fails an
    // allocation, a fifth of a second and more over millions of tables.
    bool MayGrow(size_t Bytes) noexcept;
    // The system gives the pages of a large new block (From to To) when they are first written:
    // they are taken now, a slice at a time with a look at the stop window between, rather than
    // by the copy that fills the block (a text of 400 MB), which cannot stop.
    void TakePages(char* Block, size_t From, size_t To) noexcept;
    static int OpenState(lua_State* L);
    static void EndHook(lua_State* L, lua_Debug* ar);
    static void WatchHook(lua_State* L, lua_Debug* ar);
    static int LuaPrint(lua_State* L);
    static int LuaCout(lua_State* L);
    static int LuaAlert(lua_State* L);
    static int LuaAsk(lua_State* L);
    static int LuaCin(lua_State* L);
    static int ExitRun(lua_State* L);

    // Ends the run: no further script code runs, on L or on the main thread.
    void End(lua_State* L, TRunEnd End);
    void Fail(lua_State* L, std::exception_ptr Failure);
    // Raises the end as a Lua error when the run has ended.
    void RaiseIfEnded(lua_State* L);
    void FreeRunResources();

    TQuorima* fQuorima;
    lua_State* fState = nullptr;
    bool fOpened = false;
    static constexpr size_t kTableValueOverhead = 32;

    size_t fMemoryUsed = 0;  // by the Lua state
    size_t fPeakMemoryUsed = 0;
    static constexpr size_t kTrimmedAfter = size_t(64) << 20;
    size_t fTableMemory = 0; // added to the project's tables by the run
    QStringList* fConsole = nullptr;
    QStringList* fMessages = nullptr;
    TRunEnd fEnd;
    bool fRunning = false; // DoString is at work
    std::unique_ptr<TLuaWatchClock> fClock; // while DoString is at work
    bool fStopAsked = false;
    std::unique_ptr<TScriptStopWindow> fStopWindow;
    std::vector<std::unique_ptr<TAnyRunResource>> fRunResources;
};
