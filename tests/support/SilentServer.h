#pragma once

#include <cstdint>

// A server that accepts connections on 127.0.0.1 and never says a word: the system completes every
// connection, nobody reads or writes on it. Clients that wait for a greeting wait for ever unless
// they give up by themselves.
class TSilentServer {
public:
    TSilentServer();
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    uint16_t Port() const { return fPort; }

private:
    int fSocket = -1;
    uint16_t fPort = 0;
};
