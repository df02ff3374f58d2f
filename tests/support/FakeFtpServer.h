#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

// A small FTP server on 127.0.0.1 for the tests of the FTP client: one session at a time, passive
// data connections, the commands a client needs (login, directories, NLST, SIZE, RETR, STOR,
// RNFR/RNTO, DELE, MKD, RMD), serving the files under Root.
class TFakeFtpServer {
public:
    TFakeFtpServer(const QString& Root, const QString& User, const QString& Password);
    ~TFakeFtpServer();
    TFakeFtpServer(const TFakeFtpServer&) = delete;
    TFakeFtpServer& operator=(const TFakeFtpServer&) = delete;

    uint16_t Port() const { return fPort; }

private:
    void Serve();
    void Session(int Control);

    QString fRoot;
    QString fUser;
    QString fPassword;
    int fListener = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fStopping{false};
    std::thread fThread;
};
