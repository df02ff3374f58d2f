#pragma once

#include "support/LoopbackServer.h"

#include <QString>

#include <atomic>
#include <cstdint>

// A MariaDB server on 127.0.0.1 as its clients see it until it stops answering: it greets each
// connection, takes any account and password, and answers commands with "OK". Holding prepares,
// it never answers a request to prepare a statement, which Qt's driver makes while it opens a
// connection: a connect waits for ever unless the client gives up. Holding statements, it refuses
// to prepare (the driver then opens the connection) and never answers a statement after that
// prepare: the script's
// statement and the cancel that another connection sends both wait for ever. The connection it
// stops answering stays open and silent until the server ends. It counts what it holds.
class TStallingMariaDbServer {
public:
    enum THolds { shPrepares, shStatements };

    explicit TStallingMariaDbServer(THolds Holds = shPrepares);

    uint16_t Port() const { return fServer.Port(); }
    int Held() const { return fHeld; }
    // "Provider Name=MySQL;Server=127.0.0.1;Port=...;Database=...;User ID=...;Password=..."
    QString ConnectionString() const;

private:
    // Talks with one client until the server stops answering it, or it quits or goes.
    void Talk(int Client, const std::atomic<bool>& Ending);

    const THolds fHolds;
    std::atomic<int> fHeld{0};
    // Last: it serves once the rest is there, and ends before it goes.
    TLoopbackServer fServer;
};
