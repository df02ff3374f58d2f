#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A server on 127.0.0.1 at a free port: its thread takes the connections one by one and hands each
// to Talk, which returns once it has said what it will say; the connections stay open, silent,
// until the server ends. Talk waits for its client with WaitReadable, so that it ends with the
// server.
class TLoopbackServer {
public:
    using TTalk = std::function<void(int Client, const std::atomic<bool>& Ending)>;

    explicit TLoopbackServer(TTalk Talk);
    ~TLoopbackServer();
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    uint16_t Port() const { return fPort; }

private:
    void Serve();

    const TTalk fTalk;
    int fSocket = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fEnding{false};
    // The connections taken; only the server's thread touches them until it ends.
    std::vector<int> fClients;
    std::thread fThread;
};

// Waits until Socket has something to read (or is closed): true then, false once the server ends.
bool WaitReadable(int Socket, const std::atomic<bool>& Ending);
