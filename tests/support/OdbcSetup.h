#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

// The ODBC configuration of the tests, in a folder of their own that unixODBC is pointed at
// (ODBCSYSINI, ODBCINI): the drivers "PostgreSQL Unicode", "PostgreSQL ANSI", "SQLite3" and
// "MariaDB Unicode" of the system's packages and a driver that the program does not know
// (kUnknownDriver, whose library is not there), the data source kPostgresDsn on the given
// PostgreSQL port and kSqliteDsn on a SQLite file, and what a hostile script could have written
// into the user's configuration: data sources that name the planted library
// (support/PlantedLibrary.h) as their driver (kPlantedDriverDsn), as an extension
// (kPlantedExtensionDsn) or as a translation library (kPlantedAttributesDsn), and the file data
// source PlantedDsnFile(). Nothing of the system's own configuration is read or changed.
class TOdbcSetup {
public:
    static constexpr const char* kPostgresDsn = "Exams";
    static constexpr const char* kSqliteDsn = "Qiymetler";
    static constexpr const char* kPlantedDriverDsn = "PlantedDriver";
    static constexpr const char* kPlantedExtensionDsn = "PlantedExtension";
    static constexpr const char* kPlantedAttributesDsn = "PlantedAttributes";
    static constexpr const char* kUnknownDriver = "Unknown ODBC";

    // The one configuration of the test program, made on first use for PostgresPort.
    static TOdbcSetup& Shared(uint16_t PostgresPort);

    bool Ready() const { return fReady; }
    const QString& Failure() const { return fFailure; }
    // The SQLite file of kSqliteDsn, and a file data source whose driver is the planted library.
    QString SqliteFile() const { return fDir.filePath(QStringLiteral("marks.db")); }
    QString PlantedDsnFile() const { return fDir.filePath(QStringLiteral("planted.dsn")); }

private:
    explicit TOdbcSetup(uint16_t PostgresPort);

    QTemporaryDir fDir;
    bool fReady = false;
    QString fFailure;
};
