#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "model/Table.h"

// The one database connection of a script run, over the Qt SQL drivers. The connection string
// is a list of "key=value" items separated by ";" (keys ignore letter case):
//   Provider Name  SQLite, PostgreSQL, MySQL (MariaDB too) or ODBC
//   Server / Host, Port, Database, User ID / Username, Password
// For ODBC, Database is the data source name or a whole ODBC connection string.
class TDatabaseConnection {
public:
    TDatabaseConnection();
    ~TDatabaseConnection();
    TDatabaseConnection(const TDatabaseConnection&) = delete;
    TDatabaseConnection& operator=(const TDatabaseConnection&) = delete;

    // False when the string names no known provider or the database cannot be opened.
    bool Connect(const QString& ConnectionString);
    bool Connected() const;
    void Disconnect();

    // The driver's own error text, when a statement or query fails.
    struct TError {
        QString Message;
    };

    // Runs a statement; raises TError when it fails.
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
    // Runs a query; raises TError when it fails. A statement without a result set (an update)
    // gives HasResultSet false.
    TQueryResult Select(const QString& Query);

private:
    QString fName; // the Qt connection name, unique per object
};

// Replaces the table's fields and rows by the query's columns and values; each column's width is
// the longer of its name (2 when empty) and its longest value, times 7.62 pixels, rounded.
void ReplaceTableWithQueryResult(TTable& Table, const TDatabaseConnection::TQueryResult& Result);
