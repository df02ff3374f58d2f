#include "model/Container.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/ServerTimeout.h"
#include "shell/FormScriptStop.h"
#include "support/MariaDbServer.h"
#include "support/MemoryTurn.h"
#include "support/OdbcSetup.h"
#include "support/PlantedLibrary.h"
#include "support/PostgresServer.h"
#include "support/Sanitizers.h"
#include "support/ShellScriptFixture.h"
#include "support/SilentServer.h"
#include "support/StallingMariaDbServer.h"
#include "support/StallingPostgresServer.h"
#include "support/TlsListener.h"
#include "support/WhenShown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sys/socket.h>

namespace {

QString Lua(const QString& Text)
{
    return "[==[" + Text + "]==]";
}

QString Connect(const QString& Connection)
{
    return "project.db_connect(" + Lua(Connection) + ")\n";
}

const QString kEndlessCount = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

// The hostile database scripts: statements that never end and connects to servers that never
// answer, through every driver.
struct THostileScript {
    const char* Name;
    QString Code;
};

// The servers that stop answering.
struct TStallingServers {
    TStallingMariaDbServer HoldsPrepares;
    TStallingMariaDbServer HoldsStatements{TStallingMariaDbServer::shStatements};
    TStallingPostgresServer Postgres;
};

// The stalling PostgreSQL server through PostgreSQL's ODBC driver.
QString StallingThroughOdbc(const TStallingPostgresServer& Server)
{
    return QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=imtahan\";"
                          "UID=a;PWD=b")
        .arg(Server.Port());
}

std::vector<THostileScript> HostileScripts(const QString& Folder, uint16_t SilentPort, const TStallingServers& Stalling)
{
    const TPostgresServer& postgres = TPostgresServer::Shared();
    const TMariaDbServer& mariaDb = TMariaDbServer::Shared();
    const QString odbcPostgres = QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                                                "Port=%1;Database=postgres\";UID=%2;PWD=%3")
                                     .arg(postgres.Port())
                                     .arg(TPostgresServer::kUser, TPostgresServer::kPassword);
    const QString odbcSqlite = "Provider Name=ODBC;Database=\"Driver={SQLite3};Database=" + Folder + "/count.db\"";
    const QString silent = QString::number(SilentPort);
    const auto execute = [](const QString& Statement) { return "project.db_query_execute(" + Lua(Statement) + ")"; };
    const auto select = [](const QString& Query) { return "project.db_query_select('@Tables:Result', " + Lua(Query) + ")"; };
    return {
        {"SQLite in memory, a statement", Connect("Provider Name=SQLite;Database=:memory:") + execute(kEndlessCount)},
        {"SQLite in memory, a query", Connect("Provider Name=SQLite;Database=:memory:") + select(kEndlessCount)},
        {"SQLite through ODBC", Connect(odbcSqlite) + execute(kEndlessCount)},
        {"PostgreSQL through ODBC", Connect(odbcPostgres) + execute("SELECT pg_sleep(3600)")},
        {"PostgreSQL", Connect(postgres.ConnectionString()) + select("SELECT pg_sleep(3600)")},
        {"MariaDB", Connect(mariaDb.ConnectionString()) + execute("SELECT SLEEP(3600)")},
        {"PostgreSQL never answers", Connect("Provider Name=PostgreSQL;Server=127.0.0.1;Port=" + silent +
                                             ";Database=postgres;User ID=a;Password=b")},
        {"MariaDB never answers", Connect("Provider Name=MySQL;Server=127.0.0.1;Port=" + silent +
                                          ";Database=exams;User ID=a;Password=b")},
        {"MariaDB never answers a prepared statement", Connect(Stalling.HoldsPrepares.ConnectionString())},
        {"MariaDB never answers a statement, nor its cancel",
         Connect(Stalling.HoldsStatements.ConnectionString()) + execute("SELECT 1")},
        {"PostgreSQL never answers a statement, nor its cancel",
         Connect(Stalling.Postgres.ConnectionString()) + execute("SELECT pg_sleep(1)")},
        {"PostgreSQL through ODBC never answers a statement, nor its cancel",
         Connect(StallingThroughOdbc(Stalling.Postgres)) + execute("SELECT pg_sleep(1)")},
        {"PostgreSQL through ODBC never answers",
         Connect("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + silent +
                 ";Database=postgres\";UID=a;PWD=b")},
    };
}

// The longest the window's thread went without running a timer of its own.
class TWindowAnswers {
public:
    TWindowAnswers()
    {
        QObject::connect(&fTimer, &QTimer::timeout, [this] {
            fLongest = std::max(fLongest, fSince.restart());
        });
        fSince.start();
        fTimer.start(10);
    }
    qint64 LongestWaitMs() const { return fLongest; }

private:
    QTimer fTimer;
    QElapsedTimer fSince;
    qint64 fLongest = 0;
};

using DatabaseStopWindow = TShellScriptFixture;

// On a quiet machine a run ends within a second of Escape and the window's timer waits a fifth of
// a second at most; the bounds leave room for a machine whose every core is busy with other work.
constexpr qint64 kEndMs = 3000;
constexpr qint64 kWindowSilenceMs = 1000;

// Runs Script as the program runs a project's script, the user pressing Escape in the stop window
// as soon as it shows: the run ends with the stop's message, within the bounds.
void ExpectEndedByEscape(TQuorima& Quorima, const THostileScript& Script)
{
    QElapsedTimer sinceEscape;
    WhenOpened<TFormScriptStop>([&sinceEscape](TFormScriptStop& Window) {
        sinceEscape.start();
        QTest::keyClick(&Window, Qt::Key_Escape);
    });
    const TWindowAnswers answers;
    QString failure;
    try {
        Quorima.LuaExecute(QString(), Script.Code);
    } catch (const EQuorimaError& error) {
        failure = error.Message();
    }
    EXPECT_EQ(failure, MessageText(240, LanguageIndex()));
    ASSERT_TRUE(sinceEscape.isValid());
    std::cout << Script.Name << ": ended " << sinceEscape.elapsed() << " ms after Escape, the window silent "
              << answers.LongestWaitMs() << " ms at most\n";
    if (!UnderSanitizer) {
        EXPECT_LT(sinceEscape.elapsed(), kEndMs);
        EXPECT_LT(answers.LongestWaitMs(), kWindowSilenceMs);
    }
}

} // namespace

// Each hostile database script runs the way the program runs a project's script, offscreen with
// the real stop window. Escape from the keyboard ends it within a second, the window's thread
// runs its timers meanwhile, and the program goes on.
TEST_F(DatabaseStopWindow, EscapeEndsEveryHostileDatabaseScriptWithinASecond)
{
    const QString problem = TPostgresServer::Shared().Failure() + TMariaDbServer::Shared().Failure() +
                            TOdbcSetup::Shared(TPostgresServer::Shared().Port()).Failure();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    table->SetName("Result");
    table->AddField()->SetName("x");
    QTemporaryDir folder;
    QFile(folder.filePath("count.db")).open(QIODevice::WriteOnly);
    const TSilentServer silent;
    const TStallingServers stalling;
    for (const THostileScript& script : HostileScripts(folder.path(), silent.Port(), stalling)) {
        SCOPED_TRACE(script.Name);
        ExpectEndedByEscape(Quorima, script);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
}

// Results that arrive for long, a row at a time, and a file of 600 MB, read into a table a slice
// at a time: Escape from the keyboard ends each within a second, the window answering meanwhile.
TEST_F(DatabaseStopWindow, EscapeEndsLongResultsAndFileReadsWithinASecond)
{
    const TMemoryTurn turn(mwHeavy);
    const TPostgresServer& postgres = TPostgresServer::Shared();
    const TMariaDbServer& mariaDb = TMariaDbServer::Shared();
    const QString problem = postgres.Failure() + mariaDb.Failure() + TOdbcSetup::Shared(postgres.Port()).Failure();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    table->SetName("Result");
    table->AddField()->SetName("x");
    QTemporaryDir folder;
    QFile file(folder.filePath("Şagirdlər.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray block = (QByteArray(998, 'x') + "\r\n").repeated(1000);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(file.write(block), block.size());
    file.close();
    const QString odbcPostgres = QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                                                "Port=%1;Database=postgres\";UID=%2;PWD=%3")
                                     .arg(postgres.Port())
                                     .arg(TPostgresServer::kUser, TPostgresServer::kPassword);
    const auto execute = [](const QString& Statement) { return "project.db_query_execute(" + Lua(Statement) + ")"; };
    const auto select = [](const QString& Query) { return "project.db_query_select('@Tables:Result', " + Lua(Query) + ")"; };
    const THostileScript scripts[] = {
        {"PostgreSQL through ODBC, a statement of rows of 1 MB",
         Connect(odbcPostgres) + execute("SELECT repeat('x', 1000000) FROM generate_series(1, 100000)")},
        {"PostgreSQL through ODBC, a query of short rows",
         Connect(odbcPostgres) + select("SELECT repeat('ş', 100) FROM generate_series(1, 100000000)")},
        {"PostgreSQL, rows of 100 MB",
         Connect(postgres.ConnectionString()) + execute("SELECT repeat('x', 100000000) FROM generate_series(1, 1000)")},
        {"MariaDB, rows of 100 MB", Connect(mariaDb.ConnectionString()) + execute("SELECT REPEAT('x', 100000000) FROM seq_1_to_1000")},
        {"a file of 600 MB", "project.fileOpenAsTable(" + Lua(file.fileName()) + ")"},
    };
    for (const THostileScript& script : scripts) {
        SCOPED_TRACE(script.Name);
        ExpectEndedByEscape(Quorima, script);
    }
    EXPECT_TRUE(Quorima.LuaExecute(QString(), "print('goes on')"));
    EXPECT_EQ(Console, QStringList{"goes on"});
}

// The received project's scripts that reached native code, run the way the program runs a
// project's script (offscreen, with the shell's windows), in a child process so that a crash fails
// the test instead of ending the test program: SQLite's tokenizer function given an address of the
// script's, which the next full-text table calls through, and PostgreSQL's ODBC driver told by its
// short key to have libpq load the planted library as OpenSSL's engine, with a server that agrees
// to TLS. Each is refused, naming what it used, and the library is never loaded.
TEST_F(DatabaseStopWindow, ScriptsThatReachedNativeCodeAreRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto refusesEach = [this] {
        const TOdbcSetup& odbc = TOdbcSetup::Shared(0);
        const TPlantedLibrary& planted = TPlantedLibrary::Shared();
        const TTlsListener listener;
        QTemporaryDir folder;
        const QString certificate = folder.filePath("açar-sertifikatı.pem");
        QFile file(certificate);
        if (!odbc.Failure().isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(kClientCertificate) <= 0)
            std::_Exit(2);
        file.close();
        const QString tokenizer = Connect("Provider Name=SQLite;Database=:memory:") +
                                  "project.db_query_execute(\"SELECT fts3_tokenizer('simple', x'4141414141414141')\")\n"
                                  "project.db_query_execute('CREATE VIRTUAL TABLE v USING fts3(a, tokenize=simple)')\n"
                                  "project.db_query_execute(\"INSERT INTO v VALUES ('Çiçək')\")";
        const QString engine = Connect("Provider Name=ODBC;Database='Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                       QString::number(listener.Port()) + ";Database=x;SSLmode=require;D5={sslcert=" +
                                       certificate + " sslkey=" + planted.Path() + ":k}'");
        const struct {
            QString Script;
            QString Refusal;
        } scripts[] = {
            {tokenizer, "not authorized to use function: fts3_tokenizer"},
            {engine, EQuorimaError::FromMessageRow(430, {"D5"}).Message()},
        };
        int failed = 0;
        for (const auto& script : scripts) {
            QString failure;
            try {
                Quorima.LuaExecute(QString(), script.Script);
            } catch (const EQuorimaError& error) {
                failure = error.Message();
            }
            if (!failure.contains(script.Refusal) || planted.Loaded()) {
                std::fprintf(stderr, "%s\ngave: %s\n", qPrintable(script.Script), qPrintable(failure));
                ++failed;
            }
        }
        std::fflush(stderr);
        std::_Exit(failed || listener.TlsRequests() ? 1 : 0);
    };
    EXPECT_EXIT(refusesEach(), ::testing::ExitedWithCode(0), "");
}

namespace {

// Asks to stop once a time has passed since the call began, and notes when it asked.
class TStopAfter : public TServerWait {
public:
    explicit TStopAfter(qint64 Ms) : fMs(Ms) { fSinceStart.start(); }
    bool StopRequested() override
    {
        if (!StoppedAt.isValid() && fSinceStart.elapsed() >= fMs)
            StoppedAt.start();
        return StoppedAt.isValid();
    }
    void WaitingForServer() override {}

    QElapsedTimer StoppedAt;

private:
    const qint64 fMs;
    QElapsedTimer fSinceStart;
};

} // namespace

// A statement runs as long as its server works on it, however long the server says nothing: with
// a server timeout of a second, statements that servers never answer are still running after six
// seconds, through every driver that reaches a server, and the user's stop then ends each of them
// (their servers answer no cancel either).
TEST(LongStatements, RunUntilTheUserStopsThem)
{
    EnsureQtApplication();
    const QString odbcProblem = TOdbcSetup::Shared(0).Failure();
    ASSERT_TRUE(odbcProblem.isEmpty()) << odbcProblem.toStdString();
    const TStallingServers stalling;
    const struct {
        const char* Name;
        QString Connection;
        QString Statement;
    } cases[] = {
        {"MariaDB", stalling.HoldsStatements.ConnectionString(), "SELECT 1"},
        {"PostgreSQL", stalling.Postgres.ConnectionString(), "SELECT pg_sleep(60)"},
        {"PostgreSQL through ODBC", StallingThroughOdbc(stalling.Postgres), "SELECT pg_sleep(60)"},
    };
    SetServerTimeoutSeconds(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDatabaseConnection db;
        ASSERT_TRUE(db.Connect(c.Connection));
        TStopAfter wait(6000);
        EXPECT_THROW(db.Execute(c.Statement, &wait), TDatabaseConnection::TStopped);
        ASSERT_TRUE(wait.StoppedAt.isValid());
        if (!UnderSanitizer) {
            EXPECT_LT(wait.StoppedAt.elapsed(), 2000);
        }
    }
    SetServerTimeoutSeconds(0);
}

namespace {

// The process's TCP sockets connected to Port on this machine.
std::set<int> SocketsTo(uint16_t Port)
{
    std::set<int> sockets;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int socket = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == Port)
            sockets.insert(socket);
    }
    return sockets;
}

int SocketOption(int Socket, int Level, int Name)
{
    int value = -1;
    socklen_t size = sizeof value;
    return getsockopt(Socket, Level, Name, &value, &size) == 0 ? value : -1;
}

} // namespace

// With no answer timeout on a statement's connection, the system watches it: the connection of
// each provider that reaches a server asks the server's system after a server timeout of silence,
// and is found dead after four asks unanswered.
TEST(LongStatements, TheSystemWatchesEveryConnection)
{
    EnsureQtApplication();
    const TPostgresServer& postgres = TPostgresServer::Shared();
    const TMariaDbServer& mariaDb = TMariaDbServer::Shared();
    ASSERT_TRUE((postgres.Failure() + mariaDb.Failure()).isEmpty());
    const struct {
        const char* Name;
        QString Connection;
        uint16_t Port;
    } cases[] = {
        {"PostgreSQL", postgres.ConnectionString(), postgres.Port()},
        {"MariaDB", mariaDb.ConnectionString(), mariaDb.Port()},
    };
    SetServerTimeoutSeconds(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::set<int> before = SocketsTo(c.Port);
        TDatabaseConnection db;
        ASSERT_TRUE(db.Connect(c.Connection));
        int watched = 0;
        for (const int socket : SocketsTo(c.Port)) {
            if (before.count(socket))
                continue;
            ++watched;
            EXPECT_EQ(SocketOption(socket, SOL_SOCKET, SO_KEEPALIVE), 1);
            EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPIDLE), 3);
            EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPINTVL), 3);
            EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPCNT), 4);
        }
        EXPECT_EQ(watched, 1);
    }
    SetServerTimeoutSeconds(0);
}
