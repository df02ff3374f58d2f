#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "support/ServerProcess.h"

// A MariaDB server of the tests: a fresh data folder of its own (mariadb-install-db), listening on
// 127.0.0.1 at a free port and on a socket in its folder. The account kUser with kPassword may do
// everything in the database "exams" (utf8mb4).
class TMariaDbServer {
public:
    static constexpr const char* kUser = "examiner";
    static constexpr const char* kPassword = "Imtahan-2024";

    TMariaDbServer();
    // The one server of the test program, started on first use.
    static TMariaDbServer& Shared();

    bool Started() const { return fStarted; }
    // Why it did not start (the output of its tools and of the server); empty once it runs.
    const QString& Failure() const { return fStarted ? kNone : fFailure; }
    uint16_t Port() const { return fPort; }
    // "Provider Name=MySQL;Server=127.0.0.1;Port=...;Database=exams;User ID=...;Password=..."
    QString ConnectionString(const QString& Password = kPassword) const;

private:
    bool Start();

    inline static const QString kNone;
    QTemporaryDir fDir;
    TServerProcess fServer;
    uint16_t fPort = 0;
    bool fStarted = false;
    QString fFailure;
};
