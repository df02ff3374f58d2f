#include "scripting/SqliteGuard.h"

#include "scripting/DatabaseClients.h"

#include <array>
#include <climits>
#include <mutex>
#include <strings.h>

namespace {

// SQLite's codes, from its stable interface.
constexpr int kSqliteOk = 0;
constexpr int kSqliteDeny = 1;
constexpr int kSqliteFunction = 31;
constexpr int kSqliteConfigFts3Tokenizer = 1004; // SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER

thread_local TSqliteOpenWatch* gWatch = nullptr;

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
    if (Action != kSqliteFunction || !Name)
        return kSqliteOk;
    for (const char* refused : kRefusedFunctions)
        if (strcasecmp(Name, refused) == 0)
            return kSqliteDeny;
    return kSqliteOk;
}

} // namespace

// SQLite runs this for every connection that opens, on the thread that opens it.
int GuardOpeningConnection(sqlite3* Db, char**, const void*)
{
    // Should a call get past the authorizer all the same, the tokenizer function takes no address.
    sqlite3_db_config(Db, kSqliteConfigFts3Tokenizer, 0, nullptr);
    sqlite3_set_authorizer(Db, RefuseFunctions, nullptr);
    if (gWatch)
        gWatch->fOpened(Db);
    return kSqliteOk;
}

void GuardSqliteConnections()
{
    static std::once_flag installed;
    std::call_once(installed, [] { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(GuardOpeningConnection)); });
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
