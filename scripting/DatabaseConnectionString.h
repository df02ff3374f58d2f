#pragma once

#include <QString>

class QSqlDatabase;

// What a script's connection string asks for, read and checked before any driver sees it.
struct TDatabaseSettings {
    QString Driver; // QSQLITE, QPSQL, QMYSQL or QODBC; empty when the string names no known provider
    QString Host;
    int Port = -1;
    QString Database;
    QString User;
    QString Password;
    QString Folder; // of a relative SQLite database
    bool ForceCreate = false; // a SQLite database that does not exist is made (ForceCreateDatabase=True)
};

// Reads a connection string (its form is described at TDatabaseConnection); Folder is the
// project's. A received project must not make the program run code of its own choice, and drivers
// load libraries, write files and pass options to their client libraries on the strength of
// connection-string items. Raises EQuorimaError, before anything is loaded or connected, when the
// string holds a key that is not one of ours (message 430 names it), and for ODBC when the text
// that the driver manager and the driver will read holds a key that the drivers it names do not
// need for a connection (the driver or data source, server, port, database, user, password and
// TLS mode, under each name the driver takes; a driver the program does not know takes no TLS
// mode), when a driver is named by anything but the name the system's ODBC configuration
// registers it under, or a data source names one so or holds an entry that loads code, and when
// the text is too long to reach the driver manager whole.
TDatabaseSettings ReadConnectionString(const QString& ConnectionString, const QString& Folder);

// Whether the ODBC driver manager takes the settings to a driver at all: where the text names no
// driver, unixODBC refuses a data source name longer than 32 characters, and loses the memory of
// the text's items when it does. True for the other providers.
bool DriverManagerTakes(const TDatabaseSettings& Settings);

// A Qt connection of the given name with the settings, not yet open (Qt ties it to the thread
// that opens it). A server that does not answer the connect is given up after
// ServerTimeoutSeconds().
QSqlDatabase ConfiguredDatabase(const QString& Name, const TDatabaseSettings& Settings);
