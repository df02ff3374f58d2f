#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A MariaDB server on 127.0.0.1 as its clients see it until they prepare a statement: it greets
// each connection, takes any account and password, and answers every command with "OK"; a request
// to prepare a statement it never answers, and the connection stays open and silent. Qt's driver
// prepares a statement while it opens a connection, so a connect to it waits for ever unless the
// client gives up. It counts the prepares it holds.
class TStallingMariaDbServer {
public:
    TStallingMariaDbServer();
    ~TStallingMariaDbServer();
    TStallingMariaDbServer(const TStallingMariaDbServer&) = delete;
    TStallingMariaDbServer& operator=(const TStallingMariaDbServer&) = delete;

    uint16_t Port() const { return fPort; }
    int PreparesHeld() const { return fPreparesHeld; }
    // "Provider Name=MySQL;Server=127.0.0.1;Port=...;Database=...;User ID=...;Password=..."
    QString ConnectionString() const;

private:
    void Serve();
    // Talks with one client until it prepares a statement, quits or goes.
    void Talk(int Client);

    int fSocket = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fEnding{false};
    std::atomic<int> fPreparesHeld{0};
    // The connections taken, open until the server ends; only its thread touches them.
    std::vector<int> fClients;
    std::thread fThread;
};
