// The database functions of the package: one connection per script run, statements, and queries
// whose result replaces a project table.

#include "scripting/PackageFamilies.h"

#include "model/Errors.h"
#include "model/Quorima.h"
#include "model/WaitCursor.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/PackageCall.h"
#include "scripting/QuorimaLua.h"

#include <QFileInfo>

namespace {

constexpr int kNotConnected = 113;
constexpr int kStillConnected = 114;

TDatabaseConnection& Connection(TPackageCall& Call)
{
    return Call.Host().RunResource<TDatabaseConnection>();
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
    const QString connectionString = Call.Text(1);
    TDatabaseConnection& db = Connection(Call);
    if (db.Connected())
        throw EQuorimaError::FromMessageRow(kStillConnected);
    const QString project = Call.Quorima().FullFileName();
    Call.PushFlag(db.Connect(connectionString, project.isEmpty() ? QString() : QFileInfo(project).absolutePath()));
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
    Call.PushFlag(!db.Connected());
    return 1;
}

int db_query_execute(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    const QString statement = Call.Text(1);
    TDatabaseConnection& db = OpenConnection(Call);
    TWaitCursor cursor(TWaitCursor::Animated);
    try {
        db.Execute(statement);
    } catch (const TDatabaseConnection::TError& error) {
        throw EQuorimaError(error.Message); // ends the run with the driver's own text
    }
    Call.PushFlag(true);
    return 1;
}

int db_query_select(TPackageCall& Call)
{
    Call.ExpectArgs(2);
    TTable* table = Call.Table(1);
    const QString query = Call.Text(2);
    TDatabaseConnection& db = OpenConnection(Call);
    TWaitCursor cursor(TWaitCursor::Animated);
    TDatabaseConnection::TQueryResult result;
    try {
        result = db.Select(query);
    } catch (const TDatabaseConnection::TError& error) {
        throw EQuorimaError(error.Message);
    }
    if (!result.HasResultSet)
        return 0;
    ReplaceTableWithQueryResult(*table, result);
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
