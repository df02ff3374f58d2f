#include "scripting/DesktopHandOver.h"

#include "model/Errors.h"
#include "model/FilePlace.h"
#include "model/ModalWindows.h"
#include "model/Quorima.h"
#include "model/ShownText.h"
#include "model/TextTables.h"
#include "scripting/QuorimaLua.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kWantsToHandOver = 467;
constexpr int kMayStartAProgram = 468;
constexpr int kHandOverRefused = 469;

// The kinds the desktop opens in a viewer, which shows the file and runs nothing it holds.
bool IsViewerKind(const QMimeType& Type)
{
    static const QStringList kinds{
        QStringLiteral("application/pdf"),
        QStringLiteral("text/html"),
        QStringLiteral("application/xhtml+xml"),
        QStringLiteral("text/plain"),
        QStringLiteral("text/csv"),
        QStringLiteral("text/tab-separated-values"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
    };
    return Type.isValid() && (Type.name().startsWith(u"image/") || kinds.contains(Type.name()));
}

// A regular file the desktop opens in a viewer: the kind its name gives and the kind its name and
// content give together are viewer kinds, and its content is of a viewer kind or of what the
// name's kind is made of (a workbook is a zip archive).
bool OpensInAViewer(const QString& Path)
{
    if (!QFileInfo(Path).isFile())
        return false;
    const QMimeDatabase types;
    const QMimeType byName = types.mimeTypeForFile(Path, QMimeDatabase::MatchExtension);
    const QMimeType byContent = types.mimeTypeForFile(Path, QMimeDatabase::MatchContent);
    return IsViewerKind(byName) && IsViewerKind(types.mimeTypeForFile(Path, QMimeDatabase::MatchDefault))
        && (IsViewerKind(byContent) || byName.inherits(byContent.name()));
}

// Returns when What may go to the desktop, asking the user; raises naming it otherwise.
void AskBeforeHandingOver(const QString& What)
{
    if (!ModalWindows().AllowScriptWrite(What, FormatText(MessageText(kWantsToHandOver), {VisibleCharacters(What)}),
                                         MessageText(kMayStartAProgram)))
        throw EQuorimaError::FromMessageRow(kHandOverRefused, {What});
}

// The folder a relative name is taken from: the project's, or the program's without a project.
QString BaseFolder(TQuorimaLua& Host)
{
    const TQuorima* quorima = Host.Quorima();
    if (!quorima || quorima->FullFileName().isEmpty())
        return QDir::currentPath();
    return QFileInfo(quorima->FullFileName()).absolutePath();
}

QString Absolute(TQuorimaLua& Host, const QString& Name)
{
    return Name.startsWith(u'/') ? Name : BaseFolder(Host) + u'/' + Name;
}

// The local file, as the kernel reaches it, once it may go to the desktop.
QString CheckedFile(const QString& Name)
{
    const QString path = ReachFilePlace(Name, true).Path;
    if (!OpensInAViewer(path))
        AskBeforeHandingOver(path);
    return path;
}

// The scheme an address starts with, in small letters; empty for a name without one.
QString SchemeOf(const QString& Text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(Text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

} // namespace

QString DesktopAddress(TQuorimaLua& Host, const QString& Text)
{
    const QString scheme = SchemeOf(Text);
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return Text;
    if (scheme == u"file")
        return QUrl::fromLocalFile(CheckedFile(Absolute(Host, QUrl(Text).toLocalFile()))).toString();
    if (!scheme.isEmpty()) {
        AskBeforeHandingOver(Text);
        return Text;
    }
    // A name without a scheme: a file when it names one (beside the project when relative), an
    // address of the web otherwise ("www.example.org").
    const QString file = Absolute(Host, Text);
    if (Text.startsWith(u'/') || QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return QUrl::fromLocalFile(CheckedFile(file)).toString();
    return Text;
}

QString DesktopFile(TQuorimaLua& Host, const QString& FileName)
{
    return CheckedFile(Absolute(Host, FileName));
}
