#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "model/Errors.h"

class QIODevice;

// The errors of a file that cannot be read or written, naming the file and the reason, in the
// current language.
EFileError CannotReadError(const QString& FileName, const QString& Reason);
EFileError CannotWriteError(const QString& FileName, const QString& Reason);

// The whole content of a file; a file that cannot be opened or read raises EFileError, and so does
// a name that is no regular file (a pipe, a device, a folder), at once.
QByteArray ReadWholeFile(const QString& FileName);

// Writes the whole new content of a file atomically: Writer writes it to the device it is given
// (a temporary file beside FileName, hidden, one name per file), and only a content whose every
// byte was written and synced replaces the file; the folder is synced after the rename. A write
// that stops short fails on that device and every later write with it, whatever the writer does
// with the result, and the save then raises EFileError naming the file and the system's reason;
// so does a failed sync or rename. The old file stays byte for byte, and the temporary file is
// removed. What Writer raises passes to the caller, the file again untouched. A temporary file
// left by a save that a crash cut short is taken over by the next save of the same file; two
// saves of one file at the same time take turns.
void SaveFileAtomically(const QString& FileName, const std::function<void(QIODevice&)>& Writer);
void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes);
// The same, a slice of Bytes at a time with BetweenSlices called between two: what it raises (the
// user's stop of a script run) ends the save there, the file again untouched.
void SaveFileAtomically(const QString& FileName, const QByteArray& Bytes, const std::function<void()>& BetweenSlices);

// SaveFileAtomically for a writer that cannot hand the content over in one call (a print job
// writes sheet after sheet): the temporary file is made and locked at creation, Device takes the
// content as SaveFileAtomically's writer gets it, and Commit checks that every byte it took is in
// the file, syncs it and puts it in the file's place, or raises EFileError as SaveFileAtomically
// does. A save destroyed without Commit leaves the file as it was and takes its temporary file
// away.
class TFileSave {
public:
    explicit TFileSave(const QString& FileName);
    ~TFileSave();
    TFileSave(const TFileSave&) = delete;
    TFileSave& operator=(const TFileSave&) = delete;

    // The device may be written from another thread, as long as nothing else uses the save
    // meanwhile.
    QIODevice& Device();
    void Commit();
    // Raises the failure of the save for Reason (the system's words, as Qt gives them).
    [[noreturn]] void Fail(const QString& Reason) const;

private:
    class TState;
    std::unique_ptr<TState> fState;
};
