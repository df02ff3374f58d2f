#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Table.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/FtpClient.h"
#include "scripting/ServerTimeout.h"
#include "support/ModelFixture.h"
#include "support/OdbcSetup.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"
#include "support/SilentServer.h"
#include "support/StallingMariaDbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class Database : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // Databases are files that exist: an empty file is an empty SQLite database.
        QFile(Dir.filePath("exam.db")).open(QIODevice::WriteOnly);
        Connection = "Provider Name=SQLite;Database=" + Dir.filePath("exam.db");
    }

    QTemporaryDir Dir;
    QString Connection;
    TDatabaseConnection Db;
};

} // namespace

TEST_F(Database, ConnectsOnceAndDisconnects)
{
    EXPECT_FALSE(Db.Connected());
    EXPECT_FALSE(Db.Connect("Provider Name=Nonsense;Database=x"));
    EXPECT_FALSE(Db.Connect("Database=" + Dir.filePath("x.db"))); // no provider
    EXPECT_FALSE(Db.Connect("Provider Name=SQLite;Database=" + Dir.filePath("missing/folder/x.db")));
    EXPECT_FALSE(Db.Connected());
    // A mistyped file name is an error, not a new empty database that takes the script's data.
    for (const QString& missing : {Dir.filePath("exаm.db"), Dir.filePath("Nəticələr.db"), QString()}) {
        EXPECT_FALSE(Db.Connect("Provider Name=SQLite;Database=" + missing)) << missing.toStdString();
        EXPECT_FALSE(Db.Connected());
    }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"exam.db"});
    // Data sources that nothing names, of the longest name the ODBC driver manager takes and
    // longer (which it refuses, losing the memory of the text's items: the leak checker sees it).
    for (const QString& name : {QString("Nəticələr-") + QString(22, 'x'), QString("Nəticələr-") + QString(23, 'x'),
                                "DRIVER =" + Dir.filePath("driver.so")}) {
        EXPECT_FALSE(Db.Connect("Provider Name=ODBC;Database=\"" + name + "\"")) << name.toStdString();
        EXPECT_FALSE(Db.Connected());
    }
    ASSERT_TRUE(Db.Connect(" provider name = sqlite ; Database=" + Dir.filePath("exam.db")));
    EXPECT_TRUE(Db.Connected());
    Db.Disconnect();
    EXPECT_FALSE(Db.Connected());
}

TEST_F(Database, StatementsRunAndFailuresCarryTheDriversText)
{
    ASSERT_TRUE(Db.Connect(Connection));
    Db.Execute("CREATE TABLE marks (student TEXT, mark INTEGER, average REAL, taken DATE)");
    Db.Execute("INSERT INTO marks VALUES ('Aysel', 5, 4.5, '2024-05-01'), ('Ivan', 3, NULL, '2024-05-02')");
    try {
        Db.Execute("INSERT INTO nowhere VALUES (1)");
        ADD_FAILURE() << "no error";
    } catch (const TDatabaseConnection::TError& e) {
        EXPECT_TRUE(e.Message.contains("nowhere")) << e.Message.toStdString();
    }
    const auto update = Db.Select("UPDATE marks SET mark = 4 WHERE student = 'Ivan'");
    EXPECT_FALSE(update.HasResultSet);
}

TEST_F(Database, QueriesReplaceTheTableWithColumnsValuesAndWidths)
{
    ASSERT_TRUE(Db.Connect(Connection));
    Db.Execute("CREATE TABLE t (ab TEXT, xyz TEXT, n INTEGER, r REAL)");
    Db.Execute("INSERT INTO t VALUES ('x', '0123456789', 7, 1.5), (NULL, 'short', -2, NULL)");
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    table->AddField()->SetName("old");
    table->SetCursor(0);

    ReplaceTableWithQueryResult(*table, Db.Select("SELECT ab, xyz, n, r FROM t"));
    ASSERT_EQ(table->FieldsCount(), 4);
    EXPECT_EQ(table->GetFieldByIndex(0)->Name(), "ab");
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), (QStringList{"x", ""}));
    EXPECT_EQ(table->GetFieldByIndex(0)->FieldVisualParams()->Width(), 15); // 2 x 7.62 = 15.24
    EXPECT_EQ(table->GetFieldByIndex(1)->FieldVisualParams()->Width(), 76); // 10 x 7.62 = 76.2
    EXPECT_EQ(table->GetFieldByIndex(2)->Data(), (QStringList{"7", "-2"}));
    EXPECT_EQ(table->GetFieldByIndex(3)->Data(), (QStringList{"1.5", ""}));
    EXPECT_EQ(table->GetFieldByIndex(3)->FieldType(), cftNumber);

    // Columns without rows: the fields and widths from the names alone.
    ReplaceTableWithQueryResult(*table, Db.Select("SELECT xyz AS \"name of 25 characters ...\" FROM t WHERE 0"));
    ASSERT_EQ(table->FieldsCount(), 1);
    EXPECT_TRUE(table->GetFieldByIndex(0)->Data().isEmpty());
    EXPECT_EQ(table->GetFieldByIndex(0)->FieldVisualParams()->Width(), 190);
}

// 7.62 pixels a character, rounded half to even, and no more than a width holds: a value of
// 290 million characters gave a negative width.
TEST(ColumnWidth, GrowsWithTheCharactersAndNeverOverflows)
{
    const struct {
        qsizetype Characters;
        int32_t Width;
    } cases[] = {{2, 15}, {10, 76}, {25, 190}, {281'817'900, 2'147'452'398}, {290'000'000, INT32_MAX}, {qsizetype(1) << 40, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnWidthOf(c.Characters), c.Width) << c.Characters;
}

// A result larger than the memory the run has left is refused while it arrives, not after it has
// taken the memory.
TEST_F(Database, AResultBeyondTheMemoryLeftIsRefused)
{
    ASSERT_TRUE(Db.Connect(Connection));
    const QString query = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
                          "SELECT x AS \"Nömrə\", 'Şagird ' || x AS \"Ad\" FROM c";
    EXPECT_THROW(Db.Select(query, nullptr, 100'000), TDatabaseConnection::TOutOfMemory);
    const auto result = Db.Select(query, nullptr, 10'000'000);
    EXPECT_EQ(result.Rows.size(), 10000u);
    EXPECT_GT(result.Memory, 100'000u);
    EXPECT_LT(result.Memory, 10'000'000u);
}

// SQLite keeps what it is given: a text in an INTEGER column makes the column text, with every
// value as it was stored.
TEST_F(Database, AnIntegerColumnHoldingTextKeepsItsValuesAsText)
{
    ASSERT_TRUE(Db.Connect(Connection));
    Db.Execute("CREATE TABLE u (n INTEGER)");
    Db.Execute("INSERT INTO u VALUES (5), ('beş'), (9000000000)");
    const auto result = Db.Select("SELECT n FROM u");
    ASSERT_EQ(result.Columns.size(), 1u);
    EXPECT_EQ(result.Columns[0].FieldType, cftAnyData);
    EXPECT_EQ(result.Rows, (std::vector<QStringList>{{"5"}, {QString::fromUtf8("beş")}, {"9000000000"}}));
}

namespace {

// A user who asks to stop at the given look, and what the connection told the window.
class TStopAtLook : public TServerWait {
public:
    explicit TStopAtLook(int Look) : fLook(Look) {}
    bool StopRequested() override
    {
        if (++fLooks == fLook)
            StoppedAt.start();
        return fLooks >= fLook;
    }
    void WaitingForServer() override { ++WaitingShown; }

    QElapsedTimer StoppedAt;
    int WaitingShown = 0;

private:
    const int fLook;
    int fLooks = 0;
};

} // namespace

// A stop interrupts SQLite's statement at work from another thread, again and again, and the
// connection serves the next statement; a stop during a connect to a server that never answers
// leaves the connect behind at once.
TEST_F(Database, AStopInterruptsTheStatementOrLeavesTheConnectAtOnce)
{
    const QString endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(Db.Connect(round % 2 ? "Provider Name=SQLite;Database=:memory:" : Connection));
        for (const bool select : {false, true}) {
            TStopAtLook wait(3);
            if (select)
                EXPECT_THROW(Db.Select(endless, &wait), TDatabaseConnection::TStopped);
            else
                EXPECT_THROW(Db.Execute(endless, &wait), TDatabaseConnection::TStopped);
            ASSERT_TRUE(wait.StoppedAt.isValid());
            EXPECT_EQ(wait.WaitingShown, 0);
            if (!UnderSanitizer) {
                EXPECT_LT(wait.StoppedAt.elapsed(), 1000);
            }
        }
        EXPECT_EQ(Db.Select("SELECT 7").Rows, std::vector<QStringList>{{"7"}});
        Db.Disconnect();
    }
    const TSilentServer silent;
    for (int round = 0; round < 3; ++round) {
        TStopAtLook wait(2);
        EXPECT_THROW(Db.Connect(QString("Provider Name=PostgreSQL;Server=127.0.0.1;Port=%1;Database=x;User ID=a;Password=b")
                                    .arg(silent.Port()),
                                {}, &wait),
                     TDatabaseConnection::TStopped);
        EXPECT_FALSE(Db.Connected());
        if (!UnderSanitizer) {
            EXPECT_LT(wait.StoppedAt.elapsed(), 1000);
        }
    }
    ASSERT_TRUE(Db.Connect(Connection));
    EXPECT_EQ(Db.Select("SELECT 8").Rows, std::vector<QStringList>{{"8"}});
}

namespace {

constexpr int kConnectTimeoutSeconds = 2;

// Stops connects to servers that accept and never answer or never accept, through every database
// driver that reaches a server and the FTP client, and ends the process while the database
// connects are under way (the FTP client cuts its connect short at the stop).
[[noreturn]] void ExitWhileStoppedConnectsAreUnderWay()
{
    EnsureQtApplication();
    if (!TOdbcSetup::Shared(0).Failure().isEmpty())
        std::_Exit(2);
    SetServerTimeoutSeconds(kConnectTimeoutSeconds);
    const TSilentServer answersNever, acceptsNever(TSilentServer::skAcceptsNever);
    TDatabaseConnection db;
    for (const TSilentServer* server : {&answersNever, &acceptsNever}) {
        {
            TFtpClient ftp;
            TStopAtLook wait(2);
            ftp.SetServerWait(&wait);
            try {
                ftp.Connect({"127.0.0.1", "a", "b", server->Port()});
                std::_Exit(3); // the stop was not heard
            } catch (const TFtpClient::TStopped&) {
            }
        }
        const QString at = QString("Server=127.0.0.1;Port=%1;").arg(server->Port());
        const QString connections[] = {
            "Provider Name=PostgreSQL;" + at + "Database=postgres;User ID=a;Password=b",
            "Provider Name=MySQL;" + at + "Database=exams;User ID=a;Password=b",
            "Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};" + at + "Database=postgres\";UID=a;PWD=b",
        };
        for (const QString& connection : connections) {
            TStopAtLook wait(2);
            try {
                db.Connect(connection, {}, &wait);
                std::_Exit(3); // the stop was not heard
            } catch (const TDatabaseConnection::TStopped&) {
            }
        }
    }
    std::exit(0);
}

} // namespace

// A process that ends while connects that the user stopped are still under way ends cleanly: each
// connect ends within its timeout and closes what it opened before Qt's SQL connections and the
// drivers go, and the process exits as it was told to.
TEST(ProgramEnd, EndsCleanlyWhileStoppedConnectsAreUnderWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EXIT(ExitWhileStoppedConnectsAreUnderWay(), ::testing::ExitedWithCode(0), "");
    // The child starts the test program anew; its end waits for the connects' timeout at most.
    if (!UnderSanitizer) {
        EXPECT_LT(timer.elapsed(), (kConnectTimeoutSeconds + 3) * 1000);
    }
}

namespace {

// Where the child process of the test below notes when the user stopped its connect: the time of
// the system's monotonic clock, which both processes read alike.
constexpr const char* kStoppedAtFile = "ZENTAVIO_TEST_STOPPED_AT_FILE";

qint64 MonotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

// Stops a connect that a MariaDB server holds in the prepare that Qt's driver makes while it opens
// the connection (the driver's thread waits for an answer that never comes), notes when, and ends
// as the program ends.
[[noreturn]] void QuitWhileAServerHoldsAConnect()
{
    EnsureQtApplication();
    const TStallingMariaDbServer server;
    TDatabaseConnection db;
    struct TStopOncePrepareIsHeld : TServerWait {
        explicit TStopOncePrepareIsHeld(const TStallingMariaDbServer& Server) : fServer(Server) {}
        bool StopRequested() override { return fServer.Held() > 0; }
        void WaitingForServer() override {}
        const TStallingMariaDbServer& fServer;
    } wait(server);
    try {
        db.Connect(server.ConnectionString(), {}, &wait);
        std::_Exit(3); // the stop was not heard
    } catch (const TDatabaseConnection::TStopped&) {
    }
    QFile stoppedAt(qEnvironmentVariable(kStoppedAtFile));
    if (!stoppedAt.open(QIODevice::WriteOnly) || stoppedAt.write(QByteArray::number(MonotonicMs())) <= 0)
        std::_Exit(4);
    stoppedAt.close();
    QuitAfterLeftWork(0);
    std::exit(0);
}

} // namespace

// The program quits within a second after the user stopped a connect that a MariaDB server holds
// in a prepare it never answers: the end does not wait for the driver's thread, which waits for the
// server as long as the server holds it, and the program's exit code is the one it was given.
TEST(ProgramEnd, QuitsWithinASecondWhileAServerHoldsADriversThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    const QString file = folder.filePath("dayandırıldı");
    // The child process runs this test anew and inherits the parent's file.
    if (qEnvironmentVariableIsEmpty(kStoppedAtFile))
        qputenv(kStoppedAtFile, QFile::encodeName(file));
    EXPECT_EXIT(QuitWhileAServerHoldsAConnect(), ::testing::ExitedWithCode(0), "");
    const qint64 ended = MonotonicMs();
    QFile stoppedAt(qEnvironmentVariable(kStoppedAtFile));
    ASSERT_TRUE(stoppedAt.open(QIODevice::ReadOnly));
    const qint64 stopped = stoppedAt.readAll().toLongLong();
    qunsetenv(kStoppedAtFile);
    EXPECT_GT(stopped, 0);
    if (!UnderSanitizer) {
        EXPECT_LT(ended - stopped, 1000);
    }
}
