#include "model/FieldVisualParams.h"
#include "model/TextTables.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ScriptFixture.h"
#include "scripting/ServerTimeout.h"
#include "support/MariaDbServer.h"
#include "support/OdbcSetup.h"
#include "support/PostgresServer.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"
#include "support/SilentServer.h"
#include "support/DelayedServer.h"
#include "support/PeakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <functional>
#include <future>
#include <optional>

namespace {

// A PostgreSQL account whose password needs quoting in every connection string.
const char* const kTeacher = "teacher";
const char* const kTeacherPassword = "se;cr{e}t\"1 ";

// A text as a Lua string literal that needs no escapes.
QString Lua(const QString& Text)
{
    return "[==[" + Text + "]==]";
}

// How a script reaches one database.
struct TReach {
    QString Good;    // the connection string with the right password
    QString Wrong;   // the same with a wrong password; empty where nothing checks passwords
    QString Problem; // why the server is not up; empty when it is
};

TReach ReachPostgres(const QString&)
{
    const TPostgresServer& server = TPostgresServer::Shared();
    return {server.ConnectionString(), server.ConnectionString(TPostgresServer::kUser, "wrong"), server.Failure()};
}

TReach ReachMariaDb(const QString&)
{
    const TMariaDbServer& server = TMariaDbServer::Shared();
    return {server.ConnectionString(), server.ConnectionString("wrong"), server.Failure()};
}

// The ODBC driver of PostgreSQL, named in a whole ODBC connection string (in quotes, as it holds
// ";"), with the account given as UID and PWD.
TReach ReachPostgresThroughOdbcDriver(const QString&)
{
    const TPostgresServer& server = TPostgresServer::Shared();
    const TOdbcSetup& odbc = TOdbcSetup::Shared(server.Port());
    const QString base = QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                                        "Port=%1;Database=postgres\";UID=%2;PWD=")
                             .arg(server.Port())
                             .arg(TPostgresServer::kUser);
    return {base + TPostgresServer::kPassword, base + "wrong", server.Failure() + odbc.Failure()};
}

// A data source name of the ODBC configuration, with an account whose password holds ";", braces,
// a quote and a trailing blank, given in braces.
TReach ReachPostgresThroughOdbcDsn(const QString&)
{
    const TPostgresServer& server = TPostgresServer::Shared();
    const TOdbcSetup& odbc = TOdbcSetup::Shared(server.Port());
    static const QString made = [&server] {
        TDatabaseConnection db;
        if (!db.Connect(server.ConnectionString()))
            return QStringLiteral("no connection to make the account");
        try {
            db.Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kTeacher, kTeacherPassword));
            db.Execute(QStringLiteral("GRANT ALL ON SCHEMA public TO %1").arg(kTeacher));
        } catch (const TDatabaseConnection::TError& error) {
            return error.Message;
        }
        return QString();
    }();
    const QString base = QStringLiteral("Provider Name=ODBC; Database = %1 ;User ID=%2;Password=")
                             .arg(TOdbcSetup::kPostgresDsn, kTeacher);
    return {base + "{" + QString(kTeacherPassword).replace("}", "}}") + "}", base + "wrong",
            server.Failure() + odbc.Failure() + made};
}

TReach ReachSqliteThroughOdbc(const QString& Folder)
{
    const TOdbcSetup& odbc = TOdbcSetup::Shared(TPostgresServer::Shared().Port());
    QFile(Folder + "/marks.db").open(QIODevice::WriteOnly);
    return {"Provider Name=ODBC;Database='Driver={SQLite3};Database=" + Folder + "/marks.db'", {}, odbc.Failure()};
}

TReach ReachSqlite(const QString& Folder)
{
    const QString file = Folder + QString::fromUtf8("/Nəticələr imtahan.db");
    QFile(file).open(QIODevice::WriteOnly);
    return {"Provider Name=SQLite;Database=" + file, {}, {}};
}

// Statements that keep a server busy for far longer than a user waits; SQLite counts without end.
const char* const kPostgresSleep = "SELECT pg_sleep(3600)";
const char* const kSqliteCount = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";

struct TDatabaseKind {
    const char* Name;
    TReach (*Reach)(const QString& Folder);
    const char* Table;            // each kind has a table of its own on shared servers
    bool RunsStatementsTogether;  // several statements in one text (SQLite drivers refuse them)
    const char* TrueText;         // how a true boolean reads
    std::optional<TFieldType> BooleanType; // where the driver reports a boolean type
    const char* Quote;            // around names of columns
    const char* IntegerType;      // a column type for 64-bit integers
    bool Decimals;                // keeps decimal numbers of 30 digits
    const char* Endless;          // a statement that runs until it is interrupted
};

const TDatabaseKind kKinds[] = {
    {"PostgreSQL", ReachPostgres, "marks_pg", true, "-1", cftBoolean, "\"", "BIGINT", true, kPostgresSleep},
    {"MariaDB", ReachMariaDb, "marks_my", true, "1", std::nullopt, "`", "BIGINT", true, "SELECT SLEEP(3600)"},
    {"OdbcDriverToPostgreSQL", ReachPostgresThroughOdbcDriver, "marks_odbc", true, "1", std::nullopt, "\"", "BIGINT", true,
     kPostgresSleep},
    {"OdbcDsnToPostgreSQL", ReachPostgresThroughOdbcDsn, "marks_dsn", true, "1", std::nullopt, "\"", "BIGINT", true,
     kPostgresSleep},
    {"OdbcToSQLite", ReachSqliteThroughOdbc, "marks", false, "-1", cftBoolean, "\"", "INTEGER", false, kSqliteCount},
    {"SQLite", ReachSqlite, "marks", false, "1", std::nullopt, "\"", "INTEGER", false, kSqliteCount},
};

void PrintTo(const TDatabaseKind& Kind, std::ostream* Out)
{
    *Out << Kind.Name;
}

class DatabaseServers : public TScriptFixture, public ::testing::WithParamInterface<TDatabaseKind> {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Reach = GetParam().Reach(Folder.path());
        ASSERT_TRUE(Reach.Problem.isEmpty()) << Reach.Problem.toStdString();
        Connect = "project.db_connect(" + Lua(Reach.Good) + ")\n";
    }
    // The script's statements for this kind's table ("%T" stands for its name).
    QString Sql(const QString& Text) const { return QString(Text).replace("%T", GetParam().Table); }
    QString Execute(const QString& Statement) const
    {
        return "project.db_query_execute(" + Lua(Sql(Statement)) + ")\n";
    }

    QTemporaryDir Folder;
    TReach Reach;
    QString Connect;
};

} // namespace

TEST_P(DatabaseServers, ConnectOnlyWithTheRightPassword)
{
    EXPECT_EQ(Printed("print(" + Connect.trimmed() + ", project.db_active())"), QStringList{"true\ttrue"});
    if (Reach.Wrong.isEmpty())
        return;
    EXPECT_EQ(Printed("print(project.db_connect(" + Lua(Reach.Wrong) + "), project.db_active())"),
              QStringList{"false\tfalse"});
}

TEST_P(DatabaseServers, EveryFailingStatementEndsTheRunWithTheDriversText)
{
    ASSERT_TRUE(Run(Connect + Execute("DROP TABLE IF EXISTS %T") + Execute("CREATE TABLE %T (n INTEGER)")))
        << Messages.join(u'\n').toStdString();
    TTable* table = AddTable("Result", {"x"});
    EXPECT_TRUE(Failure(Connect + Execute("SELEC 1")).contains("SELEC"));
    EXPECT_TRUE(Failure(Connect + "project.db_query_select('@Tables:Result', 'SELEC 1')").contains("SELEC"));
    // The error of a statement after the first one is not lost.
    const QString second = Failure(Connect + Execute("INSERT INTO %T VALUES (1); SELEC x; INSERT INTO %T VALUES (2)"));
    EXPECT_FALSE(second.isEmpty());
    EXPECT_FALSE(Failure(Connect + "project.db_query_select('@Tables:Result', " +
                         Lua(Sql("SELECT n FROM %T; SELEC x")) + ")")
                     .isEmpty());
    if (!GetParam().RunsStatementsTogether)
        return;
    EXPECT_TRUE(second.contains("SELEC")) << second.toStdString();
    ASSERT_TRUE(Run(Connect + Execute("DELETE FROM %T") + Execute("INSERT INTO %T VALUES (3); INSERT INTO %T VALUES (4)") +
                    "project.db_query_select('@Tables:Result', " + Lua(Sql("SELECT n FROM %T ORDER BY n")) + ")"))
        << Messages.join(u'\n').toStdString();
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), (QStringList{"3", "4"}));
}

TEST_P(DatabaseServers, TextsNullsDatesAndBooleansArriveAsTheTableExpects)
{
    TTable* table = AddTable("Result", {"x"});
    const QString script =
        Connect + Execute("DROP TABLE IF EXISTS %T") +
        Execute("CREATE TABLE %T (name VARCHAR(60), taken DATE, passed BOOLEAN, note VARCHAR(20))") +
        Execute("INSERT INTO %T VALUES ('Gülşən Əliyeva', '2024-05-01', TRUE, NULL)") +
        Execute("INSERT INTO %T VALUES ('Иван Петров-Ёлкин', '2023-12-31', FALSE, 'повтор')") +
        Execute("INSERT INTO %T VALUES ('Çağrı Işık İnce', NULL, NULL, 'ğüşöçıİ')") +
        "print(project.db_query_select('@Tables:Result', " + Lua(Sql("SELECT name, taken, passed, note FROM %T ORDER BY taken DESC")) + "))";
    ASSERT_EQ(Printed(script), QStringList{"true"});
    ASSERT_EQ(table->FieldsCount(), 4);
    const auto values = [table](int Field) { return table->GetFieldByIndex(Field)->Data().ToStringList(); };
    const QStringList names{QString::fromUtf8("Gülşən Əliyeva"), QString::fromUtf8("Иван Петров-Ёлкин"),
                            QString::fromUtf8("Çağrı Işık İnce")};
    // Nulls sort last in descending order on some servers and first on others.
    QStringList sorted = values(0);
    std::sort(sorted.begin(), sorted.end());
    QStringList expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (int row = 0; row < 3; ++row) {
        const int of = int(names.indexOf(values(0)[row]));
        SCOPED_TRACE(values(0)[row].toStdString());
        EXPECT_EQ(values(1)[row], (QStringList{"2024-05-01", "2023-12-31", ""}[of]));
        EXPECT_EQ(values(2)[row], (QStringList{GetParam().TrueText, "0", ""}[of]));
        EXPECT_EQ(values(3)[row], (QStringList{"", QString::fromUtf8("повтор"), QString::fromUtf8("ğüşöçıİ")}[of]));
    }
    EXPECT_EQ(table->GetFieldByIndex(0)->FieldVisualParams()->Width(), 130); // 17 letters x 7.62
    if (GetParam().BooleanType) {
        EXPECT_EQ(table->GetFieldByIndex(2)->FieldType(), *GetParam().BooleanType);
    }
}

// Integers beyond 32 bits, decimals of 30 digits and column names in our users' letters arrive
// as they are stored: through every driver, also SQLite's INTEGER through ODBC, which arrived cut
// to 32 bits, and Cyrillic names through ODBC, which arrived with garbage after them.
TEST_P(DatabaseServers, EveryNumberAndNameArrivesExactly)
{
    const QString q = GetParam().Quote;
    TTable* table = AddTable("Result", {"x"});
    const QString create = QStringLiteral("CREATE TABLE %T (n %1, small INTEGER%2)")
                               .arg(GetParam().IntegerType, GetParam().Decimals ? ", d NUMERIC(30, 10)" : "");
    const QString decimal = GetParam().Decimals ? ", 12345678901234567890.0123456789" : "";
    const QString select = QStringLiteral("SELECT n AS %1Фамилия%1, n + 0 AS %1Şəkil İd%1, small AS %1Öğrenci%1%2 FROM %T ORDER BY n")
                               .arg(q, GetParam().Decimals ? ", d" : "");
    ASSERT_EQ(Printed(Connect + Execute("DROP TABLE IF EXISTS %T") + Execute(create) +
                      Execute("INSERT INTO %T VALUES (9000000000, 7" + decimal + ")") +
                      Execute("INSERT INTO %T VALUES (-9223372036854775807, -2147483648" + decimal + ")") +
                      "print(project.db_query_select('@Tables:Result', " + Lua(Sql(select)) + "))\n"
                      "project.last('@Tables:Result') local v = project.select('@Tables:Result', 'Фамилия')\n"
                      "print(v, math.type(v), project.select('@Tables:Result', 'Öğrenci'))"),
              (QStringList{"true", "9000000000\tinteger\t7"}));
    ASSERT_EQ(table->FieldsCount(), GetParam().Decimals ? 4 : 3);
    EXPECT_EQ(table->GetFieldByIndex(0)->Name(), QString::fromUtf8("Фамилия"));
    EXPECT_EQ(table->GetFieldByIndex(1)->Name(), QString::fromUtf8("Şəkil İd"));
    EXPECT_EQ(table->GetFieldByIndex(2)->Name(), QString::fromUtf8("Öğrenci"));
    for (int c : {0, 1}) {
        EXPECT_EQ(table->GetFieldByIndex(c)->FieldType(), cftLong);
        EXPECT_EQ(table->GetFieldByIndex(c)->Data(), (QStringList{"-9223372036854775807", "9000000000"}));
    }
    EXPECT_EQ(table->GetFieldByIndex(2)->Data(), (QStringList{"-2147483648", "7"}));
    if (GetParam().Decimals) {
        EXPECT_EQ(table->GetFieldByIndex(3)->FieldType(), cftAnyData);
        EXPECT_EQ(table->GetFieldByIndex(3)->Data().value(0), "12345678901234567890.0123456789");
    }
}

// A zero character would end the statement early on the server, which would then run what comes
// before it (an update of every row): the call is refused before anything is sent.
TEST_P(DatabaseServers, StatementsWithAZeroCharacterAreRefusedBeforeTheyAreSent)
{
    TTable* table = AddTable("Result", {"x"});
    ASSERT_TRUE(Run(Connect + Execute("DROP TABLE IF EXISTS %T") + Execute("CREATE TABLE %T (id INTEGER, v INTEGER)") +
                    Execute("INSERT INTO %T VALUES (1, 5)") + Execute("INSERT INTO %T VALUES (2, 7)")))
        << Messages.join(u'\n').toStdString();
    const QString refused = EQuorimaError::FromMessageRow(261).Message();
    EXPECT_EQ(Failure(Connect + "project.db_query_execute(" + Lua(Sql("UPDATE %T SET v = 0")) + " .. '\\0' .. " +
                      Lua(Sql(" WHERE id = 1")) + ")"),
              refused);
    EXPECT_EQ(Failure(Connect + "project.db_query_select('@Tables:Result', " + Lua(Sql("DELETE FROM %T")) + " .. '\\0 x')"),
              refused);
    EXPECT_EQ(Failure("project.db_connect(" + Lua(Reach.Good) + " .. '\\0')"), refused);
    ASSERT_TRUE(Run(Connect + "project.db_query_select('@Tables:Result', " + Lua(Sql("SELECT v FROM %T ORDER BY id")) + ")"));
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), (QStringList{"5", "7"}));
}

// A statement without text is refused with a message of its own; one that holds only a separator
// or a comment either runs or fails with a message: no error without a text, through any driver.
TEST_P(DatabaseServers, EveryErrorHasItsMessage)
{
    AddTable("Result", {"x"});
    const QString empty = EQuorimaError::FromMessageRow(434).Message();
    for (const QString& call : {QString("project.db_query_execute(%1)"), QString("project.db_query_select('@Tables:Result', %1)")}) {
        for (const char* statement : {"''", "' \\n\\t '"}) {
            SCOPED_TRACE((call.arg(statement)).toStdString());
            EXPECT_EQ(Failure(Connect + call.arg(statement)), empty);
        }
        for (const char* statement : {"';'", "'-- nothing'", "'/* nothing */'", "' ; ; '"}) {
            SCOPED_TRACE((call.arg(statement)).toStdString());
            try {
                Run(Connect + call.arg(statement));
            } catch (const EQuorimaError& error) {
                EXPECT_FALSE(error.Message().trimmed().isEmpty());
            }
        }
    }
}

namespace {

// Stop windows whose user asks to stop once When holds, and that note what they are told.
class TStopWhen : public TScriptedWindows {
public:
    explicit TStopWhen(std::function<bool(TStopWhen&)> When) : fWhen(std::move(When)) {}

    struct TWindow : TScriptStopWindow {
        TStopWhen& Owner;
        explicit TWindow(TStopWhen& Owner) : Owner(Owner) {}
        bool StopRequested() override
        {
            if (!Owner.Stopped.isValid() && Owner.fWhen(Owner))
                Owner.Stopped.start();
            return Owner.Stopped.isValid();
        }
        void ShowWaitingForServer() override { ++Owner.WaitingShown; }
    };
    std::unique_ptr<TScriptStopWindow> NewScriptStopWindow() override { return std::make_unique<TWindow>(*this); }

    int Looks = 0;
    int WaitingShown = 0;
    QElapsedTimer Stopped;

private:
    std::function<bool(TStopWhen&)> fWhen;
};

// The user asks to stop at the third look after the script's first message. The message comes
// once the connection is open, so the stop falls on the statement however long connecting takes.
bool AtThirdLookAfterAMessage(TStopWhen& Windows)
{
    return !Windows.Shown.isEmpty() && ++Windows.Looks == 3;
}

} // namespace

// The window stays alive while a statement runs. A stop interrupts the statement through every
// driver, and the run ends within a second. The connection is usable again by the next run.
TEST_P(DatabaseServers, ALongStatementIsStoppedWithinASecond)
{
    AddTable("Result", {"x"});
    for (const QString& call : {"project.db_query_execute(" + Lua(GetParam().Endless) + ")",
                                "project.db_query_select('@Tables:Result', " + Lua(GetParam().Endless) + ")"}) {
        SCOPED_TRACE(call.toStdString());
        TStopWhen windows(AtThirdLookAfterAMessage);
        EXPECT_EQ(Failure(Connect + "alert('connected')\n" + call), MessageText(240, LanguageIndex()));
        ASSERT_TRUE(windows.Stopped.isValid());
        EXPECT_EQ(windows.WaitingShown, 0);
        if (!UnderSanitizer) {
            EXPECT_LT(windows.Stopped.elapsed(), 1000);
        }
    }
    EXPECT_EQ(Printed(Connect + "print(project.db_query_select('@Tables:Result', 'SELECT 1 AS one'))"), QStringList{"true"});
}

// MariaDB stops a statement only when another connection of the account asks, which an account
// of one connection cannot open: the window says that the program waits for the server, and the
// run ends when the statement does.
class DatabaseStops : public TScriptFixture {};

TEST_F(DatabaseStops, AStatementThatNothingCanInterruptIsWaitedForAndTheUserIsTold)
{
    EnsureQtApplication();
    const TMariaDbServer& server = TMariaDbServer::Shared();
    ASSERT_TRUE(server.Failure().isEmpty()) << server.Failure().toStdString();
    TStopWhen windows(AtThirdLookAfterAMessage);
    EXPECT_EQ(Failure("project.db_connect(" + Lua(server.ConnectionString(TMariaDbServer::kPassword, TMariaDbServer::kSingleUser)) +
                              ")\nalert('connected')\nproject.db_query_execute('SELECT SLEEP(2)')"),
              MessageText(240, LanguageIndex()));
    EXPECT_EQ(windows.WaitingShown, 1);
    EXPECT_GT(windows.Stopped.elapsed(), 1000);
}

// The script's first connection and its second, which the server answers only after seconds, go
// through a stand-in that counts connections; another client's statement runs meanwhile. A stop
// during the second connect ends the run within a second and sends no cancel at all: none for the
// closed first session (whose server process may serve another client by then), none for the one
// still connecting. The other client's statement ends as it would have, and the connect left
// behind closes what it opens.
TEST_F(DatabaseStops, AStopDuringASecondConnectCancelsNothingOfAnotherSession)
{
    EnsureQtApplication();
    const TPostgresServer& server = TPostgresServer::Shared();
    ASSERT_TRUE(server.Failure().isEmpty()) << server.Failure().toStdString();
    const TDelayedServer late(server.Port(), std::chrono::seconds(3), 1);
    const QString viaLate = QStringLiteral("Provider Name=PostgreSQL;Server=127.0.0.1;Port=%1;Database=postgres;User ID=%2;"
                                           "Password=%3")
                                .arg(late.Port())
                                .arg(TPostgresServer::kUser, TPostgresServer::kPassword);
    TDatabaseConnection other;
    ASSERT_TRUE(other.Connect(server.ConnectionString()));
    std::future<QString> otherStatement = std::async(std::launch::async, [&other] {
        try {
            other.Execute("SELECT pg_sleep(2)");
        } catch (const TDatabaseConnection::TError& error) {
            return error.Message;
        }
        return QString();
    });
    TStopWhen windows([&late](TStopWhen&) { return late.Connections() == 2; });
    EXPECT_EQ(Failure("project.db_connect(" + Lua(viaLate) + ")\nproject.db_query_execute('SELECT 1')\n"
                      "project.db_disconnect()\nproject.db_connect(" + Lua(viaLate) + ")"),
              MessageText(240, LanguageIndex()));
    ASSERT_TRUE(windows.Stopped.isValid());
    if (!UnderSanitizer) {
        EXPECT_LT(windows.Stopped.elapsed(), 1000);
    }
    EXPECT_EQ(otherStatement.get(), QString());
    QElapsedTimer closing;
    closing.start();
    while (late.Open() > 0 && closing.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(late.Open(), 0);
    EXPECT_EQ(late.Connections(), 2);
    EXPECT_EQ(Printed("print('goes on')"), QStringList{"goes on"});
}

// What a run takes stays within its memory cap, also what database clients hold of a result: a
// statement's rows pass one at a time (a statement of 10 rows of 200 MB held 2.18 GB), a query's
// rows are charged as they arrive, and a result beyond the cap ends the run with "Not enough
// memory." before it is held (MariaDB's client held 3.35 GB of it), the table left as it was. So
// does one value that the client's buffers and its text would take past the cap (one of 500 MB
// held 2.48 GB), and so does PostgreSQL's ODBC driver, which fetches a row at a time (it took whole
// results first: 2 GB of a statement, 3 GB of a query).
TEST_F(DatabaseStops, ResultsStayWithinTheRunsMemoryCap)
{
    if (UnderSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory hides the figures, and nothing here runs on another thread";
    EnsureQtApplication();
    const TPostgresServer& postgres = TPostgresServer::Shared();
    const TMariaDbServer& mariaDb = TMariaDbServer::Shared();
    const TOdbcSetup& odbc = TOdbcSetup::Shared(postgres.Port());
    ASSERT_TRUE(postgres.Failure().isEmpty() && mariaDb.Failure().isEmpty() && odbc.Failure().isEmpty());
    const char* const postgresRows = "SELECT repeat('x', 200000000) FROM generate_series(1, 7)";
    const char* const postgresQuery = "SELECT repeat('x', 50000000) AS \"Şagird\" FROM generate_series(1, 40)";
    const struct {
        const char* Name;
        QString Connection;
        const char* SevenRowsOf200MB;
        const char* FortyRowsOf50MB;
        const char* OneValueOf500MB; // none where the driver holds a row before the program sees it
    } servers[] = {
        {"PostgreSQL", postgres.ConnectionString(), postgresRows, postgresQuery, "SELECT repeat('x', 500000000) AS \"Şagird\""},
        {"MariaDB", mariaDb.ConnectionString(), "SELECT REPEAT('x', 200000000) FROM seq_1_to_7",
         "SELECT REPEAT('x', 50000000) AS `Şagird` FROM seq_1_to_40", "SELECT REPEAT('x', 500000000) AS `Şagird`"},
        {"PostgreSQL through ODBC",
         QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=postgres\";"
                        "UID=%2;PWD=%3")
             .arg(postgres.Port())
             .arg(TPostgresServer::kUser, TPostgresServer::kPassword),
         postgresRows, postgresQuery, nullptr},
    };
    TTable* table = AddTable("Result", {"kept"}, {{"kept"}});
    const double capMB = double(TQuorimaLua::kMemoryLimit) / (1 << 20);
    constexpr double kMarginMB = 256;
    const QString notEnough = MessageText(334, LanguageIndex());
    for (const auto& server : servers) {
        SCOPED_TRACE(server.Name);
        const QString connect = "project.db_connect(" + Lua(server.Connection) + ")\n";
        const auto peakOf = [&](const QString& Call, const char* Statement, const QString& Failed) {
            if (!Statement)
                return 0.0;
            ResetPeakMemory();
            const double before = ResidentMB();
            EXPECT_EQ(Failure(connect + Call + Lua(Statement) + ")"), Failed) << Messages.join(u'\n').toStdString();
            const double peakMB = PeakResidentMB() - before;
            EXPECT_LT(peakMB, capMB + kMarginMB) << Statement;
            return peakMB;
        };
        const double executeMB = peakOf("project.db_query_execute(", server.SevenRowsOf200MB, QString());
        const double selectMB = peakOf("project.db_query_select('@Tables:Result', ", server.FortyRowsOf50MB, notEnough);
        const double valueMB = peakOf("project.db_query_select('@Tables:Result', ", server.OneValueOf500MB, notEnough);
        EXPECT_TRUE(table->GetFieldByIndex(0)->Data() == QStringList{"kept"}); // not printed: it may be 500 MB
        std::cout << server.Name << ": statement of 1.4 GB " << executeMB << " MB, query of 2 GB " << selectMB
                  << " MB, one value of 500 MB " << valueMB << " MB\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseServers, ::testing::ValuesIn(kKinds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An unsigned integer beyond 64 signed bits fits no field type: the query fails with a message
// that names the value and the column, rather than cutting the value.
class MariaDbValues : public TScriptFixture {};

TEST_F(MariaDbValues, AValueNoFieldCanHoldIsRefusedNotCut)
{
    EnsureQtApplication();
    const TMariaDbServer& server = TMariaDbServer::Shared();
    ASSERT_TRUE(server.Failure().isEmpty()) << server.Failure().toStdString();
    TTable* table = AddTable("Result", {"x"}, {{"kept"}});
    const QString connect = "project.db_connect(" + Lua(server.ConnectionString()) + ")\n";
    EXPECT_EQ(Failure(connect + "project.db_query_select('@Tables:Result', "
                                "'SELECT CAST(18446744073709551615 AS UNSIGNED) AS `Nömrə`')"),
              EQuorimaError::FromMessageRow(262, {"18446744073709551615", QString::fromUtf8("Nömrə")}).Message());
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), QStringList{"kept"});
}

// The values of a connection string reach PostgreSQL's client as values: a quote in one cannot
// add an item of libpq's own (a service file, an SSL key read through an engine library, another
// database or password).
class ConnectionValues : public TScriptFixture {};

TEST_F(ConnectionValues, AValueCannotAddItemsOfTheClientLibrary)
{
    EnsureQtApplication();
    const TPostgresServer& server = TPostgresServer::Shared();
    ASSERT_TRUE(server.Failure().isEmpty()) << server.Failure().toStdString();
    const QString base = QStringLiteral("Provider Name=PostgreSQL;Server=127.0.0.1;Port=%1;").arg(server.Port());
    for (const QString& connection :
         {base + "Database=\"x' dbname='postgres\";User ID=" + TPostgresServer::kUser + ";Password=" + TPostgresServer::kPassword,
          base + "Database=\"dbname=postgres\";User ID=" + TPostgresServer::kUser + ";Password=" + TPostgresServer::kPassword,
          base + "Database=postgres;User ID=" + TPostgresServer::kUser + ";Password=\"wrong' password='" +
              TPostgresServer::kPassword + "\""}) {
        SCOPED_TRACE(connection.toStdString());
        EXPECT_EQ(Printed("print(project.db_connect(" + Lua(connection) + "))"), QStringList{"false"});
    }
}

// A server that takes the connection and never answers must not freeze the program: the connect
// gives up after the server timeout, and the next script runs.
class NeverAnsweringServers : public TScriptFixture {};

TEST_F(NeverAnsweringServers, ConnectsGiveUpAfterTheTimeoutAndTheProgramGoesOn)
{
    EnsureQtApplication();
    const TSilentServer silent;
    const QString odbcProblem = TOdbcSetup::Shared(TPostgresServer::Shared().Port()).Failure();
    ASSERT_TRUE(odbcProblem.isEmpty()) << odbcProblem.toStdString();
    SetServerTimeoutSeconds(1);
    for (const QString& connection :
         {QStringLiteral("Provider Name=PostgreSQL;Server=127.0.0.1;Port=%1;Database=postgres;User ID=a;Password=b"),
          QStringLiteral("Provider Name=MySQL;Server=127.0.0.1;Port=%1;Database=exams;User ID=a;Password=b"),
          QStringLiteral("Provider Name=ODBC;Database=\"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;"
                         "Database=postgres\";UID=a;PWD=b")}) {
        SCOPED_TRACE(connection.toStdString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Printed("print(project.db_connect(" + Lua(connection.arg(silent.Port())) + "), project.db_active())"),
                  QStringList{"false\tfalse"});
        EXPECT_LT(clock.elapsed(), 6000);
    }
    SetServerTimeoutSeconds(0);
    EXPECT_EQ(Printed("print('goes on')"), QStringList{"goes on"});
}
