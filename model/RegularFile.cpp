#include "model/RegularFile.h"

#include "model/AtomicFile.h"
#include "model/Errors.h"
#include "model/TextTables.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNotRegularRow = 480;

// Why a file of this kind is not read; empty for a regular file.
QString KindReason(mode_t Mode)
{
    if (S_ISREG(Mode))
        return {};
    return S_ISDIR(Mode) ? qt_error_string(EISDIR) : MessageText(kNotRegularRow);
}

TRegularDescriptor Refused(int SystemError, const QString& Why)
{
    return {-1, SystemError, SystemErrorText(Why)};
}

TRegularDescriptor RefusedBySystem()
{
    const int error = errno;
    return Refused(error, qt_error_string(error));
}

} // namespace

TRegularDescriptor OpenRegularDescriptor(const QByteArray& Path)
{
    struct stat info {};
    if (::stat(Path.constData(), &info) != 0)
        return RefusedBySystem();
    if (const QString why = KindReason(info.st_mode); !why.isEmpty())
        return Refused(0, why);
    // Without waiting, whatever took the file's place since.
    const int fd = ::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RefusedBySystem();
    TRegularDescriptor opened{fd, 0, {}};
    if (::fstat(fd, &info) != 0)
        opened = RefusedBySystem();
    else if (const QString why = KindReason(info.st_mode); !why.isEmpty())
        opened = Refused(0, why);
    // A regular file is read the same either way; the flag goes so that no read is taken for
    // "try again".
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        opened = RefusedBySystem();
    if (opened.Fd < 0)
        ::close(fd);
    return opened;
}

bool OpenRegularFile(QFile& File, const QString& FileName, QString* Reason)
{
    TRegularDescriptor opened = OpenRegularDescriptor(QFile::encodeName(FileName));
    if (opened.Fd >= 0 && !File.open(opened.Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.Fd);
        opened = Refused(0, File.errorString());
    }
    if (opened.Fd < 0 && Reason)
        *Reason = opened.Reason;
    return opened.Fd >= 0;
}

void OpenRegularFileOrFail(QFile& File, const QString& FileName)
{
    QString reason;
    if (!OpenRegularFile(File, FileName, &reason))
        throw CannotReadError(FileName, reason);
}
