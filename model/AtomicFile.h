#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes as the whole new content of the file, atomically: a failure raises EFileError
// and leaves an existing file as it was.
void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes);
