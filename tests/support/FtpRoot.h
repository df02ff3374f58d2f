#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "support/FtpServer.h"

// The home folder of an FTP server of the tests and the server on it, with one account; the
// helpers read and write the files that the server serves.
class TFtpRoot {
public:
    static constexpr const char* kUser = "Teacher";
    static constexpr const char* kPassword = "Secret";

    explicit TFtpRoot(const QString& Encoding = QStringLiteral("utf-8"))
        : Server(Folder.path(), kUser, kPassword, Encoding)
    {
    }

    // The UTF-8 server of the test program, started on first use and emptied for each test.
    static TFtpRoot& SharedEmpty()
    {
        static TFtpRoot root;
        for (const QFileInfo& entry : QDir(root.Folder.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
        return root;
    }

    QString Path(const QString& Name) const { return Folder.filePath(Name); }
    void Write(const QString& Name, const QByteArray& Bytes) const
    {
        QDir().mkpath(QFileInfo(Path(Name)).path());
        QFile file(Path(Name));
        if (file.open(QIODevice::WriteOnly))
            file.write(Bytes);
    }
    QByteArray Read(const QString& Name) const
    {
        QFile file(Path(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool Exists(const QString& Name) const { return QFileInfo::exists(Path(Name)); }
    // Everything in the folder, for tests that show nothing was created.
    QStringList Entries() const
    {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir Folder;
    TFtpServer Server;
};
