#include "model/AtomicFile.h"

#include "model/FilePlace.h"
#include "model/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

EFileError FileError(int Row, const QString& FileName, const QString& Reason)
{
    return RowError<EFileError>(Row, {QDir::toNativeSeparators(FileName), SystemErrorText(Reason)});
}

// The longest file name most Linux file systems take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

// A symbolic link is saved through, however many links the chain has: the file at its end gets
// the new content, the links stay. A chain that ends at nothing, or goes round, means no file
// that could be told, and is refused. The file is the one the kernel reaches (FilePlace.h), the
// place a script's write was checked at.
QString SaveTarget(const QString& FileName)
{
    const TFilePlace place = ReachFilePlace(FileName, true);
    if (place.Failure != 0)
        throw CannotWriteError(FileName, qt_error_string(place.Failure));
    struct stat name {};
    const bool link = ::lstat(QFile::encodeName(FileName).constData(), &name) == 0 && S_ISLNK(name.st_mode);
    if (link && !place.Exists)
        throw CannotWriteError(FileName, FormatText(MessageText(472), {QDir::toNativeSeparators(place.Path)}));
    return place.Path; // a new file, or a failure the save itself reports
}

// The temporary file of a save: one name per target, so that the next save of the file takes
// over what a save cut short by a crash or a power cut left behind, rather than each leaving one
// more. Hidden, beside the target, on the same file system for the rename.
QString TemporaryName(const QString& Target)
{
    const QFileInfo info(Target);
    QString name = u'.' + info.fileName() + QStringLiteral(".saving");
    if (QFile::encodeName(name).size() > kMaxNameBytes)
        name = u'.'
            + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha1).toHex())
            + QStringLiteral(".saving");
    return info.dir().filePath(name);
}

// Writes all Size bytes, however many calls the system takes for them; false with errno set when
// it stops short.
bool WriteAll(int Fd, const char* Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t written = ::write(Fd, Data, size_t(std::min<qint64>(Size, qint64(1) << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        Data += written;
        Size -= written;
    }
    return true;
}

// The temporary file as the writer sees it: each write reaches the file whole or fails with the
// system's reason, and once one has failed every later one fails too, so that an encoder that
// does not look at what its writes return cannot make a gap in the content.
class TSaveDevice : public QIODevice {
public:
    explicit TSaveDevice(int Fd) : fFd(Fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    // The errno of the first failed write; 0 while all went well.
    int Failure() const { return fFailure; }
    // The bytes that reached the file.
    qint64 Written() const { return fWritten; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        if (fFailure == 0 && !WriteAll(fFd, Data, Size)) {
            fFailure = errno;
            setErrorString(qt_error_string(fFailure));
        }
        if (fFailure != 0)
            return -1;
        fWritten += Size;
        return Size;
    }

private:
    int fFd;
    int fFailure = 0;
    qint64 fWritten = 0;
};

// One save in progress: the temporary file, held locked so that two saves of the same file never
// write into each other, and either renamed over the target or removed.
class TAtomicSave {
public:
    explicit TAtomicSave(const QString& FileName)
        : fFileName(FileName), fTarget(SaveTarget(FileName)), fTemporary(QFile::encodeName(TemporaryName(fTarget)))
    {
        fFd = OpenTemporary();
    }
    // A save that did not commit takes its temporary file away.
    ~TAtomicSave()
    {
        if (fFd >= 0) {
            ::unlink(fTemporary.constData());
            ::close(fFd);
        }
    }
    TAtomicSave(const TAtomicSave&) = delete;
    TAtomicSave& operator=(const TAtomicSave&) = delete;

    int Fd() const { return fFd; }

    // The content written is on the disk under the target's name, or the failure is raised and
    // the target is as it was. Size is what the writer handed over.
    void Commit(qint64 Size)
    {
        // A file that holds other than what was written (another process at the temporary file,
        // however unlikely) is not put in the target's place.
        struct stat written {};
        if (::fstat(fFd, &written) != 0)
            Fail(errno);
        if (written.st_size != Size)
            Fail(EIO);
        KeepPermissions();
        if (::fsync(fFd) != 0 && errno != EINVAL)
            Fail(errno);
        // Renamed while still locked, so that a save waiting for the lock finds the name free.
        if (::rename(fTemporary.constData(), QFile::encodeName(fTarget).constData()) != 0)
            Fail(errno);
        if (::close(std::exchange(fFd, -1)) != 0)
            Fail(errno);
        SyncFolder();
    }

    // Raises the failure of the save; the destructor removes the temporary file.
    [[noreturn]] void Fail(int Reason) const { Fail(qt_error_string(Reason)); }
    [[noreturn]] void Fail(const QString& Reason) const { throw CannotWriteError(fFileName, Reason); }

private:
    // The temporary file, open, locked and still under its name. A second save of the same file
    // waits here for the first; when that one renamed or removed the file meanwhile, the name is
    // taken anew. Nothing is removed here: until the lock is held the file may be another save's.
    int OpenTemporary() const
    {
        for (;;) {
            const int fd = ::open(fTemporary.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0)
                Fail(errno);
            int locked;
            while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat held {}, named {};
            if (locked != 0 || ::fstat(fd, &held) != 0) {
                const int reason = errno;
                ::close(fd);
                Fail(reason);
            }
            if (::stat(fTemporary.constData(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
                ::close(fd);
                continue;
            }
            // What an earlier save left behind is written over.
            if (::ftruncate(fd, 0) != 0) {
                const int reason = errno;
                ::unlink(fTemporary.constData());
                ::close(fd);
                Fail(reason);
            }
            return fd;
        }
    }

    // The file keeps the permissions it had.
    void KeepPermissions() const
    {
        struct stat old {};
        if (::stat(QFile::encodeName(fTarget).constData(), &old) == 0 && ::fchmod(fFd, old.st_mode & 07777) != 0)
            Fail(errno);
    }

    // The rename is on the disk only once the folder is: until then a power cut may bring back
    // the old file, or no file at all where there was none.
    void SyncFolder() const
    {
        const int folder = ::open(QFile::encodeName(QFileInfo(fTarget).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            Fail(errno);
        const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
        const int reason = errno;
        ::close(folder);
        if (!synced)
            Fail(reason);
    }

    QString fFileName;
    QString fTarget;
    QByteArray fTemporary;
    int fFd = -1;
};

} // namespace

EFileError CannotReadError(const QString& FileName, const QString& Reason)
{
    return FileError(201, FileName, Reason);
}

EFileError CannotWriteError(const QString& FileName, const QString& Reason)
{
    return FileError(200, FileName, Reason);
}

QByteArray ReadWholeFile(const QString& FileName)
{
    QFile file;
    OpenRegularFileOrFail(file, FileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CannotReadError(FileName, file.errorString());
    return bytes;
}

class TFileSave::TState {
public:
    explicit TState(const QString& FileName) : Save(FileName), Device(Save.Fd()) {}
    TAtomicSave Save;
    TSaveDevice Device;
};

TFileSave::TFileSave(const QString& FileName) : fState(std::make_unique<TState>(FileName)) {}

TFileSave::~TFileSave() = default;

QIODevice& TFileSave::Device()
{
    return fState->Device;
}

void TFileSave::Commit()
{
    if (fState->Device.Failure() != 0)
        fState->Save.Fail(fState->Device.Failure());
    fState->Save.Commit(fState->Device.Written());
}

void TFileSave::Fail(const QString& Reason) const
{
    fState->Save.Fail(Reason);
}

void SaveFileAtomically(const QString& FileName, const std::function<void(QIODevice&)>& Writer)
{
    TFileSave save(FileName); // a throw from here on removes the temporary file
    Writer(save.Device());
    save.Commit();
}

void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    SaveFileAtomically(FileName, [&Bytes](QIODevice& File) { File.write(Bytes); });
}

void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes, const std::function<void()>& BetweenSlices)
{
    // Long enough that the calls cost nothing next to the writing, short enough to be written in
    // a few milliseconds.
    constexpr qsizetype kSlice = qsizetype(16) << 20;
    SaveFileAtomically(FileName, [&](QIODevice& File) {
        for (qsizetype at = 0; at < Bytes.size(); at += kSlice) {
            if (at > 0 && BetweenSlices)
                BetweenSlices();
            File.write(Bytes.constData() + at, std::min(kSlice, Bytes.size() - at));
        }
    });
}
