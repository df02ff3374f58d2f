#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A folder on a file system with no room left, where writing a file fails at the latest when its
// bytes are flushed, as on a full disk.
//
// Where the test may mount (root, with a mount namespace of its own), the folder is a real 64 KiB
// tmpfs, mounted in a private mount namespace of the calling thread (which the thread keeps: a copy
// of the system's, so nothing else changes for it) and unmounted with the folder; Fill writes a
// filler file until the file system says it is full. Elsewhere the process's file-size
// limit stands in for the full disk: Fill lowers it to nothing (with SIGXFSZ ignored, so that a
// write fails with EFBIG instead of ending the process), and every file write of the process
// fails until the folder is destroyed. Setting ZENTAVIO_TEST_SIZE_LIMIT chooses the stand-in.
class TFullFolder {
public:
    TFullFolder();
    ~TFullFolder();
    TFullFolder(const TFullFolder&) = delete;
    TFullFolder& operator=(const TFullFolder&) = delete;

    // True on a real tmpfs; false where the file-size limit stands in.
    bool OnTmpfs() const { return fMount != nullptr; }
    const QString& Path() const { return fPath; }
    QString FilePath(const QString& Name) const;

    // Writes a file while there is room: the files a test expects to survive.
    void Put(const QString& Name, const QByteArray& Bytes) const;
    // Leaves no room for another byte.
    void Fill();
    // The tmpfs read-only (only on a tmpfs; false elsewhere).
    bool MakeReadOnly();
    // The files of the folder, by name, without the filler.
    QStringList Files() const;

private:
    struct TMount;
    struct TSizeLimit;

    QTemporaryDir fFolder;
    QString fPath;
    std::unique_ptr<TMount> fMount;
    std::unique_ptr<TSizeLimit> fSizeLimit;
};
