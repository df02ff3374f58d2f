#pragma once

#include <QByteArray>
#include <QString>

// The whole content of a file; a file that cannot be opened or read raises EFileError.
QByteArray ReadWholeFile(const QString& FileName);

// Writes the bytes as the whole new content of the file, atomically: a failure raises EFileError
// and leaves an existing file as it was.
void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes);
