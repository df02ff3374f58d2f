#include "support/TlsListener.h"

#include <sys/socket.h>

#include <cstring>

namespace {

// PostgreSQL's SSLRequest: its length (8) and the request code 80877103, both big-endian.
constexpr unsigned char kTlsRequest[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};

} // namespace

TTlsListener::TTlsListener()
    : fServer([this](int Client, const std::atomic<bool>& Ending) {
          unsigned char request[sizeof kTlsRequest] = {};
          if (WaitReadable(Client, Ending) && recv(Client, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request) &&
              std::memcmp(request, kTlsRequest, sizeof request) == 0) {
              ++fTlsRequests;
              const char yes = 'S';
              (void)!send(Client, &yes, 1, MSG_NOSIGNAL);
          }
      })
{
}
