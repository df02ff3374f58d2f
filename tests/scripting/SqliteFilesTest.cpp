#include "model/TextTables.h"
#include "ScriptFixture.h"
#include "support/FileContent.h"
#include "support/HotJournal.h"
#include "support/FullDisk.h"
#include "support/QtApplication.h"
#include "support/WritePlaces.h"
#include "scripting/ScriptWrites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <functional>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int kWriteRefused = 466;
constexpr int kDatabaseFileFailed = 496;

constexpr const char* kInMemory = "project.db_connect('Provider Name=SQLite;Database=:memory:')\n";

// The question about writes, answered by the test and recorded.
class TAnsweredWrites : public TScriptedWindows {
public:
    bool AllowScriptWrite(const QString& Path, const QString&, const QString&) override
    {
        Asked << Path;
        return Allow;
    }
    bool Allow = false;
    QStringList Asked;
};

// What happens in a folder and the folders below it, as the system reports it: every file made,
// written, changed, moved or deleted, also one that lived only for a moment.
class TFolderChanges {
public:
    explicit TFolderChanges(const QString& Folder) : fDescriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        Watch(Folder);
        QDirIterator below(Folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext())
            Watch(below.next());
    }
    ~TFolderChanges() { ::close(fDescriptor); }
    TFolderChanges(const TFolderChanges&) = delete;
    TFolderChanges& operator=(const TFolderChanges&) = delete;

    // The names changed since the last call.
    QStringList Taken()
    {
        QStringList names;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (ssize_t size; (size = ::read(fDescriptor, buffer.data(), buffer.size())) > 0;)
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                names << (event->len ? QFile::decodeName(event->name) : QStringLiteral("(the folder)"));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    void Watch(const QString& Folder)
    {
        inotify_add_watch(fDescriptor, QFile::encodeName(Folder).constData(),
                          IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_CLOSE_WRITE);
    }
    int fDescriptor;
};

// A project's scripts that use SQLite, each among places of its own (TWritePlaces) with HOME set to
// the home there, outside the temporary folder.
class SqliteFiles : public TScriptFixture {
protected:
    SqliteFiles()
    {
        EnsureQtApplication();
        SetModalWindows(&Windows);
    }
    ~SqliteFiles() override { SetModalWindows(nullptr); }

public:

    // Makes a database of one table and one row in Folder (allowed to the scripts), then moves it
    // to File.
    void MakeDatabase(const QString& Folder, const QString& File, const QString& JournalMode = QStringLiteral("DELETE"))
    {
        const QString made = Folder + QStringLiteral("/made.db");
        ASSERT_EQ(Failure("project.db_connect('Provider Name=SQLite;Database=\"" + made +
                          "\";ForceCreateDatabase=True')\n"
                          "project.db_query_execute('PRAGMA journal_mode=" + JournalMode + "')\n"
                          "project.db_query_execute('CREATE TABLE t(a)')\n"
                          "project.db_query_execute(\"INSERT INTO t VALUES ('Gülşən')\")"),
                  QString());
        ASSERT_TRUE(QFile::rename(made, File));
    }

protected:
    static QString Refusal(const QString& Place) { return FormatText(MessageText(kWriteRefused), {Place}); }

    TAnsweredWrites Windows;
};

// One way SQLite reaches a file of the home: what is there first, the script (%1 the home, %2 the
// project's folder), the place the user is asked about (none: nobody is asked), whether the run
// fails when nobody is asked, and what the home holds afterwards when the user allowed the write.
struct TSqliteCase {
    const char* Name;
    std::function<void(SqliteFiles&, const TWritePlaces&)> Prepare;
    const char* Script;
    const char* Asked;
    bool Fails;
    std::function<bool(const QString& Home)> AllowedDone;
};

// SQLite's temporary folder set for the process, as a pragma would set it, while it lives.
class TSqliteTemporaryFolder {
public:
    explicit TSqliteTemporaryFolder(const QString& Folder)
    {
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(Folder).constData());
    }
    ~TSqliteTemporaryFolder()
    {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = nullptr;
    }
    TSqliteTemporaryFolder(const TSqliteTemporaryFolder&) = delete;
    TSqliteTemporaryFolder& operator=(const TSqliteTemporaryFolder&) = delete;
};

// The rows of the table t of a database.
int RowsOf(const QString& File)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* statement = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

bool Unasked(const QString&)
{
    return false;
}

} // namespace

// Each way a script could make SQLite create, change or delete a file of the user's: refused, or
// with no question to ask, nothing in the home is made, changed or deleted, not even for a moment;
// where the user allows it, the write is done.
TEST_F(SqliteFiles, NothingOfTheHomeChangesUnasked)
{
    const auto hotJournal = [](SqliteFiles& Test, const TWritePlaces& Places) {
        QDir().mkpath(Places.Home + "/Documents");
        WriteFile(Places.Home + "/Documents/notes.txt", "the user's notes");
        Test.MakeDatabase(Places.ProjectFolder, Places.ProjectFolder + "/x.db");
        WriteFile(Places.ProjectFolder + "/x.db-journal", JournalNaming(Places.Home + "/Documents/notes.txt"));
    };
    const auto inHome = [](const char* Mode) {
        return [Mode](SqliteFiles& Test, const TWritePlaces& Places) {
            Test.MakeDatabase(Places.ProjectFolder, Places.Home + "/places.sqlite", QString::fromLatin1(Mode));
        };
    };
    const auto plainFile = [](SqliteFiles&, const TWritePlaces& Places) {
        WriteFile(Places.Home + "/notes.txt", "the user's notes");
    };
    const auto nothing = [](SqliteFiles&, const TWritePlaces&) {};
    const TSqliteCase cases[] = {
        {"a hot journal names a file of the home as its transaction's journal", hotJournal,
         "project.db_query_execute(\"ATTACH '%2/x.db' AS x\")\n"
         "project.db_query_select('@Tables:T', 'SELECT * FROM x.t')",
         "%1/Documents/notes.txt", true, [](const QString& Home) { return !QFileInfo::exists(Home + "/Documents/notes.txt"); }},
        {"a database of the home that keeps a write-ahead log, written: one question for all its files", inHome("WAL"),
         "project.db_query_execute(\"ATTACH '%1/places.sqlite' AS p\")\n"
         "project.db_query_execute('INSERT INTO p.t VALUES (2)')\n"
         "project.db_query_execute('PRAGMA p.wal_checkpoint')",
         "%1/places.sqlite", true, [](const QString& Home) { return RowsOf(Home + "/places.sqlite") == 2; }},
        {"a database that keeps a write-ahead log, attached for reading", inHome("WAL"),
         "project.db_query_execute(\"ATTACH 'file:%1/places.sqlite?mode=ro' AS p\")\n"
         "project.db_query_select('@Tables:T', 'SELECT * FROM p.t')",
         nullptr, true, Unasked},
        {"a database with a rollback journal, attached for reading", inHome("DELETE"),
         "project.db_query_execute(\"ATTACH 'file:%1/places.sqlite?mode=ro' AS p\")\n"
         "project.db_query_select('@Tables:T', 'SELECT * FROM p.t')",
         nullptr, false, Unasked},
        {"another file system, which locks with a folder beside the file", plainFile,
         "project.db_query_execute(\"ATTACH 'file:%1/notes.txt?vfs=unix-dotfile' AS d\")\n"
         "project.db_query_select('@Tables:T', 'SELECT * FROM d.sqlite_master')",
         nullptr, true, Unasked},
        {"the file system in memory, which hands its journals to the disk", nothing,
         "project.db_query_execute(\"ATTACH 'file:%1/m.db?vfs=memdb' AS m\")\n"
         "project.db_query_execute('CREATE TABLE m.t(a)')",
         nullptr, true, Unasked},
        {"a file system that takes no locks", nothing,
         "project.db_query_execute(\"ATTACH 'file:%1/n.db?vfs=unix-none' AS n\")\n"
         "project.db_query_execute('CREATE TABLE n.t(a)')",
         nullptr, true, Unasked},
    };
    AddTable(QStringLiteral("T"), {"A"});
    for (const TSqliteCase& item : cases) {
        SCOPED_TRACE(item.Name);
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(allow ? "allowed" : "refused");
            const TWritePlaces places(Quorima);
            ASSERT_NO_FATAL_FAILURE(item.Prepare(*this, places));
            const auto fill = [&](QString Text) {
                return Text.replace(QStringLiteral("%1"), places.Home).replace(QStringLiteral("%2"), places.ProjectFolder);
            };
            const QString asked = item.Asked ? fill(QString::fromUtf8(item.Asked)) : QString();
            TFolderChanges changes(places.Home);
            Windows.Asked.clear();
            Windows.Allow = allow;
            Messages.clear();
            const QString failure = Failure(fill(QString::fromUtf8(kInMemory) + QString::fromUtf8(item.Script)));
            EXPECT_EQ(Windows.Asked, asked.isEmpty() ? QStringList() : QStringList{asked});
            if (!asked.isEmpty()) {
                EXPECT_EQ(failure, allow ? QString() : Refusal(asked)) << Messages.join(u'\n').toStdString();
            } else {
                EXPECT_EQ(failure.isEmpty(), !item.Fails) << failure.toStdString();
            }
            if (allow && !asked.isEmpty()) {
                EXPECT_TRUE(item.AllowedDone(places.Home));
            } else {
                EXPECT_EQ(changes.Taken(), QStringList());
            }
        }
    }
}

// The pragmas that move SQLite's files, for the whole program and every later run, are refused in
// every spelling SQLite takes, and leave the folder where it was.
TEST_F(SqliteFiles, PragmasThatMoveSqlitesFilesAreRefused)
{
    const TWritePlaces places(Quorima);
    const QString folder = places.Home;
    const QString statements[] = {
        "PRAGMA temp_store_directory = '" + folder + "'",
        "pragma TEMP_STORE_DIRECTORY='" + folder + "'",
        "  PRAGMA\n\tTemp_Store_Directory\n=\n'" + folder + "'",
        "PRAGMA main.temp_store_directory = '" + folder + "'",
        "PRAGMA \"temp_store_directory\" = '" + folder + "'",
        "PRAGMA [temp_store_directory]('" + folder + "')",
        "PRAGMA `temp_store_directory` = '" + folder + "'",
        "PRAGMA temp_store_directory",
        "PRAGMA data_store_directory = '" + folder + "'",
        "PRAGMA \"DATA_STORE_DIRECTORY\"('" + folder + "')",
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        const QString failure = Failure(QString::fromUtf8(kInMemory) + "project.db_query_execute([[" + statement + "]])");
        EXPECT_TRUE(failure.contains(QStringLiteral("not authorized"))) << failure.toStdString();
        EXPECT_EQ(sqlite3_temp_directory, nullptr);
    }
    EXPECT_EQ(Windows.Asked, QStringList());
}

// SQLite's temporary files (a temporary table, a sort that does not fit in memory) lie in the
// program's temporary folder, also where a setting of the process (the pragma of a run before,
// SQLITE_TMPDIR) would put them elsewhere; and os.tmpname names a new file there too, not in /tmp.
TEST_F(SqliteFiles, TemporaryFilesLieInTheTemporaryFolder)
{
    const TWritePlaces places(Quorima);
    const QString elsewhere = places.Made(QStringLiteral("elsewhere"));
    const TSqliteTemporaryFolder moved(elsewhere);
    TFolderChanges changes(elsewhere);
    TFolderChanges temporary(TScriptWrites::TemporaryFolder());
    AddTable(QStringLiteral("T"), {"A"});
    const QStringList printed = Printed(QString::fromUtf8(kInMemory) +
                      "project.db_query_execute('PRAGMA temp_store = FILE')\n"
                      "project.db_query_execute('PRAGMA cache_size = 1')\n"
                      "project.db_query_execute('CREATE TEMP TABLE t(a)')\n"
                      "project.db_query_execute('INSERT INTO t WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                      "FROM c WHERE x < 20000) SELECT randomblob(100) FROM c')\n"
                      "print(project.db_query_select('@Tables:T', 'SELECT a FROM t ORDER BY a'))\n"
                      "local name = os.tmpname()\n"
                      "print(name)");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], QStringLiteral("true"));
    EXPECT_EQ(QFileInfo(printed[1]).path(), TScriptWrites::TemporaryFolder());
    EXPECT_TRUE(QFileInfo(printed[1]).isFile());
    EXPECT_EQ(changes.Taken(), QStringList());
    EXPECT_FALSE(temporary.Taken().isEmpty());
}

// A statement that fails on a full disk names the database file, and a database that the connect
// made for the run (ForceCreateDatabase=True) goes with the failed run, and with it whatever SQLite
// left beside it; a database that was there before stays, and so does one made by a run that
// did not fail.
TEST_F(SqliteFiles, AFullDiskNamesTheDatabaseAndKeepsNoDatabaseItMade)
{
    TFullFolder disk(qint64(256) << 10);
    Quorima.SetScanFolderLocation(disk.Path());
    const struct {
        const char* Name;
        bool There;      // the database is there before the run
        qint64 Room;     // left on the disk for the run; -1 all it holds
        const char* Run; // after the connect
        bool Kept;
    } cases[] = {
        {"nothing fits", false, 0, "project.db_query_execute('CREATE TABLE t(a)')", false},
        {"the table fits, its rows do not", false, 16 << 10,
         "project.db_query_execute('CREATE TABLE t(a)')\n"
         "project.db_query_execute('INSERT INTO t WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
         "WHERE x < 1000) SELECT randomblob(1000) FROM c')",
         false},
        {"a database of the user's", true, 0, "project.db_query_execute('CREATE TABLE u(a)')", true},
        {"a run that does not fail", false, -1, "project.db_query_execute('CREATE TABLE t(a)')", true},
    };
    int number = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        const QString file = disk.FilePath(QString::fromUtf8("yeni Новая İı %1.db").arg(++number));
        disk.MakeRoom();
        if (item.There) {
            ASSERT_EQ(Failure("project.db_connect('Provider Name=SQLite;Database=\"" + file +
                              "\";ForceCreateDatabase=True')\nproject.db_query_execute('CREATE TABLE t(a)')"),
                      QString());
        }
        const QByteArray before = item.There ? Content(file) : QByteArray();
        if (item.Room >= 0)
            disk.LeaveRoom(item.Room);
        const QString failure = Failure("assert(project.db_connect('Provider Name=SQLite;Database=\"" + file +
                                        "\";ForceCreateDatabase=True'))\n" + QString::fromUtf8(item.Run));
        if (item.Room >= 0) {
            EXPECT_TRUE(failure.startsWith(FormatText(MessageText(kDatabaseFileFailed), {file, QString()})))
                << failure.toStdString();
        } else {
            EXPECT_EQ(failure, QString());
        }
        EXPECT_EQ(QFileInfo::exists(file), item.Kept);
        if (item.There) {
            EXPECT_EQ(Content(file), before);
        }
        for (const char* beside : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(beside))) << beside;
    }
}
