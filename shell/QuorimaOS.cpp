#include "shell/QuorimaOS.h"

#include "shell/DesktopHandler.h"
#include "shell/FormZWF_Editor.h"

#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

TQuorimaOS::TUrlOpener& UrlOpener()
{
    static TQuorimaOS::TUrlOpener opener;
    return opener;
}

constexpr int kNotOpened = 473;

// The user learns that the desktop did not open what they asked for (no program for its kind, or
// the desktop's opener missing), rather than nothing happening.
void SayNotOpened(const QUrl& Url)
{
    TQuorimaDialogs::ShowError(
        FormatText(MessageText(kNotOpened), {Url.isLocalFile() ? QDir::toNativeSeparators(Url.toLocalFile()) : Url.toString()}));
}

// Reaps the desktop's opener when it ends, on the window's thread, and says so when it failed.
void WatchOpener(pid_t Pid, const QUrl& Url)
{
    const int pidFd = int(syscall(SYS_pidfd_open, Pid, 0));
    if (pidFd < 0) {
        std::thread([Pid] { waitpid(Pid, nullptr, 0); }).detach();
        return;
    }
    auto* notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, Pid, pidFd, Url] {
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) != Pid)
            return;
        notifier->setEnabled(false);
        close(pidFd);
        notifier->deleteLater();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            SayNotOpened(Url);
    });
}

// The desktop's opener, whose end tells whether a program took the address; it may wait for that
// program to end, so it runs on its own and its end is looked at when it comes. It is spawned, not
// forked with the whole program and its threads. Without it, Qt's way to the desktop, which tells
// only whether it could start.
bool DesktopOpen(const QUrl& Url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(Url);
    QByteArray program = QFile::encodeName(opener);
    QByteArray address = Url.toString(QUrl::FullyEncoded).toUtf8();
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        SayNotOpened(Url);
    else
        WatchOpener(pid, Url);
    return true;
}

bool OpenUrl(const QUrl& Url)
{
    const bool taken = UrlOpener() ? UrlOpener()(Url) : DesktopOpen(Url);
    if (!taken)
        SayNotOpened(Url);
    return taken;
}

// The extension with its dot, as the name's last dot starts it; empty without a dot.
QString Extension(const QString& FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

bool TQuorimaOS::OpenPicture(const QString& FileName)
{
    // Only the two spellings the program writes count as ZWF files here.
    const QString extension = Extension(FileName);
    if (extension == u".zwf" || extension == u".ZWF")
        return EditZWFFile(FileName);
    return OpenUrl(QUrl::fromLocalFile(FileName));
}

void TQuorimaOS::ShellOpen(const QString& Url, const QStringList& Params)
{
    const QUrl url = QUrl::fromUserInput(Url);
    if (!url.isValid())
        return;
    if (!Params.isEmpty()) {
        if (const TDesktopCommand command = DesktopHandlerCommand(url); !command.Program.isEmpty()) {
            QProcess::startDetached(command.Program, command.Arguments + Params);
            return;
        }
    }
    OpenUrl(url);
}

void TQuorimaOS::SetUrlOpener(TUrlOpener Opener)
{
    UrlOpener() = std::move(Opener);
}
