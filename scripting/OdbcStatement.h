#pragma once

#include "scripting/DatabaseConnection.h"

class TDatabaseSession;

// Statements and queries on an open ODBC connection, past Qt's driver, which reads every column
// that a driver calls INTEGER as 32 bits (the SQLite driver calls 64-bit integers so, and their
// values arrived cut) and takes a column name as long as the driver says (the SQLite driver says
// so in bytes, and names of our users' letters arrived with a zero character and garbage). Here
// names end where they end and values arrive as the driver's text, numbers of floating point as
// doubles. Connection is the driver's connection handle (SQLHDBC); Session learns the statement
// at work, to cancel it. PostgreSQL's driver hands a result over a row at a time (ConfiguredDatabase
// sets it so), and each part of a value is charged to Budget before it is kept; a statement's rows
// are passed over, with a look at the stop after each. Failures raise TDatabaseConnection::TError with
// the driver's messages.
void OdbcExecute(void* Connection, TDatabaseSession& Session, const QString& Statement,
                 const TDatabaseConnection::TRowBudget& Budget);
TDatabaseConnection::TQueryResult OdbcSelect(void* Connection, TDatabaseSession& Session, const QString& Query,
                                             TDatabaseConnection::TRowBudget& Budget);
