#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "support/ServerProcess.h"

// What the database servers of the tests share: a folder of their own for the data, the server
// process, and the port on 127.0.0.1 it listens on. A server that did not start tells why.
class TDatabaseServer {
public:
    virtual ~TDatabaseServer() = default;

    bool Started() const { return fStarted; }
    // Why it did not start (the output of its tools and of the server); empty once it runs.
    const QString& Failure() const { return fStarted ? kNone : fFailure; }
    uint16_t Port() const { return fPort; }

protected:
    // Records how starting went; Started is the outcome of the derived server's start.
    void Finish(bool Started)
    {
        fStarted = Started;
        if (!Started)
            fFailure += fServer.Log();
    }

    QTemporaryDir fDir;
    TServerProcess fServer;
    uint16_t fPort = 0;
    QString fFailure;

private:
    inline static const QString kNone;
    bool fStarted = false;
};
