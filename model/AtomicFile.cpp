#include "model/AtomicFile.h"

#include "model/Errors.h"

#include <QFile>
#include <QSaveFile>

QByteArray ReadWholeFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError::CannotOpen(FileName, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError::CannotRead(FileName, file.errorString());
    return bytes;
}

void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw EFileError::CannotWrite(FileName, file.errorString());
}
