/*
 * Tests the scripts' database and FTP functions by running Lua text in the script fixture and
 * comparing what it printed or the message the run failed with. DatabaseFunctions aims its connect
 * call at an SQLite file in a fresh temporary folder. FtpFunctions serves a temporary folder,
 * holding exams/results.txt, through a fake FTP server that takes one user and password, and keeps
 * a second folder for downloads. The tests check that only one connection of each kind is open at
 * a time, that calls made without one fail with their own messages, and that data reaches project
 * tables and files.
 */
#include "model/FieldVisualParams.h"
#include "scripting/ScriptFixture.h"
#include "support/FakeFtpServer.h"
#include "support/QtApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DatabaseFunctions : public TScriptFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // Connect holds the Lua call's text, not a connection, so each test puts it at the start
        // of whichever script needs one.
        Connect = "project.db_connect('Provider Name=SQLite;Database=" + Dir.filePath("exam.db") + "')";
    }
    QTemporaryDir Dir;
    QString Connect;
};

class FtpFunctions : public TScriptFixture {
protected:
    void SetUp() override
    {
        QDir(Remote.path()).mkpath("exams");
        QFile file(Remote.filePath("exams/results.txt"));
        file.open(QIODevice::WriteOnly);
        // These five bytes, with the CR kept by the binary transfer type, are the size
        // ftp_filesize reports and the content the download must reproduce.
        file.write("1;a\r\n");
        file.close();
        Connect = QStringLiteral("project.ftp_connect('host=127.0.0.1; username=Teacher; password=Secret; port=%1; "
                                 "transfertype=binary')")
                      .arg(Server.Port());
    }
    QTemporaryDir Remote;
    QTemporaryDir Local;
    // Members are built in declaration order, so Remote exists before the server is given its
    // path.
    TFakeFtpServer Server{Remote.path(), "Teacher", "Secret"};
    QString Connect;
};

} // namespace

TEST_F(DatabaseFunctions, OneConnectionPerRun)
{
    // print separates values with tabs; an unknown provider makes the connect return false instead
    // of ending the run.
    EXPECT_EQ(Printed("print(project.db_active(), project.db_connect('Provider Name=None'))\n"
                      "print(" + Connect + ", project.db_active())\n"
                      "print(project.db_disconnect(), project.db_active())"),
              (QStringList{"false\tfalse", "true\ttrue", "true\tfalse"}));
    // A second connect in the same run ends the run rather than returning false.
    EXPECT_EQ(Failure(Connect + "\n" + Connect), "The connection to the database is active. Disconnect from the old "
                                                 "one before creating a new connection!");
    EXPECT_EQ(Failure("project.db_disconnect()"), "Connection to the database has not been established!");
    EXPECT_EQ(Failure("project.db_query_execute('select 1')"), "Connection to the database has not been established!");
    EXPECT_EQ(Failure("project.db_active(1)"), "This function must be without arguments!");
    // Nothing of a connection survives its run.
    EXPECT_EQ(Printed(Connect + "\nprint(project.db_active())"), QStringList{"true"});
    // Each Printed call is a run of its own, so the previous line's open connection is gone here.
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
    // The DELETE has no result set and prints nothing, so the table keeps the two fields the first
    // query gave it.
    ASSERT_EQ(table->FieldsCount(), 2);
    EXPECT_EQ(table->GetFieldByIndex(0)->Name(), "name");
    // ORDER BY mark puts Ivan (4) before Aysel (5).
    EXPECT_EQ(table->GetFieldByIndex(0)->Data(), (QStringList{"Ivan", "Aysel"}));
    // The widest text in the mark column is its name, 4 characters: 4 x 7.62 = 30.48, rounded to
    // 30.
    EXPECT_EQ(table->GetFieldByIndex(1)->FieldVisualParams()->Width(), 30); // 4 x 7.62

    EXPECT_TRUE(Failure(Connect + "\nproject.db_query_execute('INSERT INTO missing VALUES (1)')").contains("missing"));
    EXPECT_EQ(Failure(Connect + "\nproject.db_query_select('@Tables:Nothing', 'SELECT 1')"), "Invalid link!");
}

TEST_F(FtpFunctions, ConnectionsAndDirectories)
{
    // The failed change to 'missing' leaves the directory at /exams, so the list still finds
    // results.txt. 'res' counts as existing although only results.txt is there; 'zz' does not.
    EXPECT_EQ(Printed("print(project.ftp_active(), project.ftp_connect('host=127.0.0.1'))\n"
                      "print(" + Connect + ", project.ftp_active(), project.ftp_current_directory())\n"
                      "print(project.ftp_change_directory('exams'), project.ftp_current_directory())\n"
                      "print(project.ftp_change_directory('missing'), project.ftp_exists('res'), project.ftp_exists('zz'))\n"
                      "local names = project.ftp_list('') print(#names, names[1], project.ftp_filesize('results.txt'))\n"
                      "print(project.ftp_change_directory_up(), project.ftp_disconnect(), project.ftp_active())"),
              (QStringList{"false", "true\ttrue\t/", "true\t/exams", "false\ttrue\tfalse", "1\tresults.txt\t5",
                           "true\ttrue\tfalse"}));
    EXPECT_EQ(Failure(Connect + "\n" + Connect),
              "The FTP protocol is active. Disconnect from the old one before creating a new connection!");
    EXPECT_EQ(Failure("project.ftp_list('')"),
              "It is not possible to perform the operation of getting the list because the FTP is not connected!");
    EXPECT_EQ(Failure("project.ftp_upload('a', 'b')"),
              "It is not possible to perform the upload operation because the FTP is not connected!");
    EXPECT_EQ(Failure("project.ftp_rename('a', 'b')"), "The connection with FTP has not been established!");
}

TEST_F(FtpFunctions, FilesTravelBothWays)
{
    const QString local = Local.filePath("copy.txt");
    // The second delete returns false because the first already removed the file; 'utf8' is
    // accepted in either case.
    EXPECT_EQ(Printed(Connect + "\n"
                      "print(project.ftp_download('/exams/results.txt', '" + local + "'))\n"
                      "print(project.ftp_upload('" + local + "', '/exams/back.txt'), project.ftp_rename('/exams/back.txt', '/exams/moved.txt'))\n"
                      "print(project.ftp_make_directory('/new'), project.ftp_remove_directory('/new'), project.ftp_delete_file('/exams/moved.txt'))\n"
                      "print(project.ftp_delete_file('/exams/moved.txt'), project.ftp_encoding('utf8'), project.ftp_encoding('UTF8'))"),
              (QStringList{"true", "true\ttrue", "true\ttrue\ttrue", "false\ttrue\ttrue"}));
    QFile copy(local);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "1;a\r\n");
}
