// Scripts of a hostile project against hostile FTP servers, run as the program runs a project's
// script, offscreen with the real stop window: each ends within a second of Escape, the window's
// thread answers all along, no temporary file remains, the memory stays under the run's cap, and
// the program goes on.

#include "model/AtomicFile.h"
#include "model/TextTables.h"
#include "scripting/QuorimaLua.h"
#include "shell/FormScriptStop.h"
#include "support/FullDisk.h"
#include "support/HostileFtpServer.h"
#include "support/LanguageScope.h"
#include "support/MemoryFolder.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"
#include "support/ShellScriptFixture.h"
#include "support/SilentServer.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include <cerrno>

namespace {

constexpr double kCapMB = double(TQuorimaLua::kMemoryLimit) / (1 << 20);
// What the program may take beyond the run's cap: the buffers of a transfer in hand.
constexpr double kMarginMB = 64;
// The longest the window's thread may keep a timer waiting: some 60 milliseconds on a quiet
// machine, a hundred at the most; a window frozen by the transfer keeps it seconds.
constexpr qint64 kMostWindowWaitMs = 500;
// Endless transfers sent slower than the client takes them, so that Escape comes before the run's
// memory is full, and a download fills no more than a little of the disk meanwhile.
constexpr int64_t kBytesPerSecond = 100 << 20;

// How long the window's thread kept a timer waiting, at the most, while it lived.
class TWindowPulse {
public:
    TWindowPulse()
    {
        fTimer.setInterval(10);
        QObject::connect(&fTimer, &QTimer::timeout, [this] {
            fLongestWait = std::max(fLongestWait, fSinceTick.restart());
        });
        fSinceTick.start();
        fTimer.start();
    }
    qint64 LongestWait() const { return std::max(fLongestWait, fSinceTick.elapsed()); }

private:
    QTimer fTimer;
    QElapsedTimer fSinceTick;
    qint64 fLongestWait = 0;
};

// What a run of a hostile script came to.
struct TRunOutcome {
    QString Failure;           // the text of the exception that ended it
    qint64 LongestWait = 0;    // of a timer on the window's thread
    double PeakGrowthMB = 0;   // of the program's resident memory
};

class FtpStop : public TShellScriptFixture {
protected:
    // Runs the script with the next stop window's Escape, when Escape is given, and notes the
    // time from Escape to the run's end.
    TRunOutcome Run(const QString& Code, bool Escape, qint64* SinceEscapeMs = nullptr)
    {
        QElapsedTimer sinceEscape;
        if (Escape)
            WhenOpened<TFormScriptStop>([&](TFormScriptStop& Window) {
                sinceEscape.start();
                QTest::keyClick(&Window, Qt::Key_Escape);
            });
        TRunOutcome outcome;
        const double before = ResidentMB();
        ResetPeakMemory();
        {
            const TWindowPulse pulse;
            try {
                Quorima.LuaExecute(QString(), Code);
            } catch (const EQuorimaError& error) {
                outcome.Failure = error.Message();
            }
            outcome.LongestWait = pulse.LongestWait();
        }
        outcome.PeakGrowthMB = PeakResidentMB() - before;
        if (SinceEscapeMs)
            *SinceEscapeMs = sinceEscape.isValid() ? sinceEscape.elapsed() : -1;
        return outcome;
    }

    QString ConnectTo(uint16_t Port) const
    {
        return QStringLiteral("project.ftp_connect('host=127.0.0.1; username=Müəllim; password=Şifrə; port=%1; "
                              "transfertype=binary')\n")
            .arg(Port);
    }
};

// The files of a folder, hidden ones too.
QStringList FilesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST_F(FtpStop, EscapeEndsEveryHostileFtpScriptWithinASecond)
{
    QTemporaryDir local(MemoryFolderTemplate());
    // The downloads land in the project's folder, where scripts write without a question.
    Quorima.SetFullFileName(local.filePath(QStringLiteral("ftp.zentavio")));
    const QString source = local.filePath(QString::fromUtf8("Göndərilən İmtahan.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(8 << 20, 'u')) == 8 << 20);
    }
    const QString target = local.filePath(QString::fromUtf8("Yüklənən Отчёт ı.bin"));
    const QString download = "project.ftp_download('Sonsuz fayl.bin', '" + target + "')";
    using TServerOf = std::function<std::shared_ptr<void>(uint16_t&)>;
    const auto hostile = [](THostileFtpServer::TKind Kind, int64_t BytesPerSecond = 0) -> TServerOf {
        return [Kind, BytesPerSecond](uint16_t& Port) {
            auto server = std::make_shared<THostileFtpServer>(Kind, BytesPerSecond);
            Port = server->Port();
            return std::shared_ptr<void>(server);
        };
    };
    const auto silent = [](TSilentServer::TKind Kind) -> TServerOf {
        return [Kind](uint16_t& Port) {
            auto server = std::make_shared<TSilentServer>(Kind);
            Port = server->Port();
            return std::shared_ptr<void>(server);
        };
    };
    const struct {
        const char* Name;
        TServerOf Server;
        bool Connected; // the script connects before the call that never ends
        QString Call;
    } cases[] = {
        {"endless listing", hostile(THostileFtpServer::hkEndlessListing, kBytesPerSecond), true,
         "project.ftp_list('')"},
        {"endless listing searched", hostile(THostileFtpServer::hkEndlessListing, kBytesPerSecond), true,
         "project.ftp_exists('Öğrenci')"},
        {"endless line", hostile(THostileFtpServer::hkEndlessLine, kBytesPerSecond), true, "project.ftp_list('')"},
        {"endless download", hostile(THostileFtpServer::hkEndlessDownload, kBytesPerSecond), true, download},
        {"listing, a byte a minute", hostile(THostileFtpServer::hkOneByteAMinute), true, "project.ftp_list('')"},
        {"download, a byte a minute", hostile(THostileFtpServer::hkOneByteAMinute), true, download},
        {"upload, read a byte a minute", hostile(THostileFtpServer::hkOneByteAMinute), true,
         "project.ftp_upload('" + source + "', 'Gələn.bin')"},
        {"no answer to a new folder", hostile(THostileFtpServer::hkSilentAfterLogin), true,
         "project.ftp_make_directory('Yeni qovluq')"},
        {"no goodbye", hostile(THostileFtpServer::hkSilentAfterLogin), true, "project.ftp_disconnect()"},
        {"a server that never answers", silent(TSilentServer::skAnswersNever), false, ""},
        {"a server that never accepts", silent(TSilentServer::skAcceptsNever), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        uint16_t port = 0;
        const std::shared_ptr<void> server = c.Server(port);
        ASSERT_NE(port, 0);
        const QString script = c.Connected ? "assert(" + ConnectTo(port).trimmed() + ")\n" + c.Call : ConnectTo(port);
        qint64 sinceEscape = -1;
        const TRunOutcome outcome = Run(script, true, &sinceEscape);
        EXPECT_EQ(outcome.Failure, MessageText(240, LanguageIndex()));
        ASSERT_GE(sinceEscape, 0);
        if (!UnderSanitizer) {
            EXPECT_LT(sinceEscape, 1000);
            EXPECT_LT(outcome.LongestWait, kMostWindowWaitMs);
            EXPECT_LT(outcome.PeakGrowthMB, kCapMB + kMarginMB);
        }
        EXPECT_EQ(FilesIn(local.path()), QStringList{QFileInfo(source).fileName()});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
}

// Left to run, an endless listing ends where the run's memory does, and an endless download where
// the disk does, each with its message and with the window alive all along; the program's memory
// stays under the cap, and no temporary file remains.
TEST_F(FtpStop, EndlessTransfersEndAtTheRunsLimits)
{
    const TLanguageScope turkish(3);
    TFullFolder disk(qint64(4) << 20);
    const QString target = disk.FilePath(QString::fromUtf8("Sınav sonuçları İzmir.bin"));
    const struct {
        const char* Name;
        THostileFtpServer::TKind Kind;
        QString Call;
        QString Message;
    } cases[] = {
        {"endless listing", THostileFtpServer::hkEndlessListing, "project.ftp_list('')", MessageText(334)},
        {"endless listing searched", THostileFtpServer::hkEndlessListing, "project.ftp_exists('Öğrenci')", MessageText(334)},
        {"endless line", THostileFtpServer::hkEndlessLine, "project.ftp_list('')", MessageText(334)},
        {"endless download", THostileFtpServer::hkEndlessDownload,
         "project.ftp_download('Sonsuz fayl.bin', '" + target + "')",
         CannotWriteError(target, qt_error_string(disk.OnTmpfs() ? ENOSPC : EFBIG)).Message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const THostileFtpServer server(c.Kind);
        disk.LeaveRoom(qint64(1) << 20);
        const TRunOutcome outcome = Run("assert(" + ConnectTo(server.Port()).trimmed() + ")\n" + c.Call, false);
        disk.MakeRoom();
        EXPECT_EQ(outcome.Failure, c.Message);
        if (!UnderSanitizer) {
            EXPECT_LT(outcome.LongestWait, kMostWindowWaitMs);
            EXPECT_LT(outcome.PeakGrowthMB, kCapMB + kMarginMB);
        }
        EXPECT_EQ(disk.Files(), QStringList{});
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
}
