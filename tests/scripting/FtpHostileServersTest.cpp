// The FTP client against servers that never end what they send, send one byte a minute, or never
// answer: every call ends when the user asks to stop, a listing stays within the memory it is
// given, and a download that the disk cannot take stops with the reason and leaves nothing behind.

#include "model/AtomicFile.h"
#include "scripting/FtpClient.h"
#include "support/FullDisk.h"
#include "support/HostileFtpServer.h"
#include "support/Sanitizers.h"
#include "support/SilentServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A user who asks to stop StopAfterMs after the wait began, and notes how the waiting caller
// looked meanwhile.
class TImpatientUser : public TServerWait {
public:
    explicit TImpatientUser(qint64 StopAfterMs) : fStopAfter(StopAfterMs) { fClock.start(); }

    bool StopRequested() override
    {
        const qint64 now = fClock.elapsed();
        LongestGap = std::max(LongestGap, now - fLast);
        fLast = now;
        if (fAskedAt < 0 && now >= fStopAfter)
            fAskedAt = now;
        return fAskedAt >= 0;
    }
    void WaitingForServer() override { ++ToldWaiting; }
    // Since the user asked to stop; -1 while not asked.
    qint64 SinceAsked() const { return fAskedAt < 0 ? -1 : fClock.elapsed() - fAskedAt; }

    qint64 LongestGap = 0;
    int ToldWaiting = 0;

private:
    QElapsedTimer fClock;
    const qint64 fStopAfter;
    qint64 fLast = 0;
    qint64 fAskedAt = -1;
};

TFtpClient::TSettings SettingsFor(uint16_t Port)
{
    TFtpClient::TSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Username = QStringLiteral("Müəllim");
    settings.Password = QStringLiteral("Şifrə");
    settings.Port = Port;
    return settings;
}

// The files of a folder, hidden ones too.
QStringList FilesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size());
}

} // namespace

// Whatever the call waits for, it ends within a moment of the user's stop, the connection closed,
// and the caller's thread looks at the user all along; no temporary file of a download remains.
TEST(FtpHostileServers, EveryCallEndsWhenTheUserStops)
{
    QTemporaryDir local;
    const QString upload = local.filePath(QString::fromUtf8("Göndərilən İmtahan.bin"));
    WriteFile(upload, QByteArray(8 << 20, 'u'));
    const QString target = local.filePath(QString::fromUtf8("Yüklənən Отчёт ı.bin"));
    const auto list = [](TFtpClient& Client) { Client.List(QString()); };
    const auto download = [&](TFtpClient& Client) { Client.Get(QString::fromUtf8("Sınaq.bin"), target); };
    const struct {
        const char* Name;
        THostileFtpServer::TKind Kind;
        std::function<void(TFtpClient&)> Call;
    } cases[] = {
        {"endless listing", THostileFtpServer::hkEndlessListing, list},
        {"endless line", THostileFtpServer::hkEndlessLine, list},
        {"endless download", THostileFtpServer::hkEndlessDownload, download},
        {"listing, a byte a minute", THostileFtpServer::hkOneByteAMinute, list},
        {"download, a byte a minute", THostileFtpServer::hkOneByteAMinute, download},
        {"upload, read a byte a minute", THostileFtpServer::hkOneByteAMinute,
         [&](TFtpClient& Client) { Client.Put(upload, QString::fromUtf8("Gələn.bin")); }},
        {"no answer to a size", THostileFtpServer::hkSilentAfterLogin,
         [](TFtpClient& Client) { Client.Size(QString::fromUtf8("Ölçü.txt")); }},
        {"no answer to a new folder", THostileFtpServer::hkSilentAfterLogin,
         [](TFtpClient& Client) { Client.MakeDir(QString::fromUtf8("Yeni qovluq")); }},
        {"no passive port for a download", THostileFtpServer::hkSilentAfterLogin, download},
        {"no goodbye", THostileFtpServer::hkSilentAfterLogin, [](TFtpClient& Client) { Client.Disconnect(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const THostileFtpServer server(c.Kind);
        TFtpClient client;
        ASSERT_TRUE(client.Connect(SettingsFor(server.Port())));
        TImpatientUser user(200);
        client.SetServerWait(&user);
        EXPECT_THROW(c.Call(client), TFtpClient::TStopped);
        ASSERT_GE(user.SinceAsked(), 0);
        // A stop answered within tens of milliseconds, and the caller looking every 40 at most,
        // on a quiet machine.
        if (!UnderSanitizer) {
            EXPECT_LT(user.SinceAsked(), 1000);
            EXPECT_LT(user.LongestGap, 250);
        }
        EXPECT_EQ(user.ToldWaiting, 0);
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(FilesIn(local.path()), QStringList{QFileInfo(upload).fileName()});
    }
}

// A server that takes the connection and never greets, and one whose queue never takes it: the
// connect ends with the user's stop, long before the server timeout.
TEST(FtpHostileServers, AConnectToASilentServerEndsWhenTheUserStops)
{
    for (const auto kind : {TSilentServer::skAnswersNever, TSilentServer::skAcceptsNever}) {
        SCOPED_TRACE(int(kind));
        const TSilentServer silent(kind);
        TFtpClient client;
        TImpatientUser user(200);
        client.SetServerWait(&user);
        EXPECT_THROW(client.Connect(SettingsFor(silent.Port())), TFtpClient::TStopped);
        ASSERT_GE(user.SinceAsked(), 0);
        if (!UnderSanitizer) {
            EXPECT_LT(user.SinceAsked(), 1000);
        }
        EXPECT_FALSE(client.Connected());
    }
}

// A listing past the memory given ends as soon as it would pass it, whether it has many lines or
// one without end, and takes no more than that while it grows.
TEST(FtpHostileServers, AListingStopsAtTheMemoryGiven)
{
    constexpr size_t kMemoryLeft = 8 << 20;
    for (const auto kind : {THostileFtpServer::hkEndlessListing, THostileFtpServer::hkEndlessLine}) {
        SCOPED_TRACE(int(kind));
        const THostileFtpServer server(kind);
        TFtpClient client;
        ASSERT_TRUE(client.Connect(SettingsFor(server.Port())));
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(client.List(QString(), kMemoryLeft), TFtpClient::TOutOfMemory);
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// An endless download onto a disk with any room left stops when the disk is full, with the
// system's reason; the file that was there stays, and no temporary file remains, not even the one
// that a download killed with the program left behind.
TEST(FtpHostileServers, ADownloadStopsWithTheReasonWhenTheDiskIsFull)
{
    const THostileFtpServer server(THostileFtpServer::hkEndlessDownload);
    TFullFolder disk(qint64(1) << 20);
    const QString name = QString::fromUtf8("Nəticələr İzmir.bin");
    const QString local = disk.FilePath(name);
    disk.Put(name, "old results");
    TFtpClient client;
    ASSERT_TRUE(client.Connect(SettingsFor(server.Port())));
    for (const qint64 room : {qint64(0), disk.RoomUnit(), qint64(300) << 10}) {
        SCOPED_TRACE(room);
        disk.Put("." + name + ".saving", "left by a download that was killed");
        disk.LeaveRoom(room);
        try {
            client.Get(QString::fromUtf8("Sonsuz.bin"), local);
            ADD_FAILURE() << "the download went on to its end";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.Message(), CannotWriteError(local, qt_error_string(disk.OnTmpfs() ? ENOSPC : EFBIG)).Message());
        }
        disk.MakeRoom();
        EXPECT_EQ(disk.Files(), QStringList{name});
        EXPECT_EQ(ReadWholeFile(local), "old results");
    }
}

// A device or a pipe would give an upload bytes without end, or keep it waiting for them.
TEST(FtpHostileServers, OnlyFilesAreUploaded)
{
    const THostileFtpServer server(THostileFtpServer::hkEndlessListing);
    TFtpClient client;
    ASSERT_TRUE(client.Connect(SettingsFor(server.Port())));
    QTemporaryDir local;
    const QString pipe = local.filePath(QString::fromUtf8("Kanal ş"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& source : {QStringLiteral("/dev/zero"), pipe, local.path()})
        EXPECT_FALSE(client.Put(source, QStringLiteral("copy.bin"))) << source.toStdString();
    EXPECT_TRUE(client.Connected());
}
