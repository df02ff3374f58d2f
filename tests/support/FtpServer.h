#pragma once

#include <QString>
#include <cstdint>

#include "support/ServerProcess.h"

// An FTP server of the tests (pyftpdlib of the system's Python): one account whose home is Root,
// with every right, on 127.0.0.1 at a port of its own choosing, passive data connections. Names
// on the control connection are read and written in Encoding ("utf-8" as the FTP standard for
// international names asks, or another Python codec such as "latin-1").
class TFtpServer {
public:
    TFtpServer(const QString& Root, const QString& User, const QString& Password,
               const QString& Encoding = QStringLiteral("utf-8"));

    bool Started() const { return fPort != 0; }
    QString Failure() { return fServer.Log(); }
    uint16_t Port() const { return fPort; }
    // Ends the server; clients then find nothing listening on its port.
    void Stop() { fServer.Stop(); }

private:
    TServerProcess fServer;
    uint16_t fPort = 0;
};
