#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/Table.h"

// The one database connection of a script run, over the Qt SQL drivers. The connection string
// is a list of "key=value" items separated by ";" (keys ignore letter case):
//   Provider Name  SQLite, PostgreSQL, MySQL (MariaDB too) or ODBC
//   Server / Host, Port, Database, User ID / Username / UID, Password / PWD
// A value that holds ";" is written in double or single quotes (the quote doubled inside) or in
// braces ("}}" inside). For ODBC, Database is the data source name or a whole ODBC connection
// string (in quotes); the user and password are added to it. For SQLite, Database is a file
// that must exist (or ":memory:"): a mistyped path must not quietly make an empty database. A
// relative path is taken in the folder given to Connect (the project's), never in whatever folder
// the program was started from.
// A server that does not answer the connect is given up after ServerTimeoutSeconds().
class TDatabaseConnection {
public:
    TDatabaseConnection();
    ~TDatabaseConnection();
    TDatabaseConnection(const TDatabaseConnection&) = delete;
    TDatabaseConnection& operator=(const TDatabaseConnection&) = delete;

    // False when the string names no known provider or the database cannot be opened.
    bool Connect(const QString& ConnectionString, const QString& Folder = {});
    bool Connected() const;
    void Disconnect();

    // The driver's own error text, when a statement or query fails.
    struct TError {
        QString Message;
    };

    // Runs a statement, or several separated by ";" where the driver takes them; raises TError
    // when any of them fails.
    void Execute(const QString& Statement);

    struct TColumn {
        QString Name;
        TFieldType FieldType;
    };
    struct TQueryResult {
        bool HasResultSet = false;
        std::vector<TColumn> Columns;
        std::vector<QStringList> Rows; // values as text, nulls empty
    };
    // Runs a query; raises TError when it, or a statement after it, fails. A statement without a
    // result set (an update) gives HasResultSet false. Booleans read "-1" and "0", as the table
    // grid keeps them.
    TQueryResult Select(const QString& Query);

private:
    QString fName; // the Qt connection name, unique per object
};

// Replaces the table's fields and rows by the query's columns and values; each column's width is
// the longer of its name (2 when empty) and its longest value, times 7.62 pixels, rounded.
void ReplaceTableWithQueryResult(TTable& Table, const TDatabaseConnection::TQueryResult& Result);
