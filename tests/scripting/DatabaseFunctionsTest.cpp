#include "model/FieldVisualParams.h"
#include "model/TextTables.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ScriptFixture.h"
#include "support/PeakMemory.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <iostream>

namespace {

class DatabaseFunctions : public TScriptFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        QFile(Dir.filePath("exam.db")).open(QIODevice::WriteOnly);
        Connect = "project.db_connect('Provider Name=SQLite;Database=" + Dir.filePath("exam.db") + "')";
    }
    QTemporaryDir Dir;
    QString Connect;
};

} // namespace

TEST_F(DatabaseFunctions, OneConnectionPerRun)
{
    EXPECT_EQ(Printed("print(project.db_active(), project.db_connect('Provider Name=None'))\n"
                      "print(" + Connect + ", project.db_active())\n"
                      "print(project.db_disconnect(), project.db_active())"),
              (QStringList{"false\tfalse", "true\ttrue", "true\tfalse"}));
    EXPECT_EQ(Failure(Connect + "\n" + Connect), "The connection to the database is active. Disconnect from the old "
                                                 "one before creating a new connection!");
    EXPECT_EQ(Failure("project.db_disconnect()"), "Connection to the database has not been established!");
    EXPECT_EQ(Failure("project.db_query_execute('select 1')"), "Connection to the database has not been established!");
    EXPECT_EQ(Failure("project.db_active(1)"), "This function must be without arguments!");
    // Nothing of a connection survives its run.
    EXPECT_EQ(Printed(Connect + "\nprint(project.db_active())"), QStringList{"true"});
    EXPECT_EQ(Printed("print(project.db_active())"), QStringList{"false"});
}

TEST_F(DatabaseFunctions, QueriesFillTablesAndStatementErrorsEndTheRun)
{
    TTable* table = AddTable("Results", {"Old"}, {{"x"}});
    EXPECT_EQ(Printed(Connect + "\n"
                      "project.db_query_execute('CREATE TABLE r (name TEXT, mark INTEGER)')\n"
                      "project.db_query_execute(\"INSERT INTO r VALUES ('Aysel', 5), ('Ivan', 4)\")\n"
                      "print(project.db_query_select('@Tables:Results', 'SELECT name, mark FROM r ORDER BY mark'))\n"
                      "print(project.db_query_select('@Tables:Results', 'DELETE FROM r WHERE 0'))"),
              (QStringList{"true", ""}));
    ASSERT_EQ(table->FieldsCount(), 2);
    EXPECT_EQ(table->GetFieldByIndex(0)->Name(), "name");
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), (QStringList{"Ivan", "Aysel"}));
    EXPECT_EQ(table->GetFieldByIndex(1)->FieldVisualParams()->Width(), 30); // 4 x 7.62

    EXPECT_TRUE(Failure(Connect + "\nproject.db_query_execute('INSERT INTO missing VALUES (1)')").contains("missing"));
    EXPECT_EQ(Failure(Connect + "\nproject.db_query_select('@Tables:Nothing', 'SELECT 1')"), "Invalid link!");
}

// A script names its SQLite database by a path relative to its project, which works wherever the
// program was started from.
TEST_F(DatabaseFunctions, ARelativeSqliteDatabaseLiesBesideTheProject)
{
    Quorima.SetFullFileName(Dir.filePath(QStringLiteral("Sınaq imtahanı.zentavio")));
    QFile(Dir.filePath(QStringLiteral("nəticələr.db"))).open(QIODevice::WriteOnly);
    const QString connect = QStringLiteral("project.db_connect('Provider Name=SQLite;Database=nəticələr.db')");
    EXPECT_EQ(Printed(connect + "\nproject.db_query_execute('CREATE TABLE r (name TEXT)')\n"
                                "project.db_query_execute(\"INSERT INTO r VALUES ('Işıl')\")\n"
                                "print(project.db_active())"),
              QStringList{"true"});
    TTable* table = AddTable("Kept", {"Old"}, {});
    EXPECT_EQ(Printed("project.db_connect('Provider Name=SQLite;Database=" + Dir.filePath(QStringLiteral("nəticələr.db")) +
                      "')\nproject.db_query_select('@Tables:Kept', 'SELECT name FROM r')"),
              QStringList{});
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), QStringList{QStringLiteral("Işıl")});
    // A folder of the same name under the working folder is not the project's.
    Quorima.SetFullFileName(Dir.filePath(QStringLiteral("elsewhere/Sınaq imtahanı.zentavio")));
    EXPECT_EQ(Printed("print(" + connect + ")"), QStringList{"false"});
}

// A SQLite database that is not there is made only when the string asks for it
// (ForceCreateDatabase=True, its key in any spelling); otherwise connecting fails and no file
// appears, so that a mistyped name never makes an empty database.
TEST_F(DatabaseFunctions, AMissingSqliteDatabaseIsMadeOnlyWhenAskedFor)
{
    Quorima.SetFullFileName(Dir.filePath(QStringLiteral("Sınaq imtahanı.zentavio")));
    const struct {
        const char* Items;
        bool Made;
    } cases[] = {
        {"", false},
        {";ForceCreateDatabase=False", false},
        {";ForceCreateDatabase=yes", false},
        {";ForceCreateDatabase=True", true},
        {"; force_create_database = TRUE ", true},
        {";FORCE-CREATE-DATABASE=\"true\"", true},
    };
    int number = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Items);
        const QString file = QString::fromUtf8("yeni Новая İı %1.db").arg(++number);
        EXPECT_EQ(Printed("print(project.db_connect('Provider Name=SQLite;Database=" + file + QString::fromUtf8(item.Items) +
                          "'))"),
                  QStringList{item.Made ? "true" : "false"});
        Console.clear();
        EXPECT_EQ(QFileInfo::exists(Dir.filePath(file)), item.Made);
    }
}

// What SQLite keeps for the run counts against the run's memory: a database in memory that grows
// past the cap (it took 2 GB), or a statement that would take more than is left (sorting in
// memory, as a script may ask), ends the run with "Not enough memory.", and the statement is
// rolled back: nothing of it is stored. The memory goes with the run.
TEST_F(DatabaseFunctions, SqliteMemoryStaysWithinTheRunsCap)
{
    if (UnderSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory hides the figures";
    const QString notEnough = MessageText(334, LanguageIndex());
    const double capMB = double(TQuorimaLua::kMemoryLimit) / (1 << 20);
    constexpr double kMarginMB = 128;
    const QString inMemory = "project.db_connect('Provider Name=SQLite;Database=:memory:')\n"
                             "project.db_query_execute('CREATE TABLE t (b BLOB)')\n";
    ResetPeakMemory();
    double before = ResidentMB();
    EXPECT_EQ(Failure(inMemory + "for i = 1, 20 do project.db_query_execute('INSERT INTO t VALUES (zeroblob(100000000))') end"),
              notEnough);
    const double rowsMB = PeakResidentMB() - before;
    EXPECT_LT(rowsMB, capMB + kMarginMB);

    ASSERT_TRUE(Run(Connect + "\nproject.db_query_execute('CREATE TABLE big (b BLOB)')"));
    ResetPeakMemory();
    before = ResidentMB();
    EXPECT_EQ(Failure(Connect + "\nproject.db_query_execute('PRAGMA temp_store = MEMORY')\n"
                                "project.db_query_execute('INSERT INTO big SELECT zeroblob(100000000) FROM (WITH RECURSIVE "
                                "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20) SELECT x FROM c) ORDER BY random()')"),
              notEnough);
    const double statementMB = PeakResidentMB() - before;
    EXPECT_LT(statementMB, capMB + kMarginMB);
    std::cout << "SQLite: database in memory " << rowsMB << " MB, one statement " << statementMB << " MB\n";
    TTable* table = AddTable("Count", {"n"});
    ASSERT_TRUE(Run(Connect + "\nproject.db_query_select('@Tables:Count', 'SELECT count(*) FROM big')"));
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), QStringList{"0"});
    EXPECT_EQ(Printed(inMemory + "for i = 1, 5 do project.db_query_execute('INSERT INTO t VALUES (zeroblob(100000000))') end\n"
                                 "print('kept')"),
              QStringList{"kept"});
}
