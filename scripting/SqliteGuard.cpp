#include "scripting/SqliteGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <strings.h>
#include <vector>

int OpenWatchedFile(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags, int* OutFlags);

namespace {

thread_local TSqliteOpenWatch* gWatch = nullptr;
thread_local TSqliteWriteWatch* gWriteWatch = nullptr;

// Each file system of SQLite and the one that stands in for it under its name.
struct TWatchedVfs {
    sqlite3_vfs* Original;
    sqlite3_vfs Watched;
};
// SQLite's file systems are few (unix and its locking variants).
std::array<TWatchedVfs, 16> gWatchedVfs{};
size_t gWatchedCount = 0;

sqlite3_vfs* OriginalOf(const sqlite3_vfs* Watched)
{
    for (size_t i = 0; i < gWatchedCount; ++i)
        if (&gWatchedVfs[i].Watched == Watched)
            return gWatchedVfs[i].Original;
    return nullptr;
}

// Every file system that reaches the disk gets a stand-in of the same name that watches xOpen,
// found first whichever name a URI gives; the default one stays the default. "memdb" holds its
// files in memory.
void WatchSqliteFiles()
{
    std::vector<sqlite3_vfs*> originals;
    for (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && originals.size() < gWatchedVfs.size(); vfs = vfs->pNext)
        if (std::strcmp(vfs->zName, "memdb") != 0)
            originals.push_back(vfs);
    for (sqlite3_vfs* original : originals) {
        TWatchedVfs& watched = gWatchedVfs[gWatchedCount++];
        watched.Original = original;
        watched.Watched = *original;
        watched.Watched.pNext = nullptr;
        watched.Watched.xOpen = OpenWatchedFile;
        sqlite3_vfs_register(&watched.Watched, original == originals.front() ? 1 : 0);
    }
}

// The functions that no statement may call: load_extension() loads any library, and FTS3's
// tokenizer function gives the address of a tokenizer in SQLite's memory and, given a blob, takes
// one that the next full-text table calls through; fts5() hands out a pointer too. The system's
// SQLite is built with the tokenizer function switched on.
constexpr std::array kRefusedFunctions{"load_extension", "fts3_tokenizer", "fts5"};

// A statement that calls one of them is refused when it is prepared (for a function the fourth
// text is its name), wherever the call stands: in a view, a trigger, a nested query. SQLite then
// says "not authorized to use function: " and the name.
int RefuseFunctions(void*, int Action, const char*, const char* Name, const char*, const char*)
{
    if (Action != SQLITE_FUNCTION || !Name)
        return SQLITE_OK;
    for (const char* refused : kRefusedFunctions)
        if (strcasecmp(Name, refused) == 0)
            return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

// SQLite runs this for every connection that opens, on the thread that opens it.
int GuardOpeningConnection(sqlite3* Db, char**, const void*)
{
    // Should a call get past the authorizer all the same, the tokenizer function takes no address.
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_set_authorizer(Db, RefuseFunctions, nullptr);
    if (gWatch)
        gWatch->fOpened(Db);
    return SQLITE_OK;
}

// SQLite opens the files of a database through this, on the thread of the connection. A database
// file that would be changed or made (not a journal beside it, not a temporary file) waits for the
// thread's watch; a file that is not there and would not be made is left to fail as it does.
int OpenWatchedFile(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags, int* OutFlags)
{
    sqlite3_vfs* original = OriginalOf(Vfs);
    const bool writes = Name && (Flags & SQLITE_OPEN_MAIN_DB) && (Flags & SQLITE_OPEN_READWRITE);
    if (writes && gWriteWatch && gWriteWatch->fMayWrite) {
        const QString file = QFile::decodeName(Name);
        if (((Flags & SQLITE_OPEN_CREATE) || QFileInfo::exists(file)) && !gWriteWatch->fMayWrite(file))
            return SQLITE_CANTOPEN;
    }
    return original->xOpen(original, Name, File, Flags, OutFlags);
}

void GuardSqliteConnections()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(GuardOpeningConnection));
        WatchSqliteFiles();
    });
}

TSqliteWriteWatch::TSqliteWriteWatch(std::function<bool(const QString&)> MayWrite)
    : fMayWrite(std::move(MayWrite)), fOuter(gWriteWatch)
{
    gWriteWatch = this;
}

TSqliteWriteWatch::~TSqliteWriteWatch()
{
    gWriteWatch = fOuter;
}

TSqliteOpenWatch::TSqliteOpenWatch(std::function<void(sqlite3*)> Opened) : fOpened(std::move(Opened)), fOuter(gWatch)
{
    gWatch = this;
}

TSqliteOpenWatch::~TSqliteOpenWatch()
{
    gWatch = fOuter;
}

TSqliteHeapLimit::TSqliteHeapLimit(size_t Bytes)
{
    const long long used = sqlite3_memory_used();
    // A limit beyond what a limit holds is none (0).
    sqlite3_hard_heap_limit64(Bytes < size_t(LLONG_MAX - used) ? used + (long long)Bytes : 0);
}

TSqliteHeapLimit::~TSqliteHeapLimit()
{
    sqlite3_hard_heap_limit64(0);
}
