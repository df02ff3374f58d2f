#include "scripting/DatabaseSession.h"

#include "scripting/ServerTimeout.h"
#include "scripting/SqliteGuard.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <libpq-fe.h>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sql.h>
#include <sqlite3.h>
#include <sys/socket.h>

namespace {

// Has the system watch an open connection's socket for a server that no longer answers at all
// (see KeepaliveSeconds).
void KeepAlive(int Socket)
{
    const int on = 1, seconds = KeepaliveSeconds(), probes = kKeepaliveProbes;
    setsockopt(Socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(Socket, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
    setsockopt(Socket, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
    setsockopt(Socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace

void* DriverHandle(const QSqlDatabase& Database)
{
    const QVariant handle = Database.driver() ? Database.driver()->handle() : QVariant();
    return handle.isValid() && handle.metaType().sizeOf() == sizeof(void*) ? *static_cast<void* const*>(handle.constData())
                                                                         : nullptr;
}

TDatabaseSession::TDatabaseSession(TDatabaseSettings Settings, QString Name)
    : fSettings(std::move(Settings)), fName(std::move(Name))
{
}

TDatabaseSession::~TDatabaseSession() = default;

void TDatabaseSession::SqliteOpened(sqlite3* Connection)
{
    const std::lock_guard lock(fMutex);
    fSqlite = Connection;
    fSqliteBase = sqlite3_memory_used();
}

bool TDatabaseSession::UsesSqlite() const
{
    const std::lock_guard lock(fMutex);
    return fSqlite;
}

bool TDatabaseSession::SqliteOutOfMemory() const
{
    const std::lock_guard lock(fMutex);
    return fSqlite && sqlite3_errcode(fSqlite) == SQLITE_NOMEM;
}

QString TDatabaseSession::SqliteFileOfError() const
{
    const std::lock_guard lock(fMutex);
    return ::SqliteFileOfError(fSqlite);
}

size_t TDatabaseSession::SqliteHeld() const
{
    const std::lock_guard lock(fMutex);
    const long long used = fSqlite ? sqlite3_memory_used() : 0;
    return used > fSqliteBase ? size_t(used - fSqliteBase) : 0;
}

void TDatabaseSession::Opened(const QSqlDatabase& Database)
{
    void* handle = DriverHandle(Database);
    const std::lock_guard lock(fMutex);
    if (!handle)
        return;
    if (fSettings.Driver == u"QPSQL") {
        // The cancel object holds the server process's number and the session's secret key, so
        // it stays valid, and harmless, once the connection is gone.
        fPostgresHandle = static_cast<pg_conn*>(handle);
        fPostgres.reset(PQgetCancel(fPostgresHandle), PQfreeCancel);
    } else if (fSettings.Driver == u"QMYSQL") {
        fMySqlHandle = static_cast<st_mysql*>(handle);
        fMySql = mysql_thread_id(fMySqlHandle);
        KeepAlive(mysql_get_socket(fMySqlHandle));
    }
}

void TDatabaseSession::OdbcStatementStarted(void* Statement)
{
    const std::lock_guard lock(fMutex);
    fOdbcStatement = Statement;
}

void TDatabaseSession::OdbcStatementEnded()
{
    // Waits for the cancels in hand: the statement handle must outlive them.
    std::unique_lock lock(fMutex);
    fOdbcStatement = nullptr;
    fOdbcCancelled.wait(lock, [this] { return fOdbcCancels == 0; });
}

void TDatabaseSession::Closing()
{
    const std::lock_guard lock(fMutex);
    fSqlite = nullptr;
    fPostgres.reset();
    fPostgresHandle = nullptr;
    fMySql = 0;
    fMySqlHandle = nullptr;
    fOdbcStatement = nullptr;
}

bool TDatabaseSession::Cancel() noexcept
{
    try {
        std::unique_lock lock(fMutex);
        // The SQLite connection lives while the lock is held (Closing takes it first); SQLite's
        // own, behind its ODBC driver too, is interrupted rather than left to that driver's
        // cancel, which also frees the statement's result under the running statement.
        if (fSqlite) {
            sqlite3_interrupt(fSqlite);
            return true;
        }
        if (fOdbcStatement)
            return CancelOdbcStatement(lock);
        if (const std::shared_ptr<pg_cancel> postgres = fPostgres) {
            lock.unlock();
            char error[256] = {};
            return PQcancel(postgres.get(), error, int(sizeof error)) == 1;
        }
        if (const unsigned long mySql = fMySql) {
            lock.unlock();
            return KillMySqlQuery(mySql);
        }
    } catch (...) {
    }
    return false;
}

// The driver's cancel may wait for its server (PostgreSQL's does, for the answer to the cancel),
// and meanwhile the window's thread may cut the connection: the lock is let go, and the statement
// handle outlives the cancel (OdbcStatementEnded waits for it).
bool TDatabaseSession::CancelOdbcStatement(std::unique_lock<std::mutex>& Lock)
{
    void* const statement = fOdbcStatement;
    ++fOdbcCancels;
    Lock.unlock();
    const bool sent = SQL_SUCCEEDED(SQLCancel(statement));
    Lock.lock();
    --fOdbcCancels;
    fOdbcCancelled.notify_all();
    return sent;
}

bool TDatabaseSession::Cut() noexcept
{
    // The handle lives while the lock is held (Closing takes it first); cutting shuts the
    // connection's socket down, which wakes the statement's thread from its wait for the server.
    const std::lock_guard lock(fMutex);
    if (fMySqlHandle)
        return mariadb_cancel(fMySqlHandle) == 0;
    // libpq has no call of its own for it: its socket is shut down as MariaDB's client does.
    const int socket = fPostgresHandle ? PQsocket(fPostgresHandle) : -1;
    return socket >= 0 && shutdown(socket, SHUT_RDWR) == 0;
}

// MariaDB stops a statement only when another connection of the account asks: the connection's
// number is the server's own and never given to another connection while the server runs.
bool TDatabaseSession::KillMySqlQuery(unsigned long Connection) const
{
    static std::atomic<int> counter{0};
    const QString name = fName + QStringLiteral("-cancel-%1").arg(++counter);
    bool killed = false;
    {
        QSqlDatabase db = ConfiguredDatabase(name, fSettings);
        // Unlike a statement's connection, this one gives up on a server that stops answering.
        db.setConnectOptions(db.connectOptions() + QStringLiteral(";MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1")
                                                       .arg(ServerAnswerSeconds()));
        if (db.open())
            killed = QSqlQuery(db).exec(QStringLiteral("KILL QUERY %1").arg(Connection));
    }
    QSqlDatabase::removeDatabase(name);
    return killed;
}
