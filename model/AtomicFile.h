#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "model/Errors.h"

class QIODevice;

// The errors of a file that cannot be read or written, naming the file and the reason, in the
// current language.
EFileError CannotReadError(const QString& FileName, const QString& Reason);
EFileError CannotWriteError(const QString& FileName, const QString& Reason);

// The whole content of a file; a file that cannot be opened or read raises EFileError.
QByteArray ReadWholeFile(const QString& FileName);

// Writes the whole new content of a file atomically: Writer writes it to the device it is given
// (a temporary file beside FileName), and only a content written, flushed and synced in full
// replaces the file. Any failure, also one that shows only when the last buffered bytes reach
// the disk, raises EFileError naming the file and the reason, and leaves an existing file as it
// was. What Writer raises passes to the caller, the file again untouched.
void SaveFileAtomically(const QString& FileName, const std::function<void(QIODevice&)>& Writer);
void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes);
