#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/Table.h"
#include "scripting/DatabaseConnectionString.h"
#include "scripting/ServerThread.h"
#include "scripting/SqliteGuard.h"

class TDatabaseSession;

// The one database connection of a script run, over the Qt SQL drivers (ODBC's and MariaDB's
// statements past them, see OdbcStatement.h and MySqlStatement.h). The connection string is a list of "key=value" items separated by
// ";" (keys ignore letter case, blanks, "_" and "-"):
//   Provider Name  SQLite, PostgreSQL, MySQL (MariaDB too) or ODBC
//   Server / Host, Port, Database, User ID / Username / UID, Password / PWD
// A value that holds ";" is written in double or single quotes (the quote doubled inside) or in
// braces ("}}" inside). For ODBC, Database is the data source name or a whole ODBC connection
// string (in quotes); the user and password are added to it. For SQLite, Database is a file
// that must exist (or ":memory:"): a mistyped path must not quietly make an empty database, unless
// the string asks for one with ForceCreateDatabase=True (the script's rule of writes still holds). A
// relative path is taken in the folder given to Connect (the project's), never in whatever folder
// the program was started from. Any other item, and in an ODBC text any item that its driver
// does not need for a connection, is refused (ReadConnectionString).
// A server that does not answer the connect is given up after ServerTimeoutSeconds(); a statement
// runs as long as its server works on it, until the user stops it, the connection closes or the
// system finds the connection dead (KeepaliveSeconds()).
//
// The connection lives on a thread of its own (TServerThread). With a TServerWait the caller's
// thread waits for the server with its windows alive; when the user asks to stop, the call raises
// TStopped within a moment: a connect is left to end on its own thread (it changes nothing on the
// server, and the connection it may still open is closed there; the program's end waits for it,
// see LeaveToEnd), and a statement is interrupted
// (TDatabaseSession::Cancel), from a thread of its own, and waited for; a statement that nothing
// can interrupt runs to its end while the user is told so, and one whose server answers neither
// the statement nor the cancel has its connection cut where the driver can (TDatabaseSession::Cut),
// or else is left to end on its thread, as a stopped connect is, with the connection closed after
// it. No lock that the window's thread takes is held while a driver waits for a server.
class TDatabaseConnection {
public:
    TDatabaseConnection();
    ~TDatabaseConnection();
    TDatabaseConnection(const TDatabaseConnection&) = delete;
    TDatabaseConnection& operator=(const TDatabaseConnection&) = delete;

    // False when the string names no known provider or the database cannot be opened; raises
    // EQuorimaError when ReadConnectionString refuses the string.
    bool Connect(const QString& ConnectionString, const QString& Folder = {}, TServerWait* Wait = nullptr);
    bool Connected() const { return fOpen; }
    // What the connection's thread asks before SQLite makes, changes or deletes a file: false
    // refuses it (TSqliteWriteWatch). Called on that thread; none checks nothing.
    void SetFileWriteCheck(TSqliteWriteWatch::TMayWrite MayWrite) { fMayWriteFile = std::move(MayWrite); }
    // Closes the connection. A SQLite database that the connect made (ForceCreateDatabase=True)
    // goes with it, files beside it included, when the connect or a statement since failed.
    void Disconnect();

    // The driver's own error text, when a statement or query fails.
    struct TError {
        QString Message;
    };
    // The user stopped the call; the server has let go of the statement.
    using TStopped = TServerStopped;
    // The result would take more memory than the caller has left.
    using TOutOfMemory = TServerOutOfMemory;

    // Runs a statement, or several separated by ";" where the driver takes them, rows and all;
    // raises TError when any of them fails or the text is empty. SQLite's own memory may grow by
    // MemoryLeft at most (TOutOfMemory).
    void Execute(const QString& Statement, TServerWait* Wait = nullptr, size_t MemoryLeft = SIZE_MAX);

    struct TColumn {
        QString Name;
        TFieldType FieldType;
    };
    struct TQueryResult {
        bool HasResultSet = false;
        std::vector<TColumn> Columns;
        std::vector<QStringList> Rows; // values as text, nulls empty
        size_t Memory = 0;             // what the values and names take in a table
    };
    // Runs a query; raises TError when it, or a statement after it, fails. A statement without a
    // result set (an update) gives HasResultSet false. Every value arrives exactly: booleans read
    // "-1" and "0", as the table grid keeps them; an integer column takes 64 bits when a value
    // needs them; decimal numbers stay text; a value that no field type can hold exactly (an
    // unsigned integer beyond 64 signed bits) raises TError. Past MemoryLeft (the values, or
    // SQLite's own memory) it raises TOutOfMemory.
    TQueryResult Select(const QString& Query, TServerWait* Wait = nullptr, size_t MemoryLeft = SIZE_MAX);
    // The memory that SQLite holds for the open connection (a database in memory, its cache):
    // what the run keeps outside Lua.
    size_t HeldMemory() const;

    // The rows of a result as they arrive, on the connection's thread: after each one the user's
    // stop and the memory left are looked at; a result beyond the memory left is cancelled.
    class TRowBudget {
    public:
        TRowBudget(TDatabaseSession& Session, const std::atomic<bool>& Stopped, size_t MemoryLeft)
            : fSession(Session), fStopped(Stopped), fLeft(MemoryLeft)
        {
        }
        void AddText(const QString& Text);
        // Bytes that a value is about to take, before they are taken.
        void Charge(size_t Bytes);
        // A row that has arrived in the client's buffers, of values of so many bytes each as the
        // client holds them (Held in all): there must be room for what the client holds and the
        // values' texts (a character at most for each byte of UTF-8) together, before any is made.
        void CheckRow(size_t Held, const std::vector<size_t>& Values);
        void EndRow() const;
        size_t Used() const { return fUsed; }

    private:
        // Raises TOutOfMemory, the statement cancelled, when Bytes more would pass what is left.
        void RefuseBeyond(size_t Bytes);

        TDatabaseSession& fSession;
        const std::atomic<bool>& fStopped;
        size_t fLeft;
        size_t fUsed = 0;
    };

private:
    // Runs a statement's Work on the connection's thread and waits for it as the class comment
    // says; Work is given the flag that the user's stop sets.
    template <typename F>
    auto Await(F&& Work, TServerWait* Wait);
    // Leaves a connect or a statement that the user stopped to its thread, which then closes the
    // connection.
    void Abandon();
    // The session of the open connection; raises TError when none is open.
    std::shared_ptr<TDatabaseSession> OpenSession() const;
    static void ExecuteOnThread(TDatabaseSession& Session, const QString& Statement, size_t MemoryLeft,
                                const std::atomic<bool>& Stopped);
    static TQueryResult SelectOnThread(TDatabaseSession& Session, const QString& Query, size_t MemoryLeft,
                                       const std::atomic<bool>& Stopped);

    std::atomic<bool> fOpen{false};
    // The open connection's session; none while closed. Only the caller's thread changes it; the
    // connection's thread and the cancels have copies of their own.
    std::shared_ptr<TDatabaseSession> fSession;
    std::unique_ptr<TServerThread> fThread;
    TSqliteWriteWatch::TMayWrite fMayWriteFile;
    // The SQLite database file that the open connection's connect made, and whether the connection
    // failed since.
    QString fMadeDatabase;
    bool fFailed = false;
};

// The width in pixels of a column of so many characters: 7.62 pixels each, rounded half to even,
// and never more than a width can hold.
int32_t ColumnWidthOf(qsizetype Characters);
// Replaces the table's fields and rows by the query's columns and values; each column's width is
// that of the longer of its name (2 when empty) and its longest value.
void ReplaceTableWithQueryResult(TTable& Table, const TDatabaseConnection::TQueryResult& Result);
