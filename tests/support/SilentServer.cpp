#include "support/SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TSilentServer::TSilentServer()
{
    fSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // Listening without ever accepting: the backlog holds the clients' connections.
    if (fSocket < 0 || bind(fSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fSocket, 64) != 0
        || getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    fPort = ntohs(address.sin_port);
}

TSilentServer::~TSilentServer()
{
    if (fSocket >= 0)
        close(fSocket);
}
