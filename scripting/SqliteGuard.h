#pragma once

#include <cstddef>
#include <functional>

class QString;
struct sqlite3;
struct sqlite3_file;
struct sqlite3_vfs;

// What every SQLite connection of the process gets as it opens, through Qt's driver or SQLite's
// ODBC driver alike (both run on the system's one SQLite library): statements may not call
// load_extension(), which SQLite's ODBC driver switches on for every connection it opens, so that
// a script's statement could load any library, nor the functions that give or take an address in
// memory (a call through an address of the script's choice); and SQLite's files are opened under
// the TSqliteWriteWatch of the thread that opens them. Installed once, before the first script
// connection; safe on any thread.
void GuardSqliteConnections();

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

// While it lives, a SQLite database file that a connection on its thread opens for writing (the
// connection's own, an attached one, the copy that VACUUM INTO makes), through any of SQLite's file
// systems (a URI may name one), opens only when MayWrite allows its full name; SQLite then
// reports that it cannot open the file. GuardSqliteConnections installs the check.
class TSqliteWriteWatch {
public:
    explicit TSqliteWriteWatch(std::function<bool(const QString&)> MayWrite);
    ~TSqliteWriteWatch();
    TSqliteWriteWatch(const TSqliteWriteWatch&) = delete;
    TSqliteWriteWatch& operator=(const TSqliteWriteWatch&) = delete;

private:
    friend int OpenWatchedFile(sqlite3_vfs* Vfs, const char* Name, sqlite3_file* File, int Flags, int* OutFlags);
    std::function<bool(const QString&)> fMayWrite;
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
