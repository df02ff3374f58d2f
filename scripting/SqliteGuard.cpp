#include "scripting/SqliteGuard.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

thread_local TSqliteOpenWatch* gWatch = nullptr;
thread_local TSqliteWriteWatch* gWriteWatch = nullptr;
// The database whose file failed last on the thread (see SqliteFileOfError).
thread_local QString gFailedDatabase;

// ---- Watched files --------------------------------------------------------------------------------

// A file of SQLite's default file system, as the stand-in hands it to SQLite: the file system's
// own file follows it in the same memory.
struct TWatchedFile {
    sqlite3_file Base;
    // The name of the database the file belongs to, as SQLite keeps it while the file is open
    // (none for a temporary file); for a database file, whether it was opened for reading only.
    const char* Database;
    bool ReadOnly;
    bool SharedMemoryChecked;
    // The name of a temporary file, which SQLite leaves to the file system to choose.
    std::array<char, 1024> TemporaryName;

    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kOffset); }
    static const size_t kOffset;
};
const size_t TWatchedFile::kOffset = (sizeof(TWatchedFile) + 15) / 16 * 16;

TWatchedFile* Watched(sqlite3_file* File)
{
    return reinterpret_cast<TWatchedFile*>(File);
}

// The database files open for reading only, for the files SQLite would open beside them.
std::mutex gReadOnlyMutex;
std::vector<const char*> gReadOnlyDatabases;

bool OpenForReadingOnly(const char* Database)
{
    const std::lock_guard lock(gReadOnlyMutex);
    return std::find(gReadOnlyDatabases.begin(), gReadOnlyDatabases.end(), Database) != gReadOnlyDatabases.end();
}

void ForgetReadOnly(const char* Database)
{
    const std::lock_guard lock(gReadOnlyMutex);
    gReadOnlyDatabases.erase(std::remove(gReadOnlyDatabases.begin(), gReadOnlyDatabases.end(), Database),
                             gReadOnlyDatabases.end());
}

// Notes the failure of a file's work for SqliteFileOfError; a temporary file is nobody's database.
int Noted(TWatchedFile* File, int Result)
{
    if (Result != SQLITE_OK && Result != SQLITE_IOERR_SHORT_READ && Result != SQLITE_BUSY && File->Database)
        gFailedDatabase = QFile::decodeName(File->Database);
    return Result;
}

} // namespace

bool MayChangeFile(const QString& FileName, TScriptWrites::TWhat What)
{
    return !gWriteWatch || !gWriteWatch->fMayWrite || gWriteWatch->fMayWrite(FileName, What);
}

namespace {

bool IsLink(const QString& Name)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(Name).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file that SQLite keeps beside Database (its name and more) is the database's to change as long
// as neither is a link: it then lies in the database's folder, where the database may be written.
// Otherwise the file is judged where it leads.
bool MayChangeBeside(const QString& File, const QString& Database, TScriptWrites::TWhat What)
{
    if (!Database.isEmpty() && File.startsWith(Database) && !IsLink(File) && !IsLink(Database))
        return MayChangeFile(Database, TScriptWrites::wDatabase);
    return MayChangeFile(File, What);
}

// The database a file of SQLite's names by its name: a journal, a write-ahead log, or the journal
// of a transaction over several databases ("-mj" and nine hexadecimal digits); empty for another.
QString DatabaseOfName(const QString& File)
{
    static const QRegularExpression beside(QStringLiteral("^(.+)(-journal|-wal|-mj[0-9A-F]{9})$"));
    const QRegularExpressionMatch match = beside.match(File);
    return match.hasMatch() ? match.captured(1) : QString();
}

// ---- The watched file's methods: the file system's own, with a look at the shared memory ------

sqlite3_file* RealOf(sqlite3_file* File)
{
    return Watched(File)->Real();
}

int CloseFile(sqlite3_file* File)
{
    TWatchedFile* watched = Watched(File);
    if (watched->ReadOnly)
        ForgetReadOnly(watched->Database);
    sqlite3_file* real = watched->Real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int ReadFile(sqlite3_file* File, void* Buffer, int Amount, sqlite3_int64 Offset)
{
    return Noted(Watched(File), RealOf(File)->pMethods->xRead(RealOf(File), Buffer, Amount, Offset));
}

int WriteFile(sqlite3_file* File, const void* Buffer, int Amount, sqlite3_int64 Offset)
{
    return Noted(Watched(File), RealOf(File)->pMethods->xWrite(RealOf(File), Buffer, Amount, Offset));
}

int TruncateFile(sqlite3_file* File, sqlite3_int64 Size)
{
    return Noted(Watched(File), RealOf(File)->pMethods->xTruncate(RealOf(File), Size));
}

int SyncFile(sqlite3_file* File, int Flags)
{
    return Noted(Watched(File), RealOf(File)->pMethods->xSync(RealOf(File), Flags));
}

int FileSize(sqlite3_file* File, sqlite3_int64* Size)
{
    return RealOf(File)->pMethods->xFileSize(RealOf(File), Size);
}

int LockFile(sqlite3_file* File, int Level)
{
    return RealOf(File)->pMethods->xLock(RealOf(File), Level);
}

int UnlockFile(sqlite3_file* File, int Level)
{
    return RealOf(File)->pMethods->xUnlock(RealOf(File), Level);
}

int CheckReservedLock(sqlite3_file* File, int* Reserved)
{
    return RealOf(File)->pMethods->xCheckReservedLock(RealOf(File), Reserved);
}

int FileControl(sqlite3_file* File, int Operation, void* Argument)
{
    return RealOf(File)->pMethods->xFileControl(RealOf(File), Operation, Argument);
}

int SectorSize(sqlite3_file* File)
{
    return RealOf(File)->pMethods->xSectorSize(RealOf(File));
}

int DeviceCharacteristics(sqlite3_file* File)
{
    return RealOf(File)->pMethods->xDeviceCharacteristics(RealOf(File));
}

// The shared memory of a database's write-ahead log, a file beside the database that the file
// system makes as it maps it first.
int MapSharedMemory(sqlite3_file* File, int Region, int Size, int Extend, void volatile** Memory)
{
    TWatchedFile* watched = Watched(File);
    if (!watched->SharedMemoryChecked) {
        const QString database = QFile::decodeName(watched->Database);
        if (watched->ReadOnly || !MayChangeBeside(database + QStringLiteral("-shm"), database, TScriptWrites::wDatabase))
            return SQLITE_READONLY_CANTINIT;
        watched->SharedMemoryChecked = true;
    }
    return RealOf(File)->pMethods->xShmMap(RealOf(File), Region, Size, Extend, Memory);
}

int LockSharedMemory(sqlite3_file* File, int Offset, int Count, int Flags)
{
    return RealOf(File)->pMethods->xShmLock(RealOf(File), Offset, Count, Flags);
}

void SharedMemoryBarrier(sqlite3_file* File)
{
    RealOf(File)->pMethods->xShmBarrier(RealOf(File));
}

int UnmapSharedMemory(sqlite3_file* File, int Delete)
{
    return RealOf(File)->pMethods->xShmUnmap(RealOf(File), Delete);
}

int FetchPage(sqlite3_file* File, sqlite3_int64 Offset, int Amount, void** Page)
{
    return RealOf(File)->pMethods->xFetch(RealOf(File), Offset, Amount, Page);
}

int UnfetchPage(sqlite3_file* File, sqlite3_int64 Offset, void* Page)
{
    return RealOf(File)->pMethods->xUnfetch(RealOf(File), Offset, Page);
}

// The methods of each version SQLite's files have: the watched file offers those its own file does.
constexpr sqlite3_io_methods MethodsOfVersion(int Version)
{
    sqlite3_io_methods methods{Version,     CloseFile, ReadFile,          WriteFile,     TruncateFile,
                               SyncFile,    FileSize,  LockFile,          UnlockFile,    CheckReservedLock,
                               FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr,
                               nullptr,     nullptr,   nullptr,           nullptr};
    if (Version >= 2) {
        methods.xShmMap = MapSharedMemory;
        methods.xShmLock = LockSharedMemory;
        methods.xShmBarrier = SharedMemoryBarrier;
        methods.xShmUnmap = UnmapSharedMemory;
    }
    if (Version >= 3) {
        methods.xFetch = FetchPage;
        methods.xUnfetch = UnfetchPage;
    }
    return methods;
}
constexpr std::array<sqlite3_io_methods, 3> kMethods{MethodsOfVersion(1), MethodsOfVersion(2), MethodsOfVersion(3)};

// ---- The file systems ---------------------------------------------------------------------------

// Each file system of SQLite and the one that stands in for it under its name.
struct TWatchedVfs {
    sqlite3_vfs* Original;
    sqlite3_vfs Watched;
};
// SQLite's file systems are few (unix and its locking variants, memdb).
std::array<TWatchedVfs, 16> gWatchedVfs{};
size_t gWatchedCount = 0;

sqlite3_vfs* OriginalOf(const sqlite3_vfs* Watched)
{
    for (size_t i = 0; i < gWatchedCount; ++i)
        if (&gWatchedVfs[i].Watched == Watched)
            return gWatchedVfs[i].Original;
    return nullptr;
}

// A name for a temporary file in the program's temporary folder: SQLite's file system would take
// its own folder, which a setting of the process may have moved anywhere.
bool NameTemporary(sqlite3_vfs* Original, std::array<char, 1024>& Name)
{
    std::array<unsigned char, 8> random{};
    Original->xRandomness(Original, int(random.size()), reinterpret_cast<char*>(random.data()));
    const QString folder = TScriptWrites::TemporaryFolder();
    if (folder.isEmpty())
        return false;
    QByteArray name = QFile::encodeName(folder) + "/sqlite-";
    for (const unsigned char byte : random)
        name += QByteArray::number(byte, 16).rightJustified(2, '0');
    if (name.size() >= Original->mxPathname || size_t(name.size()) >= Name.size())
        return false;
    std::memcpy(Name.data(), name.constData(), size_t(name.size()) + 1);
    return true;
}

// The database a file that SQLite opens belongs to: itself, or the database beside which it lies.
QString DatabaseOfFile(const char* Name, int Flags)
{
    if (Flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))
        return QFile::decodeName(sqlite3_filename_database(Name));
    const QString file = QFile::decodeName(Name);
    const QString database = DatabaseOfName(file);
    return database.isEmpty() ? file : database;
}

// Whether a file that SQLite opens for writing may be opened: a database's own file when it is
// there or would be made; a journal or a write-ahead log judged with its database, none beside a
// database opened for reading only; the journal of a transaction over several databases beside the
// database whose name it takes; any other named file as a database.
bool MayOpen(const char* Name, int Flags)
{
    const QString file = QFile::decodeName(Name);
    if (Flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        const char* database = sqlite3_filename_database(Name);
        return !OpenForReadingOnly(database) &&
               MayChangeBeside(file, QFile::decodeName(database), TScriptWrites::wDatabase);
    }
    if (Flags & SQLITE_OPEN_SUPER_JOURNAL)
        return MayChangeBeside(file, DatabaseOfName(file), TScriptWrites::wDatabase);
    if (!(Flags & SQLITE_OPEN_CREATE) && !QFile::exists(file))
        return true; // fails as it does, making nothing
    return MayChangeFile(file, TScriptWrites::wDatabase);
}

int RefuseOpen(sqlite3_vfs*, const char*, sqlite3_file* File, int, int*)
{
    File->pMethods = nullptr;
    return SQLITE_CANTOPEN;
}

int RefuseDelete(sqlite3_vfs*, const char*, int)
{
    return SQLITE_IOERR_DELETE;
}

int OpenWatchedFile(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags, int* OutFlags)
{
    sqlite3_vfs* original = OriginalOf(Vfs);
    TWatchedFile* watched = new (File) TWatchedFile{};
    watched->Base.pMethods = nullptr;
    sqlite3_file* real = watched->Real();
    real->pMethods = nullptr;
    if (!Name) {
        if (!NameTemporary(original, watched->TemporaryName))
            return SQLITE_CANTOPEN;
        Name = watched->TemporaryName.data();
    } else if ((Flags & (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) && !MayOpen(Name, Flags)) {
        gFailedDatabase = DatabaseOfFile(Name, Flags);
        return SQLITE_CANTOPEN;
    }
    int outFlags = 0;
    const int result = original->xOpen(original, Name, real, Flags, &outFlags);
    if (OutFlags)
        *OutFlags = outFlags;
    if (result != SQLITE_OK || !real->pMethods) {
        if (real->pMethods)
            real->pMethods->xClose(real);
        if (watched->TemporaryName[0] == 0)
            gFailedDatabase = DatabaseOfFile(Name, Flags);
        return result == SQLITE_OK ? SQLITE_CANTOPEN : result;
    }
    if (Flags & SQLITE_OPEN_MAIN_DB) {
        watched->Database = Name;
        watched->ReadOnly = !(outFlags & SQLITE_OPEN_READWRITE);
    } else if (Flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        watched->Database = sqlite3_filename_database(Name);
    }
    if (watched->ReadOnly) {
        const std::lock_guard lock(gReadOnlyMutex);
        gReadOnlyDatabases.push_back(Name);
    }
    watched->Base.pMethods = &kMethods[size_t(std::clamp(real->pMethods->iVersion, 1, 3) - 1)];
    return SQLITE_OK;
}

int DeleteWatchedFile(sqlite3_vfs* Vfs, const char* Name, int SyncFolder)
{
    const QString file = QFile::decodeName(Name);
    if (!MayChangeBeside(file, DatabaseOfName(file), TScriptWrites::wDelete))
        return SQLITE_IOERR_DELETE;
    sqlite3_vfs* original = OriginalOf(Vfs);
    return original->xDelete(original, Name, SyncFolder);
}

// Every file system gets a stand-in of the same name, found first whichever name a URI gives: the
// default one watches its files and stays the default; the others open and delete nothing, so that
// a URI can reach no file system but the default ("unix-dotfile" would make a lock folder beside
// any file it reads, "memdb" hands its journals to the unwatched default).
void WatchSqliteFiles()
{
    std::vector<sqlite3_vfs*> originals;
    for (sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && originals.size() < gWatchedVfs.size(); vfs = vfs->pNext)
        originals.push_back(vfs);
    for (sqlite3_vfs* original : originals) {
        const bool isDefault = original == originals.front();
        TWatchedVfs& watched = gWatchedVfs[gWatchedCount++];
        watched.Original = original;
        watched.Watched = *original;
        watched.Watched.pNext = nullptr;
        watched.Watched.szOsFile = int(TWatchedFile::kOffset) + (isDefault ? original->szOsFile : 0);
        watched.Watched.xOpen = isDefault ? OpenWatchedFile : RefuseOpen;
        watched.Watched.xDelete = isDefault ? DeleteWatchedFile : RefuseDelete;
        sqlite3_vfs_register(&watched.Watched, isDefault ? 1 : 0);
    }
}

// ---- Statements -----------------------------------------------------------------------------------

// The functions that no statement may call: load_extension() loads any library, and FTS3's
// tokenizer function gives the address of a tokenizer in SQLite's memory and, given a blob, takes
// one that the next full-text table calls through; fts5() hands out a pointer too. The system's
// SQLite is built with the tokenizer function switched on.
constexpr std::array kRefusedFunctions{"load_extension", "fts3_tokenizer", "fts5"};
// The pragmas that move SQLite's files to a folder of the statement's choice, for the whole process.
constexpr std::array kRefusedPragmas{"temp_store_directory", "data_store_directory"};

template <size_t N>
bool IsAmong(const char* Name, const std::array<const char*, N>& Names)
{
    return Name && std::any_of(Names.begin(), Names.end(), [Name](const char* refused) { return strcasecmp(Name, refused) == 0; });
}

// A statement that calls one of them, or sets such a pragma, is refused when it is prepared (for a
// function the fourth text is its name, for a pragma the third, unquoted), wherever the call
// stands: in a view, a trigger, a nested query. SQLite then says "not authorized".
int RefuseFunctions(void*, int Action, const char* Third, const char* Fourth, const char*, const char*)
{
    if (Action == SQLITE_FUNCTION && IsAmong(Fourth, kRefusedFunctions))
        return SQLITE_DENY;
    if (Action == SQLITE_PRAGMA && IsAmong(Third, kRefusedPragmas))
        return SQLITE_DENY;
    return SQLITE_OK;
}

// The primary results of a failed open, read, write or sync of a file.
bool IsFileFailure(int Result)
{
    switch (Result & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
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

void GuardSqliteConnections()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(GuardOpeningConnection));
        WatchSqliteFiles();
    });
}

QString SqliteFileOfError(sqlite3* Db)
{
    if (!Db || !IsFileFailure(sqlite3_extended_errcode(Db)))
        return {};
    if (!gFailedDatabase.isEmpty())
        return gFailedDatabase;
    const char* file = sqlite3_db_filename(Db, "main");
    return file ? QFile::decodeName(file) : QString();
}

TSqliteWriteWatch::TSqliteWriteWatch(TMayWrite MayWrite) : fMayWrite(std::move(MayWrite)), fOuter(gWriteWatch)
{
    gWriteWatch = this;
    gFailedDatabase.clear();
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
