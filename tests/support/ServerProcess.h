#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// A server program that a test fixture starts on this machine: a child process that dies with the
// test program, however that ends, so that no server outlives its tests. Database servers refuse
// to run as root (as CI runs): when the test program is root, an unprivileged server runs as the
// user "nobody".
class TServerProcess {
public:
    TServerProcess() = default;
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    enum TUser { tuCurrent, tuUnprivileged };

    // Starts Program with Arguments; false when it cannot start.
    bool Start(const QString& Program, const QStringList& Arguments, TUser User);
    // Waits until the server has written Text (its "ready" line); false after TimeoutMs or when it
    // ended first.
    bool WaitForOutput(const QString& Text, int TimeoutMs);
    // Stops the server (a polite signal first) and waits for it.
    void Stop();
    bool Running() const;
    // What the server wrote to standard error and output so far.
    QString Log();

    // Runs a one-off command (an installer of data folders) as an unprivileged server would run;
    // true when it exits with 0. Its output goes to Output.
    static bool RunCommand(const QString& Program, const QStringList& Arguments, QString& Output);
    // A directory that the server's user owns (the temporary folders of the tests belong to root).
    static bool GiveToServerUser(const QString& Path);
    // The full path of a program, looked up in PATH and then in the system's folders (/usr/sbin
    // is not in every PATH).
    static QString Program(const QString& Name);
    // A TCP port on 127.0.0.1 that nothing listens on just now.
    static uint16_t FreePort();

private:
    std::unique_ptr<QProcess> fProcess;
    QByteArray fOutput;
};
