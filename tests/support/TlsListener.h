#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A PostgreSQL server on 127.0.0.1 as far as a client that asks for TLS sees it: it takes every
// connection, answers the client's request for TLS with yes, and then says nothing more. The
// client sets up its TLS (with the certificate and key it was told to use) and waits for the
// handshake. It counts the clients that asked.
class TTlsListener {
public:
    TTlsListener();
    ~TTlsListener();
    TTlsListener(const TTlsListener&) = delete;
    TTlsListener& operator=(const TTlsListener&) = delete;

    uint16_t Port() const { return fPort; }
    int TlsRequests() const { return fTlsRequests; }

private:
    void Serve();

    int fSocket = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fEnding{false};
    std::atomic<int> fTlsRequests{0};
    // The connections taken, open until the listener ends; only its thread touches them.
    std::vector<int> fClients;
    std::thread fThread;
};
