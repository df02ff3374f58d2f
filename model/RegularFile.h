#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// A regular file opened for reading as OpenRegularFile opens it, on the level of the system: its
// descriptor (blocking, closed on exec), or -1 with the reason in the current language and the
// system's error number (0 when the name is no regular file).
struct TRegularDescriptor {
    int Fd = -1;
    int SystemError = 0;
    QString Reason;
};
TRegularDescriptor OpenRegularDescriptor(const QByteArray& Path);

// Opens File for reading FileName when that names a regular file, and never waits: a named pipe,
// a socket, a device or a folder under the name is refused before it is opened (opening a pipe for
// reading waits for a writer; a device may act on being opened), and so is one put in the file's
// place meanwhile. The file is opened by its descriptor, so File keeps no name: callers keep it.
// False, with the reason in the current language, when the file cannot be opened.
bool OpenRegularFile(QFile& File, const QString& FileName, QString* Reason = nullptr);

// The same; raises EFileError naming the file and the reason.
void OpenRegularFileOrFail(QFile& File, const QString& FileName);
