#include "support/StallingMariaDbServer.h"

#include <sys/socket.h>

#include <string>

namespace {

// The client and server abilities of MariaDB's protocol that the greeting offers: long
// passwords and flags, a database at connect, protocol 4.1, transactions, the secure password
// exchange, several statements and results, and named authentication methods. No TLS.
constexpr uint32_t kCapabilities = 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000;
constexpr unsigned char kQuit = 0x01;
constexpr unsigned char kQuery = 0x03;
constexpr unsigned char kPrepare = 0x16;
constexpr unsigned char kCloseStatement = 0x19; // answered by nothing

// Reads exactly Size bytes; false when the client goes or the server ends.
bool ReadExactly(int Socket, char* Buffer, size_t Size, const std::atomic<bool>& Ending)
{
    for (size_t got = 0; got < Size;) {
        if (!WaitReadable(Socket, Ending))
            return false;
        const ssize_t read = recv(Socket, Buffer + got, Size - got, 0);
        if (read <= 0)
            return false;
        got += size_t(read);
    }
    return true;
}

// One packet of the client: its payload; false when the client goes or the server ends.
bool ReadPacket(int Socket, std::string& Payload, const std::atomic<bool>& Ending)
{
    char header[4];
    if (!ReadExactly(Socket, header, sizeof header, Ending))
        return false;
    const size_t size = size_t(uint8_t(header[0])) | size_t(uint8_t(header[1])) << 8 | size_t(uint8_t(header[2])) << 16;
    Payload.assign(size, '\0');
    return ReadExactly(Socket, Payload.data(), size, Ending);
}

void SendPacket(int Socket, const std::string& Payload, uint8_t Sequence)
{
    const size_t size = Payload.size();
    std::string packet{char(size & 0xFF), char(size >> 8 & 0xFF), char(size >> 16 & 0xFF), char(Sequence)};
    packet += Payload;
    (void)!send(Socket, packet.data(), packet.size(), MSG_NOSIGNAL);
}

std::string LittleEndian(uint32_t Value, int Bytes)
{
    std::string bytes;
    for (int i = 0; i < Bytes; ++i)
        bytes += char(Value >> (8 * i) & 0xFF);
    return bytes;
}

// The server's greeting (protocol 10), with the native password method.
std::string Greeting()
{
    std::string greeting{'\x0a'};
    greeting += std::string("5.5.5-10.11.6-MariaDB") + '\0';
    greeting += LittleEndian(7, 4);             // the connection's number
    greeting += std::string("Qaçaq-19", 8) + '\0'; // the first part of the password scramble
    greeting += LittleEndian(kCapabilities & 0xFFFF, 2);
    greeting += char(45);                       // utf8mb4_general_ci
    greeting += LittleEndian(0x0002, 2);        // autocommit
    greeting += LittleEndian(kCapabilities >> 16, 2);
    greeting += char(21);                       // the scramble's length with its end
    greeting += std::string(10, '\0');
    greeting += std::string("Şəhər-2026-x", 12) + '\0';
    greeting += std::string("mysql_native_password") + '\0';
    return greeting;
}

const std::string kOk{'\0', '\0', '\0', '\x02', '\0', '\0', '\0'};
// ER_UNSUPPORTED_PS (1295)
const std::string kNoPrepares = std::string("\xff\x0f\x05#HY000", 9) + "This command is not supported in the prepared statement protocol yet";

} // namespace

TStallingMariaDbServer::TStallingMariaDbServer(THolds Holds)
    : fHolds(Holds), fServer([this](int Client, const std::atomic<bool>& Ending) { Talk(Client, Ending); })
{
}

QString TStallingMariaDbServer::ConnectionString() const
{
    return QStringLiteral("Provider Name=MySQL;Server=127.0.0.1;Port=%1;Database=imtahanlar;User ID=müəllim;Password=Şifrə-1")
        .arg(Port());
}

void TStallingMariaDbServer::Talk(int Client, const std::atomic<bool>& Ending)
{
    SendPacket(Client, Greeting(), 0);
    std::string payload;
    // The client's answer, with its account and password: taken.
    if (!ReadPacket(Client, payload, Ending))
        return;
    SendPacket(Client, kOk, 2);
    // Qt's driver opens a connection with statements of its own (the character set), and tries a
    // prepare last.
    bool opened = false;
    while (ReadPacket(Client, payload, Ending)) {
        const uint8_t command = payload.empty() ? 0 : uint8_t(payload[0]);
        if ((command == kPrepare && fHolds == shPrepares) || (command == kQuery && opened && fHolds == shStatements)) {
            ++fHeld;
            return;
        }
        if (command == kQuit)
            return;
        opened = opened || command == kPrepare;
        if (command == kPrepare)
            SendPacket(Client, kNoPrepares, 1);
        else if (command != kCloseStatement)
            SendPacket(Client, kOk, 1);
    }
}
