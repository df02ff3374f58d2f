#include "model/FilePlace.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest chain of links the system follows.
constexpr int kMostLinks = 40;

QString Below(const QString& Folder, const QString& Part)
{
    return Folder.endsWith(u'/') ? Folder + Part : Folder + u'/' + Part;
}

QString ParentOf(const QString& Folder)
{
    const qsizetype slash = Folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : Folder.left(slash);
}

// What the link holds, as written; empty with errno set when it cannot be read.
QString LinkText(const QString& Link)
{
    char target[4096];
    const ssize_t size = ::readlink(QFile::encodeName(Link).constData(), target, sizeof target);
    if (size == ssize_t(sizeof target))
        errno = ENAMETOOLONG;
    if (size <= 0 || size == ssize_t(sizeof target)) {
        if (size == 0)
            errno = ENOENT;
        return {};
    }
    return QFile::decodeName(QByteArray(target, size));
}

} // namespace

TFilePlace ReachFilePlace(const QString& Name, bool FollowLast)
{
    QStringList rest = (Name.startsWith(u'/') ? Name : QDir::currentPath() + u'/' + Name).split(u'/', Qt::SkipEmptyParts);
    TFilePlace place;
    QString at = QStringLiteral("/");
    for (int links = 0; !rest.isEmpty();) {
        const QString part = rest.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            at = ParentOf(at);
            continue;
        }
        const QString next = Below(at, part);
        struct stat file {};
        if (::lstat(QFile::encodeName(next).constData(), &file) != 0) {
            // Nothing there yet: the rest is written below it (and fails when it opens, if it
            // needs a folder that is not there).
            place.Path = QDir::cleanPath(rest.isEmpty() ? next : next + u'/' + rest.join(u'/'));
            return place;
        }
        if (!S_ISLNK(file.st_mode) || (rest.isEmpty() && !FollowLast)) {
            at = next;
            continue;
        }
        const QString target = ++links > kMostLinks ? QString() : LinkText(next);
        if (target.isEmpty()) {
            place.Failure = links > kMostLinks ? ELOOP : errno;
            place.Path = next;
            return place;
        }
        if (target.startsWith(u'/'))
            at = QStringLiteral("/");
        rest = target.split(u'/', Qt::SkipEmptyParts) + rest;
    }
    place.Path = at;
    place.Exists = true;
    return place;
}
