#include "support/StallingPostgresServer.h"

#include <sys/socket.h>

#include <string>

namespace {

// The codes of the requests that a client sends in place of a startup message.
constexpr uint32_t kTlsRequest = 80877103;
constexpr uint32_t kGssRequest = 80877104;
constexpr uint32_t kCancelRequest = 80877102;

uint32_t BigEndian(const std::string& Bytes, size_t At)
{
    return uint32_t(uint8_t(Bytes[At])) << 24 | uint32_t(uint8_t(Bytes[At + 1])) << 16 | uint32_t(uint8_t(Bytes[At + 2])) << 8 |
           uint32_t(uint8_t(Bytes[At + 3]));
}

std::string BigEndian(uint32_t Value)
{
    return {char(Value >> 24), char(Value >> 16 & 0xFF), char(Value >> 8 & 0xFF), char(Value & 0xFF)};
}

// Reads exactly Size bytes; false when the client goes or the server ends.
bool ReadExactly(int Socket, std::string& Bytes, size_t Size, const std::atomic<bool>& Ending)
{
    Bytes.assign(Size, '\0');
    for (size_t got = 0; got < Size;) {
        if (!WaitReadable(Socket, Ending))
            return false;
        const ssize_t read = recv(Socket, Bytes.data() + got, Size - got, 0);
        if (read <= 0)
            return false;
        got += size_t(read);
    }
    return true;
}

// A message without a type (the first of a connection): its body after the length.
bool ReadUntyped(int Socket, std::string& Body, const std::atomic<bool>& Ending)
{
    std::string length;
    return ReadExactly(Socket, length, 4, Ending) && BigEndian(length, 0) >= 4 &&
           ReadExactly(Socket, Body, BigEndian(length, 0) - 4, Ending);
}

// A message of a type: the type and its body after the length.
bool ReadTyped(int Socket, char& Type, std::string& Body, const std::atomic<bool>& Ending)
{
    std::string header;
    if (!ReadExactly(Socket, header, 5, Ending) || BigEndian(header, 1) < 4)
        return false;
    Type = header[0];
    return ReadExactly(Socket, Body, BigEndian(header, 1) - 4, Ending);
}

std::string Message(char Type, const std::string& Body)
{
    return Type + BigEndian(uint32_t(Body.size() + 4)) + Body;
}

std::string Parameter(const std::string& Name, const std::string& Value)
{
    return Message('S', Name + '\0' + Value + '\0');
}

void Send(int Socket, const std::string& Bytes)
{
    (void)!send(Socket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
}

const std::string kReady = Message('Z', "I");

} // namespace

TStallingPostgresServer::TStallingPostgresServer()
    : fServer([this](int Client, const std::atomic<bool>& Ending) { Talk(Client, Ending); })
{
}

QString TStallingPostgresServer::ConnectionString() const
{
    return QStringLiteral("Provider Name=PostgreSQL;Server=127.0.0.1;Port=%1;Database=imtahan;User ID=müəllim;Password=Şifrə-2")
        .arg(Port());
}

void TStallingPostgresServer::Talk(int Client, const std::atomic<bool>& Ending)
{
    std::string body;
    // Requests for TLS and GSS encryption are declined; the startup message follows.
    for (;;) {
        if (!ReadUntyped(Client, body, Ending) || body.size() < 4)
            return;
        const uint32_t code = BigEndian(body, 0);
        if (code == kCancelRequest) {
            ++fHeld;
            return;
        }
        if (code != kTlsRequest && code != kGssRequest)
            break;
        Send(Client, "N");
    }
    Send(Client, Message('R', BigEndian(0)) + Parameter("server_version", "15.5") + Parameter("client_encoding", "UTF8") +
                     Parameter("integer_datetimes", "on") + Parameter("standard_conforming_strings", "on") +
                     Message('K', BigEndian(4242) + BigEndian(1905)) + kReady);
    char type = 0;
    while (ReadTyped(Client, type, body, Ending) && type != 'X') {
        if (type == 'Q' && body.find("pg_sleep") != std::string::npos) {
            ++fHeld;
            return;
        }
        if (type == 'Q')
            Send(Client, Message('C', std::string("SET") + '\0') + kReady);
    }
}
