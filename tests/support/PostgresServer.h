#pragma once

#include <QString>

#include "support/DatabaseServer.h"

// A PostgreSQL server of the tests: a fresh data folder of its own (initdb), password logins only,
// listening on 127.0.0.1 at a free port. The account kUser with kPassword owns the database
// "postgres".
class TPostgresServer : public TDatabaseServer {
public:
    static constexpr const char* kUser = "examiner";
    static constexpr const char* kPassword = "Imtahan-2024";

    TPostgresServer();
    // The one server of the test program, started on first use.
    static TPostgresServer& Shared();

    // "Provider Name=PostgreSQL;Server=127.0.0.1;Port=...;Database=postgres;User ID=...;Password=..."
    QString ConnectionString(const QString& User = kUser, const QString& Password = kPassword) const;

private:
    bool Start();
};
