#include "model/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

EFileError FileError(int Row, const QString& FileName, const QString& Reason)
{
    return RowError<EFileError>(Row, {QDir::toNativeSeparators(FileName), SystemErrorText(Reason)});
}

// Pushes the written bytes to the disk; some file systems tell of a full disk only here. The
// reason, or an empty text when all went well.
QString SyncFailure(QSaveFile& File)
{
    if (!File.flush() || File.error() != QFileDevice::NoError)
        return File.errorString();
    if (File.handle() >= 0 && ::fsync(File.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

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
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotReadError(FileName, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CannotReadError(FileName, file.errorString());
    return bytes;
}

void SaveFileAtomically(const QString& FileName, const std::function<void(QIODevice&)>& Writer)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw CannotWriteError(FileName, file.errorString());
    Writer(file); // a throw leaves the temporary file to QSaveFile, which removes it
    // commit() of Qt 6.4 calls a content good whose last buffered bytes never reached the disk:
    // a full disk shows only when the buffer is flushed, so that is looked at first.
    if (const QString reason = SyncFailure(file); !reason.isEmpty()) {
        file.cancelWriting();
        throw CannotWriteError(FileName, reason);
    }
    if (!file.commit())
        throw CannotWriteError(FileName, file.errorString());
}

void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    // A short write leaves its error on the device, where the step above finds it.
    SaveFileAtomically(FileName, [&Bytes](QIODevice& File) { File.write(Bytes); });
}
