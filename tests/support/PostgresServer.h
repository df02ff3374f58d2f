#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "support/ServerProcess.h"

// A PostgreSQL server of the tests: a fresh data folder of its own (initdb), password logins only,
// listening on 127.0.0.1 at a free port. The account kUser with kPassword owns the database
// "postgres".
class TPostgresServer {
public:
    static constexpr const char* kUser = "examiner";
    static constexpr const char* kPassword = "Imtahan-2024";

    TPostgresServer();
    // The one server of the test program, started on first use.
    static TPostgresServer& Shared();

    bool Started() const { return fStarted; }
    // Why it did not start (the output of its tools and of the server); empty once it runs.
    const QString& Failure() const { return fStarted ? kNone : fFailure; }
    uint16_t Port() const { return fPort; }
    // "Provider Name=PostgreSQL;Server=127.0.0.1;Port=...;Database=postgres;User ID=...;Password=..."
    QString ConnectionString(const QString& User = kUser, const QString& Password = kPassword) const;

private:
    bool Start();

    inline static const QString kNone;
    QTemporaryDir fDir;
    TServerProcess fServer;
    uint16_t fPort = 0;
    bool fStarted = false;
    QString fFailure;
};
