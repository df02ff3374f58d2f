#pragma once

#include <QString>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "scripting/DatabaseConnectionString.h"

class QSqlDatabase;
struct sqlite3;
struct pg_cancel;
struct pg_conn;
struct st_mysql;

// The client library's handle of an open Qt connection (a SQLHDBC, PGconn*, MYSQL*), which the
// driver keeps in a pointer; null when it has none.
void* DriverHandle(const QSqlDatabase& Database);

// One open of a script's database connection, as a stop needs it: what interrupts the statement
// at work. The connection's thread fills it in as the connection opens and empties it before the
// connection closes; a stop asks it from a thread of its own, while the statement runs. Every
// connect makes a new session, so a stop reaches the statement of its own connection only, never
// one of an earlier connection (whose server process may serve another client by then) nor
// anything while a connect is under way.
class TDatabaseSession {
public:
    // Name: the Qt connection name, unique in the process.
    TDatabaseSession(TDatabaseSettings Settings, QString Name);
    ~TDatabaseSession();
    TDatabaseSession(const TDatabaseSession&) = delete;
    TDatabaseSession& operator=(const TDatabaseSession&) = delete;

    const TDatabaseSettings& Settings() const { return fSettings; }
    const QString& Name() const { return fName; }

    // On the connection's thread: a SQLite connection opened for it (Qt's driver's or SQLite's
    // ODBC driver's), the connection open, an ODBC statement (SQLHSTMT) started and ended, and the
    // connection about to close (or a failed open left behind).
    void SqliteOpened(sqlite3* Connection);
    void Opened(const QSqlDatabase& Database);
    void OdbcStatementStarted(void* Statement);
    void OdbcStatementEnded();
    void Closing();

    // Interrupts the statement at work: SQLite's is interrupted, PostgreSQL's cancelled (with the
    // session's own key, which no other session shares), MariaDB's killed by its connection's
    // number, an ODBC driver's cancelled where the driver can. False when nothing can interrupt
    // it. The cancels reach the server, which may not answer: never call this on the window's
    // thread. Holds no lock while it waits for the server. Raises nothing.
    bool Cancel() noexcept;
    // Cuts the connection of the statement at work where the program reaches it (MariaDB's and
    // PostgreSQL's, not an ODBC driver's), so that a statement whose server no longer answers, nor
    // takes a cancel, fails at once; the connection serves nothing more. False when it cannot.
    // Raises nothing, waits for no server.
    bool Cut() noexcept;

    // Whether a SQLite connection serves the session; whether SQLite refused the last statement
    // memory; and the memory SQLite has taken since the session's connection opened.
    bool UsesSqlite() const;
    bool SqliteOutOfMemory() const;
    // On the connection's thread, after a statement failed: the SQLite database file the failure
    // is about (SqliteFileOfError), or empty.
    QString SqliteFileOfError() const;
    size_t SqliteHeld() const;

private:
    bool CancelOdbcStatement(std::unique_lock<std::mutex>& Lock);
    bool KillMySqlQuery(unsigned long Connection) const;

    const TDatabaseSettings fSettings;
    const QString fName;
    mutable std::mutex fMutex;
    sqlite3* fSqlite = nullptr;
    long long fSqliteBase = 0;
    std::shared_ptr<pg_cancel> fPostgres;
    pg_conn* fPostgresHandle = nullptr;
    unsigned long fMySql = 0; // the server's number of the connection; 0 for none
    st_mysql* fMySqlHandle = nullptr;
    void* fOdbcStatement = nullptr;
    // The cancels of the ODBC statement under way, which it outlives; no lock is held meanwhile.
    int fOdbcCancels = 0;
    std::condition_variable fOdbcCancelled;
};
