#include "shell/DesktopHandler.h"

#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The value of Key in the group Group of a desktop-style key file, or a null string. One that
// is missing or cannot be read (a pipe under the name, say) names nothing.
QString KeyFileValue(const QString& FileName, QStringView Group, QStringView Key)
{
    if (!QFileInfo::exists(FileName))
        return {};
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(FileName);
    } catch (const EFileError&) {
        return {};
    }
    bool inGroup = false;
    for (const QString& read : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = read.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + Group.toString() + u']';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0 && QStringView(line).left(equals).trimmed() == Key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The string escapes of a key file's value: \s \n \t \r \\.
QString Unescaped(const QString& Value)
{
    QString result;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        if (Value[i] != u'\\' || i + 1 == Value.size()) {
            result += Value[i];
            continue;
        }
        const QChar next = Value[++i];
        result += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                  : next == u'r' ? QChar(u'\r') : next;
    }
    return result;
}

// The Exec line of the desktop entry Id, searched in the folders of applications; empty when it
// has none.
QString ExecOf(const QString& Id, const QStringList& ApplicationFolders)
{
    for (const QString& folder : ApplicationFolders) {
        const QString exec = KeyFileValue(QDir(folder).filePath(Id), u"Desktop Entry", u"Exec");
        if (!exec.isEmpty())
            return exec;
    }
    return {};
}

// The MIME type of Url and those it derives from, most special first.
QStringList TypesOf(const QUrl& Url)
{
    if (!Url.isLocalFile())
        return {QStringLiteral("x-scheme-handler/") + Url.scheme()};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Url.toLocalFile());
    return QStringList{type.name()} + type.aliases() + type.allAncestors();
}

// The entry whose Exec line opens Type: the first of the defaults that the lists name and that
// exists, else the first of those whose entries declare the type.
QString ExecFor(const QString& Type, const QStringList& ApplicationFolders)
{
    QStringList lists;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& folder : ApplicationFolders)
        lists << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& folder : ApplicationFolders)
        lists << QDir(folder).filePath(QStringLiteral("mimeinfo.cache"));
    for (const QString& list : lists) {
        const QStringView group = list.endsWith(u"mimeinfo.cache") ? u"MIME Cache" : u"Default Applications";
        for (const QString& id : KeyFileValue(list, group, Type).split(u';', Qt::SkipEmptyParts))
            if (const QString exec = ExecOf(id.trimmed(), ApplicationFolders); !exec.isEmpty())
                return exec;
    }
    return {};
}

} // namespace

QStringList DesktopExecArguments(const QString& Exec, const QString& Target)
{
    const QString line = Unescaped(Exec);
    QStringList arguments;
    QString current;
    bool inArgument = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < line.size())
                current += line[++i];
            else
                current += c;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << std::exchange(current, QString());
            inArgument = false;
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (c == u'%' && i + 1 < line.size()) {
            const QChar code = line[++i];
            inArgument = true;
            if (code == u'%')
                current += u'%';
            else if (QStringView(u"fFuU").contains(code))
                current += Target;
            // The other codes (icon, name, location, and the deprecated ones) stand for nothing here.
            else if (current.isEmpty() && (i + 1 == line.size() || line[i + 1] == u' '))
                inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

TDesktopCommand DesktopHandlerCommand(const QUrl& Url)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& type : TypesOf(Url)) {
        const QString exec = ExecFor(type, folders);
        if (exec.isEmpty())
            continue;
        QStringList arguments =
            DesktopExecArguments(exec, Url.isLocalFile() ? Url.toLocalFile() : Url.toString(QUrl::FullyEncoded));
        if (arguments.isEmpty())
            continue;
        const QString program = arguments.takeFirst();
        return {program, arguments};
    }
    return {};
}
