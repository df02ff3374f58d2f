#pragma once

#include "support/LoopbackServer.h"

#include <QString>

#include <atomic>
#include <cstdint>

// A PostgreSQL server on 127.0.0.1 as its clients see it until they run a statement that names
// pg_sleep: it declines TLS, takes any account and password, and answers every other statement
// with "done". Such a statement it never answers, nor the cancel that a client sends for it on a
// connection of its own: the statement and the cancel both wait for ever. The connections it stops
// answering stay open and silent until the server ends. It counts what it holds.
class TStallingPostgresServer {
public:
    TStallingPostgresServer();

    uint16_t Port() const { return fServer.Port(); }
    int Held() const { return fHeld; }
    // "Provider Name=PostgreSQL;Server=127.0.0.1;Port=...;Database=...;User ID=...;Password=..."
    QString ConnectionString() const;

private:
    // Talks with one client until the server stops answering it, or it ends or goes.
    void Talk(int Client, const std::atomic<bool>& Ending);

    std::atomic<int> fHeld{0};
    // Last: it serves once the count is there, and ends before it goes.
    TLoopbackServer fServer;
};
