#include "support/TlsListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// PostgreSQL's SSLRequest: its length (8) and the request code 80877103, both big-endian.
constexpr unsigned char kTlsRequest[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};
constexpr int kLookMs = 50;

} // namespace

TTlsListener::TTlsListener()
{
    fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fSocket < 0 || bind(fSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fSocket, 16) != 0
        || getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this] { Serve(); });
}

TTlsListener::~TTlsListener()
{
    fEnding = true;
    if (fThread.joinable())
        fThread.join();
    for (const int client : fClients)
        close(client);
    if (fSocket >= 0)
        close(fSocket);
}

void TTlsListener::Serve()
{
    while (!fEnding) {
        pollfd listening{fSocket, POLLIN, 0};
        if (poll(&listening, 1, kLookMs) <= 0)
            continue;
        const int client = accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        fClients.push_back(client);
        unsigned char request[sizeof kTlsRequest] = {};
        pollfd asked{client, POLLIN, 0};
        if (poll(&asked, 1, 1000) > 0 && recv(client, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request) &&
            std::memcmp(request, kTlsRequest, sizeof request) == 0) {
            ++fTlsRequests;
            const char yes = 'S';
            (void)!send(client, &yes, 1, MSG_NOSIGNAL);
        }
    }
}
