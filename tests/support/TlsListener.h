#pragma once

#include "support/LoopbackServer.h"

#include <atomic>
#include <cstdint>

// A PostgreSQL server on 127.0.0.1 as far as a client that asks for TLS sees it: it takes every
// connection, answers the client's request for TLS with yes, and then says nothing more. The
// client sets up its TLS (with the certificate and key it was told to use) and waits for the
// handshake. It counts the clients that asked.
class TTlsListener {
public:
    TTlsListener();

    uint16_t Port() const { return fServer.Port(); }
    int TlsRequests() const { return fTlsRequests; }

private:
    std::atomic<int> fTlsRequests{0};
    // Last: it serves once the count is there, and ends before it goes.
    TLoopbackServer fServer;
};

// A self-signed certificate (PEM), which libpq takes as the client's certificate before it sets up
// the client's key.
extern const char kClientCertificate[];
