#pragma once

#include <cstddef>
#include <functional>

#include "scripting/ScriptWrites.h"

class QString;
struct sqlite3;

// What every SQLite connection of the process gets as it opens, through Qt's driver or SQLite's
// ODBC driver alike (both run on the system's one SQLite library): statements may not call
// load_extension(), which SQLite's ODBC driver switches on for every connection it opens, so that
// a script's statement could load any library, nor the functions that give or take an address in
// memory (a call through an address of the script's choice), nor set the pragmas that move
// SQLite's files elsewhere (temp_store_directory, data_store_directory: process-wide, for every
// later run). SQLite's files are reached only through its default file system: a URI that names
// another one (vfs=) opens nothing. Every file it makes, changes or deletes there passes the
// TSqliteWriteWatch of the thread at work, and its temporary files lie in the program's own
// temporary folder (TScriptWrites::TemporaryFolder). Installed once, before the first script connection; safe on any thread.
void GuardSqliteConnections();

// The database file that the connection's last error is about, when SQLite failed to open, read,
// write or sync one of its files (a full disk, a file that is no database): the file whose work
// failed on the connection's thread since the thread's TSqliteWriteWatch began, else the
// connection's own. Empty for any other error and for a database in memory.
QString SqliteFileOfError(sqlite3* Db);

// While it lives, the SQLite connections that open on its thread are handed to Opened: a script's
// connection learns the SQLite connection behind it, to interrupt its statements.
class TSqliteOpenWatch {
public:
    explicit TSqliteOpenWatch(std::function<void(sqlite3*)> Opened);
    ~TSqliteOpenWatch();
    TSqliteOpenWatch(const TSqliteOpenWatch&) = delete;
    TSqliteOpenWatch& operator=(const TSqliteOpenWatch&) = delete;

private:
    friend int GuardOpeningConnection(sqlite3* Db, char** Error, const void* Api);
    std::function<void(sqlite3*)> fOpened;
    TSqliteOpenWatch* fOuter;
};

// While it lives, what SQLite does to a file on its thread waits for MayWrite: a database file
// opened for writing or made (the connection's own, an attached one, the copy that VACUUM INTO
// makes) as wDatabase, and so are the files SQLite keeps beside a database (its journal, its
// write-ahead log and shared memory, the journal of a transaction over several databases), judged
// as the database itself unless a link stands in the way; a file deleted (a journal, or whatever
// a journal names as the journal of such a transaction) as wDelete. Refused, SQLite reports that
// it cannot open, or delete, the file. A database opened only for reading makes nothing beside
// it: one that keeps a write-ahead log (which needs files beside it to be read) does not open.
// Files of SQLite's temporary folder pass unasked. GuardSqliteConnections installs the check.
class TSqliteWriteWatch {
public:
    using TMayWrite = std::function<bool(const QString& FileName, TScriptWrites::TWhat What)>;
    explicit TSqliteWriteWatch(TMayWrite MayWrite);
    ~TSqliteWriteWatch();
    TSqliteWriteWatch(const TSqliteWriteWatch&) = delete;
    TSqliteWriteWatch& operator=(const TSqliteWriteWatch&) = delete;

private:
    friend bool MayChangeFile(const QString& FileName, TScriptWrites::TWhat What);
    TMayWrite fMayWrite;
    TSqliteWriteWatch* fOuter;
};

// While it lives, SQLite's memory (the process's, over all its connections) may grow by Bytes at
// most: an allocation beyond fails, and the statement that asked for it with SQLite's "out of
// memory", rolled back. Its end lifts the limit.
class TSqliteHeapLimit {
public:
    explicit TSqliteHeapLimit(size_t Bytes);
    ~TSqliteHeapLimit();
    TSqliteHeapLimit(const TSqliteHeapLimit&) = delete;
    TSqliteHeapLimit& operator=(const TSqliteHeapLimit&) = delete;
};
