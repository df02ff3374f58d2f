#include "model/FieldVisualParams.h"
#include "scripting/DatabaseConnection.h"
#include "scripting/ScriptFixture.h"
#include "scripting/ServerTimeout.h"
#include "support/MariaDbServer.h"
#include "support/OdbcSetup.h"
#include "support/PostgresServer.h"
#include "support/QtApplication.h"
#include "support/SilentServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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

struct TDatabaseKind {
    const char* Name;
    TReach (*Reach)(const QString& Folder);
    const char* Table;            // each kind has a table of its own on shared servers
    bool RunsStatementsTogether;  // several statements in one text (SQLite drivers refuse them)
    const char* TrueText;         // how a true boolean reads
    std::optional<TFieldType> BooleanType; // where the driver reports a boolean type
};

const TDatabaseKind kKinds[] = {
    {"PostgreSQL", ReachPostgres, "marks_pg", true, "-1", cftBoolean},
    {"MariaDB", ReachMariaDb, "marks_my", true, "1", std::nullopt},
    {"OdbcDriverToPostgreSQL", ReachPostgresThroughOdbcDriver, "marks_odbc", true, "1", std::nullopt},
    {"OdbcDsnToPostgreSQL", ReachPostgresThroughOdbcDsn, "marks_dsn", true, "1", std::nullopt},
    {"OdbcToSQLite", ReachSqliteThroughOdbc, "marks", false, "1", std::nullopt},
    {"SQLite", ReachSqlite, "marks", false, "1", std::nullopt},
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

INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseServers, ::testing::ValuesIn(kKinds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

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
