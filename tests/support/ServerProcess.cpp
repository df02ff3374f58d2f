#include "support/ServerProcess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTcpServer>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct TServerUser {
    bool Switch = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TServerUser ServerUser()
{
    TServerUser user;
    if (geteuid() != 0)
        return user;
    if (const passwd* nobody = getpwnam("nobody")) {
        user.Switch = true;
        user.Uid = nobody->pw_uid;
        user.Gid = nobody->pw_gid;
    }
    return user;
}

// Runs in the child between fork and exec: only system calls here. The parent-death signal is set
// after the change of user, which would clear it.
void PrepareChild(QProcess& Process, TServerProcess::TUser User)
{
    const TServerUser user = User == TServerProcess::tuUnprivileged ? ServerUser() : TServerUser();
    Process.setChildProcessModifier([user] {
        if (user.Switch && (setgroups(0, nullptr) != 0 || setgid(user.Gid) != 0 || setuid(user.Uid) != 0))
            _exit(126);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

} // namespace

TServerProcess::~TServerProcess()
{
    Stop();
}

bool TServerProcess::Start(const QString& Program, const QStringList& Arguments, TUser User)
{
    fProcess = std::make_unique<QProcess>();
    fOutput.clear();
    fProcess->setProcessChannelMode(QProcess::MergedChannels);
    PrepareChild(*fProcess, User);
    fProcess->start(Program, Arguments);
    return fProcess->waitForStarted(10000);
}

bool TServerProcess::WaitForOutput(const QString& Text, int TimeoutMs)
{
    const QDeadlineTimer deadline(TimeoutMs);
    const QByteArray wanted = Text.toUtf8();
    while (!fOutput.contains(wanted)) {
        if (!Running() || deadline.hasExpired())
            return false;
        fProcess->waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 200)));
        fOutput += fProcess->readAll();
    }
    return true;
}

void TServerProcess::Stop()
{
    if (!Running())
        return;
    fProcess->terminate();
    if (!fProcess->waitForFinished(10000)) {
        fProcess->kill();
        fProcess->waitForFinished(5000);
    }
}

bool TServerProcess::Running() const
{
    return fProcess && fProcess->state() != QProcess::NotRunning;
}

QString TServerProcess::Log()
{
    if (fProcess)
        fOutput += fProcess->readAll();
    return QString::fromLocal8Bit(fOutput);
}

bool TServerProcess::RunCommand(const QString& Program, const QStringList& Arguments, QString& Output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    PrepareChild(process, tuUnprivileged);
    process.start(Program, Arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(120000);
    Output = QString::fromLocal8Bit(process.readAll());
    if (!finished)
        process.kill();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TServerProcess::GiveToServerUser(const QString& Path)
{
    const TServerUser user = ServerUser();
    return !user.Switch || chown(Path.toLocal8Bit().constData(), user.Uid, user.Gid) == 0;
}

QString TServerProcess::Program(const QString& Name)
{
    QString found = QStandardPaths::findExecutable(Name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(Name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return found.isEmpty() ? Name : found;
}

uint16_t TServerProcess::FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
