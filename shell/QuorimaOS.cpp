#include "shell/QuorimaOS.h"

#include "shell/DesktopHandler.h"
#include "shell/FormZWF_Editor.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

TQuorimaOS::TUrlOpener& UrlOpener()
{
    static TQuorimaOS::TUrlOpener opener;
    return opener;
}

bool OpenUrl(const QUrl& Url)
{
    return UrlOpener() ? UrlOpener()(Url) : QDesktopServices::openUrl(Url);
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
