#include "shell/QuorimaOS.h"

#include "shell/DesktopHandler.h"
#include "shell/FormZWF_Editor.h"

#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

// The desktop's opener, whose end tells whether a program took the address; it may wait for that
// program to end, so it runs on its own and its end is looked at when it comes. Without it, Qt's
// way to the desktop, which tells only whether it could start.
bool DesktopOpen(const QUrl& Url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(Url);
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, Url](int Code, QProcess::ExitStatus Status) {
        if (Status != QProcess::NormalExit || Code != 0)
            SayNotOpened(Url);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, Url](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart) {
            SayNotOpened(Url);
            process->deleteLater();
        }
    });
    process->start(opener, {Url.toString(QUrl::FullyEncoded)});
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
