// The database functions of the package: one connection per script run, statements, and queries
// whose result replaces a project table.

#include "scripting/PackageFamilies.h"

#include "model/Errors.h"
#include "model/Quorima.h"
#include "model/WaitCursor.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/PackageCall.h"
#include "scripting/QuorimaLua.h"
#include "scripting/RunWait.h"
#include "scripting/ScriptWrites.h"

#include <QFileInfo>

namespace {

constexpr int kNotConnected = 113;
constexpr int kStillConnected = 114;

constexpr int kErrorWithoutText = 435;

// Runs a call of the connection: a stop of the user ends the run, and so does a failure of the
// statement, with the driver's own text, or the refusal of a file the statement would write.
template <typename F>
auto Served(TPackageCall& Call, F&& Work)
{
    try {
        return ServedInRun(std::forward<F>(Work));
    } catch (const TDatabaseConnection::TError& error) {
        TScriptWrites::Of(Call.Host()).RaiseRefused();
        if (error.Message.trimmed().isEmpty())
            throw EQuorimaError::FromMessageRow(kErrorWithoutText);
        throw EQuorimaError(error.Message);
    }
}

// The memory that SQLite holds for the run's connection, as charged to the run so far.
struct TChargedDatabaseMemory {
    size_t Bytes = 0;
};

// What SQLite keeps for the run (a database in memory, its cache) counts against the run's memory:
// charged after every call of the connection, given back as it shrinks or the connection closes.
void ChargeHeldMemory(TPackageCall& Call, const TDatabaseConnection& Db)
{
    TQuorimaLua& host = Call.Host();
    size_t& charged = host.RunResource<TChargedDatabaseMemory>().Bytes;
    const size_t held = Db.HeldMemory();
    if (held > charged)
        host.ChargeTableMemory(held - charged);
    else
        host.ReleaseTableMemory(charged - held);
    charged = held;
}

// The run's connection, whose SQLite files the run's rule of writes lets it change.
TDatabaseConnection& Connection(TPackageCall& Call)
{
    TDatabaseConnection& db = Call.Host().RunResource<TDatabaseConnection>();
    db.SetFileWriteCheck(TScriptWrites::Of(Call.Host()).MayWriteFile());
    return db;
}

TDatabaseConnection& OpenConnection(TPackageCall& Call)
{
    TDatabaseConnection& db = Connection(Call);
    if (!db.Connected())
        throw EQuorimaError::FromMessageRow(kNotConnected);
    return db;
}

int db_connect(TPackageCall& Call)
{
    TWaitCursor cursor(TWaitCursor::Animated);
    Call.ExpectArgs(1);
    const QString connectionString = Call.DatabaseText(1);
    TDatabaseConnection& db = Connection(Call);
    if (db.Connected())
        throw EQuorimaError::FromMessageRow(kStillConnected);
    TRunWait wait(Call.Host());
    const QString project = Call.Quorima().FullFileName();
    const QString folder = project.isEmpty() ? QString() : QFileInfo(project).absolutePath();
    const bool connected = Served(Call, [&] { return db.Connect(connectionString, folder, &wait); });
    if (!connected)
        TScriptWrites::Of(Call.Host()).RaiseRefused();
    Call.PushFlag(connected);
    ChargeHeldMemory(Call, db);
    return 1;
}

int db_active(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    Call.PushFlag(Connection(Call).Connected());
    return 1;
}

int db_disconnect(TPackageCall& Call)
{
    Call.ExpectArgs(0);
    TDatabaseConnection& db = OpenConnection(Call);
    db.Disconnect();
    ChargeHeldMemory(Call, db);
    Call.PushFlag(!db.Connected());
    return 1;
}

int db_query_execute(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const QString statement = Call.DatabaseText(1);
    TDatabaseConnection& db = OpenConnection(Call);
    TWaitCursor cursor(TWaitCursor::Animated);
    TRunWait wait(Call.Host());
    Served(Call, [&] { db.Execute(statement, &wait, Call.Host().MemoryLeft()); });
    ChargeHeldMemory(Call, db);
    Call.PushFlag(true);
    return 1;
}

int db_query_select(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    TTable* table = Call.Table(1);
    const QString query = Call.DatabaseText(2);
    TDatabaseConnection& db = OpenConnection(Call);
    TWaitCursor cursor(TWaitCursor::Animated);
    TRunWait wait(Call.Host());
    TQuorimaLua& host = Call.Host();
    const TDatabaseConnection::TQueryResult result = Served(Call, [&] { return db.Select(query, &wait, host.MemoryLeft()); });
    ChargeHeldMemory(Call, db);
    if (!result.HasResultSet)
        return 0;
    // The table's old rows go; what the result takes counts against the run's memory.
    size_t replaced = 0;
    for (const auto& field : table->Fields())
        for (const QString& value : field->Data())
            replaced += TQuorimaLua::TableMemoryOf(value);
    host.ChargeTableMemory(result.Memory);
    ReplaceTableWithQueryResult(*table, result);
    host.ReleaseTableMemory(replaced);
    Call.PushFlag(true);
    return 1;
}

} // namespace

void AddDatabaseFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"db_connect", db_connect},
        {"db_active", db_active},
        {"db_disconnect", db_disconnect},
        {"db_query_execute", db_query_execute},
        {"db_query_select", db_query_select},
    });
}
