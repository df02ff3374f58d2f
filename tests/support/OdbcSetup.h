#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

// The ODBC configuration of the tests, in a folder of their own that unixODBC is pointed at
// (ODBCSYSINI, ODBCINI): the drivers "PostgreSQL Unicode" and "SQLite3" of the system's packages
// and the data source kPostgresDsn on the given PostgreSQL port. Nothing of the system's own
// configuration is read or changed.
class TOdbcSetup {
public:
    static constexpr const char* kPostgresDsn = "Exams";

    // The one configuration of the test program, made on first use for PostgresPort.
    static TOdbcSetup& Shared(uint16_t PostgresPort);

    bool Ready() const { return fReady; }
    const QString& Failure() const { return fFailure; }

private:
    explicit TOdbcSetup(uint16_t PostgresPort);

    QTemporaryDir fDir;
    bool fReady = false;
    QString fFailure;
};
