#include "scripting/ScriptFixture.h"
#include "support/OdbcSetup.h"
#include "support/PlantedLibrary.h"
#include "support/QtApplication.h"
#include "support/TlsListener.h"
#include "scripting/ServerTimeout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A text as a Lua string literal that needs no escapes.
QString Lua(const QString& Text)
{
    return "[==[" + Text + "]==]";
}

// A whole ODBC connection string as the script's Database item.
QString Odbc(const QString& Text)
{
    return "Provider Name=ODBC;Database=\"" + QString(Text).replace("\"", "\"\"") + "\"";
}

QString Refused(int Row, const QString& Argument)
{
    return EQuorimaError::FromMessageRow(Row, {Argument}).Message();
}

// A received project's script that downloaded the planted library (support/PlantedLibrary.h) hands
// its path to the drivers in every way they know. None of them may load it: the connect is refused
// with a message that names the item, before any driver sees the string.
class ConnectionStrings : public TScriptFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(Odbc.Failure().isEmpty()) << Odbc.Failure().toStdString();
        ASSERT_TRUE(QFile::exists(Planted.Copy()));
        ASSERT_FALSE(Planted.Loaded());
    }
    void TearDown() override { EXPECT_FALSE(Planted.Loaded()); }

    const TOdbcSetup& Odbc = TOdbcSetup::Shared(0);
    const TPlantedLibrary& Planted = TPlantedLibrary::Shared();
    const QString Sqlite = "Driver={SQLite3};Database=" + Odbc.SqliteFile();
};

} // namespace

TEST_F(ConnectionStrings, NoItemThatLoadsALibraryReachesADriver)
{
    const QString p = Planted.Path(), copy = Planted.Copy(), db = Odbc.SqliteFile();
    const struct {
        QString Connection;
        int Row;
        QString Item;
    } cases[] = {
        // The driver manager loads a driver named by its path, in braces, in any case, the last
        // of several, or a bare library file name from the system's folders.
        {::Odbc("Driver=" + p + ";Database=" + db), 431, p},
        {::Odbc("DRIVER={" + copy + "};Database=" + db), 431, copy},
        {::Odbc("dRiVeR=" + p), 431, p},
        // Qt makes this a data source name, which names nothing: the connect fails.
        {::Odbc("DRIVER =" + p), 0, {}},
        {::Odbc(Sqlite + ";Driver=" + p), 431, p},
        {::Odbc("Driver=" + p + ";" + Sqlite), 431, p},
        {::Odbc("Driver=libsqlite3odbc.so;Database=" + db), 431, "libsqlite3odbc.so"},
        // unixODBC cuts each character to its low byte: "Ļ" (U+013B) becomes ";", "н" "=".
        {::Odbc("Driver={SQLite3}" + QString::fromUtf8("Ļ") + "Driver=" + p), 431, p},
        {::Odbc(Sqlite + QString::fromUtf8("Ļ") + "LoadExt=" + p), 430, "LoadExt"},
        {::Odbc(Sqlite + ";LoadExt" + QString::fromUtf8("н") + p), 430, "LoadExt"},
        // Data sources of the user's configuration, which a script can write, that name it.
        {"Provider Name=ODBC;Database=" + QString(TOdbcSetup::kPlantedDriverDsn), 432, TOdbcSetup::kPlantedDriverDsn},
        {::Odbc(QString("DSN=") + TOdbcSetup::kPlantedExtensionDsn), 432, TOdbcSetup::kPlantedExtensionDsn},
        {::Odbc(Sqlite + ";DSN=" + TOdbcSetup::kPlantedExtensionDsn), 432, TOdbcSetup::kPlantedExtensionDsn},
        {"Provider Name=ODBC;Database=" + QString(TOdbcSetup::kPlantedAttributesDsn), 432, TOdbcSetup::kPlantedAttributesDsn},
        // SQLite's extensions, in any spelling, also where the driver, which knows no braces, sees
        // them and a reading with braces does not.
        {::Odbc(Sqlite + ";LoadExt=" + p), 430, "LoadExt"},
        {::Odbc(Sqlite + "; Load_Ext = " + copy), 430, "Load_Ext"},
        {::Odbc("Driver={SQLite3};Database={" + db + ";LoadExt=" + p + "}"), 430, "LoadExt"},
        {::Odbc(Sqlite) + ";Password=\"x;LOADEXT=" + p + "\"", 430, "LOADEXT"},
        // File data sources (Qt makes one of any name with ".dsn"), writing them, attributes the
        // driver manager sets (a translation library), libpq's options, MySQL's option files.
        {::Odbc("FILEDSN=" + Odbc.PlantedDsnFile()), 430, "FILEDSN"},
        {"Provider Name=ODBC;Database=" + Odbc.PlantedDsnFile(), 430, "FILEDSN"},
        {::Odbc(Sqlite + ";SAVEFILE=" + db + ".dsn"), 430, "FILEDSN"},
        {::Odbc(Sqlite + ";SaveFile=" + db + "-saved"), 430, "SaveFile"},
        {::Odbc(Sqlite + ";DMConnAttr=[106]=" + p), 430, "DMConnAttr"},
        {::Odbc("Driver={PostgreSQL Unicode};Server=127.0.0.1;pqopt={sslkey=" + p + ":key sslmode=require}"), 430, "pqopt"},
        {::Odbc(Sqlite + ";OPTION=65539"), 430, "OPTION"},
        // Items of our own string that name such options of Qt's drivers and their libraries.
        {"Provider Name=SQLite;Database=" + db + ";QSQLITE_ENABLE_LOAD_EXTENSION=1", 430, "QSQLITE_ENABLE_LOAD_EXTENSION"},
        {"Provider Name=MySQL;Server=127.0.0.1;Database=exams;plugin-dir=" + QFileInfo(p).path(), 430, "plugin-dir"},
        {"Provider Name=MySQL;Server=127.0.0.1;Database=exams;Init Command='DO 1'", 430, "Init Command"},
        {"Provider Name=PostgreSQL;Server=127.0.0.1;Database=postgres;service=planted", 430, "service"},
        {"Provider Name=ODBC;Database=" + QString(TOdbcSetup::kSqliteDsn) + ";LoadExt=" + p, 430, "LoadExt"},
        // A text too long to reach the driver manager whole.
        {::Odbc(Sqlite + ";Note=" + QString(5000, 'x')), 433, "4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Connection.toStdString());
        const QString connect = "project.db_connect(" + Lua(c.Connection) + ")";
        if (c.Row)
            EXPECT_EQ(Failure(connect), Refused(c.Row, c.Item));
        else
            EXPECT_EQ(Printed("print(" + connect + ")"), QStringList{"false"});
        ASSERT_FALSE(Planted.Loaded());
    }
    // What is allowed still connects: registered drivers, data sources that name them.
    for (const QString& connection : {::Odbc(Sqlite), "Provider Name=ODBC;Database=" + QString(TOdbcSetup::kSqliteDsn),
                                      "Provider Name=SQLite;Database=" + db}) {
        SCOPED_TRACE(connection.toStdString());
        EXPECT_EQ(Printed("print(project.db_connect(" + Lua(connection) + "))"), QStringList{"true"});
    }
}

// The driver manager also reads a driver configuration in the user's home, which a script can
// write: a driver registered there alone is no registered driver, and there a registered name
// cannot be given another library.
TEST_F(ConnectionStrings, ADriverOfTheUsersOwnConfigurationIsNotRegistered)
{
    QTemporaryDir home;
    QFile user(home.filePath(".odbcinst.ini"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write(QString("[UserDriver]\nDriver64=%1\n\n[SQLite3]\nDriver=%1\nDriver64=%1\n").arg(Planted.Path()).toUtf8());
    user.close();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(Failure("project.db_connect(" + Lua(::Odbc("Driver={UserDriver};Database=" + Odbc.SqliteFile())) + ")"),
              Refused(431, "UserDriver"));
    EXPECT_EQ(Printed("print(project.db_connect(" + Lua(::Odbc(Sqlite)) + "))"), QStringList{"true"});
    qputenv("HOME", oldHome);
}

// SQLite's load_extension() in a statement, through Qt's driver and through SQLite's ODBC driver
// (which switches extension loading on for every connection), in a view too.
TEST_F(ConnectionStrings, NoStatementLoadsAnExtension)
{
    AddTable("T", {"x"});
    const QString call = "load_extension('" + Planted.Path() + "')";
    for (const QString& connection : {::Odbc(Sqlite), "Provider Name=SQLite;Database=" + Odbc.SqliteFile()}) {
        SCOPED_TRACE(connection.toStdString());
        const QString connect = "project.db_connect(" + Lua(connection) + ")\n";
        const QString view = "project.db_query_execute(" + Lua("CREATE TEMP VIEW v AS SELECT " + call) + ")\n";
        for (const QString& statements : {"project.db_query_execute(" + Lua("SELECT " + call) + ")",
                                          "project.db_query_execute(" + Lua("SELECT " + call.chopped(1) + ", 'sqlite3_planted_init')") + ")",
                                          view + "project.db_query_select('@Tables:T', 'SELECT * FROM v')"}) {
            SCOPED_TRACE(statements.toStdString());
            EXPECT_TRUE(Failure(connect + statements).contains("not authorized"));
            ASSERT_FALSE(Planted.Loaded());
        }
    }
}

namespace {

struct TPointerCase {
    QString Statements;
    QString Refused; // the function that SQLite names when it refuses the statement; empty: it succeeds
};

} // namespace

// SQLite's FTS3 tokenizer function gives an address in SQLite's memory and, given a blob, takes an
// address that the next full-text table calls through; fts5() hands out a pointer too. A statement
// that calls one, in any spelling or place, is refused through Qt's driver and SQLite's ODBC
// driver, naming the function. The scripts run in a child process, so that a call through the
// script's address fails the test instead of ending the test program. Full-text tables with the
// tokenizers that SQLite brings keep working.
TEST_F(ConnectionStrings, NoStatementReachesAPointer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto execute = [](const QString& Statement) { return "project.db_query_execute(" + Lua(Statement) + ")\n"; };
    const QString address = "x'4141414141414141'";
    const std::vector<TPointerCase> cases{
        {execute("SELECT hex(fts3_tokenizer('simple'))"), "fts3_tokenizer"},
        {execute("SELECT fts3_tokenizer('simple', " + address + ")") +
             execute("CREATE VIRTUAL TABLE temp.v USING fts3(a, tokenize=simple)") + execute("INSERT INTO v VALUES ('ışıq')"),
         "fts3_tokenizer"},
        {execute("SELECT FTS3_Tokenizer('porter', " + address + ")"), "fts3_tokenizer"},
        {execute("SELECT \"fts3_tokenizer\"('unicode61')"), "fts3_tokenizer"},
        {execute("SELECT * FROM (SELECT fts3_tokenizer('simple') AS p) WHERE p IS NOT NULL"), "fts3_tokenizer"},
        {execute("CREATE TEMP VIEW p AS SELECT fts3_tokenizer('simple', " + address + ")") + execute("SELECT * FROM p"),
         "fts3_tokenizer"},
        {execute("CREATE TEMP TABLE t(x)") +
             execute("CREATE TEMP TRIGGER g AFTER INSERT ON t BEGIN SELECT fts3_tokenizer('simple', " + address + "); END") +
             execute("INSERT INTO t VALUES (1)"),
         "fts3_tokenizer"},
        {execute("SELECT hex(fts5(NULL))"), "fts5"},
        {execute("CREATE VIRTUAL TABLE temp.w USING fts3(a, tokenize=porter)") + execute("INSERT INTO w VALUES ('Bakı şəhəri')") +
             execute("CREATE VIRTUAL TABLE temp.f USING fts5(a)") + execute("INSERT INTO f VALUES ('Москва')") +
             "project.db_query_select('@Tables:T', " + Lua("SELECT count(*) FROM w, f WHERE w MATCH 'şəhəri' AND f MATCH 'Москва'") +
             ")\n",
         {}},
    };
    const auto runsEveryCase = [&] {
        const TTable* table = AddTable("T", {"x"});
        int failed = 0;
        for (const QString& connection : QStringList{"Provider Name=SQLite;Database=:memory:", ::Odbc(Sqlite)}) {
            for (const TPointerCase& c : cases) {
                const QString failure = Failure("project.db_connect(" + Lua(connection) + ")\n" + c.Statements);
                // The full-text tables work: one row of each matches.
                const bool expected = c.Refused.isEmpty()
                                          ? failure.isEmpty() && table->GetFieldByIndex(0)->Data().size() == 1 &&
                                                table->GetFieldByIndex(0)->Data().value(0) == u"1"
                                          : failure.contains("not authorized to use function: " + c.Refused, Qt::CaseInsensitive);
                if (!expected) {
                    std::fprintf(stderr, "%s\n%s\ngave: %s\n", qPrintable(connection), qPrintable(c.Statements), qPrintable(failure));
                    ++failed;
                }
            }
        }
        std::fflush(stderr);
        std::_Exit(failed ? 1 : 0);
    };
    EXPECT_EXIT(runsEveryCase(), ::testing::ExitedWithCode(0), "");
}

namespace {

// A driver and every key that it, or the driver manager on its way, reads from a connection
// string, under each of its names; Allowed are those that a connection needs.
struct TDriverKeys {
    QString Provider;   // the start of the connection string: the provider, the driver, a database
    QString DriverName; // the driver's registered name, for its key
    QStringList Keys;
    QStringList Allowed;
};

// The keys that unixODBC's driver manager reads itself.
const QStringList kManagerKeys{"DRIVER", "DSN", "FILEDSN", "SAVEFILE", "DMEnvAttr", "DMConnAttr", "DMStmtAttr", "UID", "PWD"};

// PostgreSQL's ODBC driver: its keys by their full names and the short names "A0" to "D9".
QStringList PostgresOdbcKeys()
{
    QStringList keys = kManagerKeys +
        QStringList{"Description", "Servername", "Server", "Port", "Database", "Username", "Password", "CX", "Debug", "Fetch",
                    "ReadOnly", "CommLog", "Protocol", "ConnSettings", "Optimizer", "UniqueIndex", "UnknownSizes",
                    "CancelAsFreeStmt", "UseDeclareFetch", "TextAsLongVarchar", "UnknownsAsLongVarchar", "BoolsAsChar",
                    "MaxVarcharSize", "MaxLongVarcharSize", "FakeOidIndex", "ShowOidColumn", "RowVersioning",
                    "ShowSystemTables", "Lie", "Parse", "ExtraSysTablePrefixes", "TranslationName", "TranslationDLL",
                    "TranslationOption", "DisallowPremature", "UpdatableCursors", "LFConversion", "TrueIsMinus1", "BI",
                    "ByteaAsLongVarBinary", "UseServerSidePrepare", "LowerCaseIdentifier", "SSLmode", "CA", "AB", "Logdir",
                    "GssAuthUseGSS", "KeepaliveTime", "KeepaliveInterval", "Dtclog", "PreferLibpq", "XaOpt", "pqopt",
                    "OptionalErrors", "BatchSize", "IgnoreTimeout", "FetchRefcursors"};
    for (const char letter : {'A', 'B', 'C', 'D'})
        for (int digit = 0; digit < 10; ++digit)
            keys << QString(QChar(letter)) + QString::number(digit);
    return keys;
}

std::vector<TDriverKeys> EveryDriversKeys(const QString& SqliteFile)
{
    const QStringList postgresAllowed{"DRIVER", "DSN", "UID", "PWD", "Servername", "Server", "Port",
                                      "Database", "Username", "Password", "SSLmode", "CA"};
    const QStringList own{"Provider Name", "Provider", "Server", "Host", "Port", "Database", "Data Source",
                          "User ID", "Username", "User", "UID", "Password", "PWD"};
    const QStringList qtOptions{"Connect Options", "ConnectOptions", "Options", "ForceCreateDatabase"};
    return {
        {::Odbc("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=postgres"), "PostgreSQL Unicode",
         PostgresOdbcKeys(), postgresAllowed},
        {::Odbc("Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=1;Database=postgres"), "PostgreSQL ANSI", PostgresOdbcKeys(),
         postgresAllowed},
        {::Odbc("Driver={SQLite3};Database=" + SqliteFile), "SQLite3",
         kManagerKeys + QStringList{"Database", "Description", "Timeout", "StepAPI", "SyncPragma", "NoTXN", "ShortNames",
                                    "LongNames", "NoCreat", "NoWCHAR", "FKSupport", "LoadExt", "JournalMode", "JDConv",
                                    "BigInt", "Tracefile", "OEMCP"},
         {"DRIVER", "DSN", "UID", "PWD", "Database"}},
        // MariaDB's ODBC driver: its keys and their other names ("Servername", "User", "Password",
        // "Option", "DB", "SSLFP", "SSLFPLIST").
        {::Odbc("Driver={MariaDB Unicode};Server=127.0.0.1;Port=1;Database=exams"), "MariaDB Unicode",
         kManagerKeys + QStringList{"Description", "Options", "NamedPipe", "TCPIP", "Server", "Database", "Port", "InitStmt",
                                    "Conn_Timeout", "Auto_Reconnect", "No_Prompt", "Charset", "Trace", "Plugin_Dir",
                                    "SSLKey", "SSLCert", "SSLCA", "SSLCAPath", "SSLCipher", "SSLVerify", "TLSPeerFP",
                                    "TLSPeerFPList", "SSLCRL", "SSLCRLPath", "Socket", "Use_MyCnf", "TLSVersion",
                                    "ForceTLS", "ServerKey", "TLSKeyPwd", "Interactive", "ForwardOnly", "SchemaNoError",
                                    "Read_Timeout", "Write_Timeout", "Servername", "User", "Password", "Option", "DB",
                                    "SSLFP", "SSLFPList"},
         {"DRIVER", "DSN", "UID", "PWD", "Server", "Servername", "Port", "Database", "DB", "User", "Password", "ForceTLS"}},
        {::Odbc(QString("Driver={") + TOdbcSetup::kUnknownDriver + "};Server=127.0.0.1;Port=1"),
         TOdbcSetup::kUnknownDriver,
         kManagerKeys + QStringList{"Server", "Port", "Database", "User", "Username", "Password", "SSLmode", "Option",
                                    "Description", "Charset", "TraceFile"},
         {"DRIVER", "DSN", "UID", "PWD", "Server", "Port", "Database", "User", "Username", "Password"}},
        // Our own connection string, with the options of Qt's drivers and their client libraries.
        {"Provider Name=SQLite;Database=:memory:", {},
         own + qtOptions + QStringList{"QSQLITE_BUSY_TIMEOUT", "QSQLITE_OPEN_READONLY", "QSQLITE_OPEN_URI", "VFS", "Mode"},
         own + QStringList{"ForceCreateDatabase"}},
        {"Provider Name=PostgreSQL;Server=127.0.0.1;Port=1;Database=postgres", {},
         own + qtOptions + QStringList{"sslmode", "sslkey", "sslcert", "connect_timeout", "application_name", "hostaddr"}, own},
        {"Provider Name=MySQL;Server=127.0.0.1;Port=1;Database=exams", {},
         own + qtOptions + QStringList{"MYSQL_OPT_READ_TIMEOUT", "UNIX_SOCKET", "SSL_KEY", "CLIENT_COMPRESS", "ssl-mode"}, own},
    };
}

// A key as scripts may write it: as the driver names it, in capitals, in small letters, with
// blanks around it.
QStringList Spellings(const QString& Key)
{
    return {Key, Key.toUpper(), Key.toLower(), " " + Key + " "};
}

} // namespace

// Every key of every driver that the program knows, and of one that it does not, in several
// spellings and with plain and braced values: the connect is refused naming the key unless it is
// one that a connection needs, and those reach the driver (the connect is tried, and fails or
// succeeds as the driver finds it).
TEST_F(ConnectionStrings, OnlyTheKeysAConnectionNeedsReachADriver)
{
    for (const TDriverKeys& driver : EveryDriversKeys(Odbc.SqliteFile())) {
        SCOPED_TRACE(driver.Provider.toStdString());
        const bool odbc = driver.Provider.startsWith("Provider Name=ODBC");
        for (const QString& key : driver.Keys) {
            bool braced = false;
            for (const QString& spelling : Spellings(key)) {
                // The driver's key names the driver again; a data source of that name is none.
                QString value = key.compare("DRIVER", Qt::CaseInsensitive) == 0 ? driver.DriverName
                                : key.compare("DSN", Qt::CaseInsensitive) == 0 ? QString("Yoxdur")
                                                                                : QString("127.0.0.1");
                if ((braced = !braced))
                    value = "{" + value + "}";
                const QString item = spelling + "=" + value;
                // unixODBC's manager loses the memory of a data source's name in every text that
                // names a driver too, so a data source goes to the manager in a text of its own.
                const bool dataSource = odbc && key.compare("DSN", Qt::CaseInsensitive) == 0;
                const QString connection = dataSource ? ::Odbc(item)
                                           : odbc     ? driver.Provider.chopped(1) + ";" + item + "\""
                                                      : driver.Provider + ";" + item;
                SCOPED_TRACE(connection.toStdString());
                const QString failure = Failure("project.db_connect(" + Lua(connection) + ")");
                if (driver.Allowed.contains(key))
                    EXPECT_EQ(failure, QString());
                else
                    EXPECT_EQ(failure, Refused(430, spelling.trimmed()));
            }
        }
    }
}

// A received project's script hands PostgreSQL's client library, through a short key of the ODBC
// driver, a client key that names the planted library as OpenSSL's engine: libpq would load it
// once a server agrees to TLS. Every name of the key is refused, the server hears of no
// connection, and the library stays unloaded; without the key the same connection reaches the
// server and asks for TLS.
TEST_F(ConnectionStrings, NoShortKeyHandsTheClientLibraryALibrary)
{
    const TTlsListener listener;
    ASSERT_NE(listener.Port(), 0);
    QTemporaryDir folder;
    const QString certificate = folder.filePath("sertifikat-ğış.pem");
    QFile file(certificate);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kClientCertificate);
    file.close();
    int asked = 0;
    for (const QString driver : {"PostgreSQL Unicode", "PostgreSQL ANSI"}) {
        const QString connection = "Driver={" + driver + "};Server=127.0.0.1;Port=" + QString::number(listener.Port()) +
                                   ";Database=x;SSLmode=require";
        for (const QString key : {"D5", "d5", " D5 ", "pqopt", "PQOpt"}) {
            const QString options = key + "={sslcert=" + certificate + " sslkey=" + Planted.Path() + ":k}";
            SCOPED_TRACE((connection + ";" + options).toStdString());
            EXPECT_EQ(Failure("project.db_connect(" + Lua(::Odbc(connection + ";" + options)) + ")"), Refused(430, key.trimmed()));
            EXPECT_FALSE(Planted.Loaded());
        }
        EXPECT_EQ(listener.TlsRequests(), asked);
        SetServerTimeoutSeconds(1);
        EXPECT_EQ(Printed("print(project.db_connect(" + Lua(::Odbc(connection)) + "))"), QStringList{"false"});
        SetServerTimeoutSeconds(0);
        EXPECT_GT(listener.TlsRequests(), asked);
        asked = listener.TlsRequests();
        Console.clear();
    }
}
