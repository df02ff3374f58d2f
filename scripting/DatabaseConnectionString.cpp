#include "scripting/DatabaseConnectionString.h"

#include "model/Errors.h"
#include "scripting/ServerTimeout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QUrl>

#include <array>
#include <climits>
#include <optional>
#include <odbcinst.h>
#include <vector>

// unixODBC's own: where the system's driver configuration lies (ODBCSYSINI, ODBCINSTINI or the
// system folder), which its development headers declare only for unixODBC's own sources.
extern "C" {
char* odbcinst_system_file_path(char* Buffer);
char* odbcinst_system_file_name(char* Buffer);
}

namespace {

constexpr int kLoadsCode = 430;
constexpr int kDriverNotRegistered = 431;
constexpr int kDataSourceNotSafe = 432;
constexpr int kOdbcTextTooLong = 433;

// Longer ODBC texts reach the driver manager cut (Qt hands their length over in 16 bits), and a
// cut text is not the one that was checked.
constexpr qsizetype kOdbcTextLimit = 4000;

struct TItem {
    QString Key;
    QString Value;
};
using TItems = std::vector<TItem>;

// A key as the checks compare it: its letters and digits only, in lower case, the dotless and
// dotted i both as "i" ("Load_Ext", "LOAD-EXT", "load ext" and "LOADEXT" are one key).
QString CanonicalKey(QStringView Key)
{
    QString key;
    for (const QChar c : Key) {
        if (c == u'ı' || c == u'İ')
            key += u'i';
        else if (c.isLetterOrNumber())
            key += c.toLower();
    }
    return key;
}

// The entries of a data source of the ODBC configuration that make a driver, or the driver
// manager, load a library or read a file that can name one (the drivers read a data source's
// entries by their full names only; the keys of a connection string pass by the allow-lists
// below): the driver manager's file data sources (and their writing), attributes it sets on the
// handles (a translation library among them) and translation libraries; SQLite's extensions (its
// ODBC driver's and Qt's option); PostgreSQL's libpq options and service files (which hold any
// option, an SSL engine library among them); MySQL's and MariaDB's plugin folders, plugins and
// option files (which name both), and Qt's options for them.
const QSet<QString>& LoadingKeys()
{
    static const QSet<QString> keys{
        "filedsn", "savefile", "dmenvattr", "dmconnattr", "dmstmtattr", "translationdll", "translationlib",
        "translationname", "translationoption", "loadext", "qsqliteenableloadextension", "pqopt", "service",
        "servicefile", "pgservicefile", "plugindir", "defaultauth", "usemycnf", "readmycnf", "readdefaultfile",
        "readdefaultgroup", "mysqlplugindir", "mysqldefaultauth", "mysqlreaddefaultfile", "mysqlreaddefaultgroup",
        "mysqlinitcommand", "initcommand"};
    return keys;
}

// MySQL's and MariaDB's ODBC drivers read the option files (which can name a plugin folder and a
// plugin) when their options value has this bit.
constexpr qlonglong kReadOptionFiles = 65536;

void RefuseLoadingEntry(const TItem& Item)
{
    const QString key = CanonicalKey(Item.Key);
    bool isNumber = false;
    const qlonglong options = Item.Value.trimmed().toLongLong(&isNumber);
    if (LoadingKeys().contains(key) || ((key == u"option" || key == u"options") && isNumber && (options & kReadOptionFiles)))
        throw EQuorimaError::FromMessageRow(kLoadsCode, {Item.Key.trimmed()});
}

// Refuses, naming it, the first item whose key is none of Allowed (canonical keys).
void RefuseKeysBeyond(const TItems& Items, const QSet<QString>& Allowed)
{
    for (const TItem& item : Items)
        if (!Allowed.contains(CanonicalKey(item.Key)))
            throw EQuorimaError::FromMessageRow(kLoadsCode, {item.Key.trimmed()});
}

// The keys of our own connection string: what a connection needs and nothing that reaches a
// driver's options. SQLite's provider also creates a database that does not exist when asked to.
QSet<QString> OwnKeys(const QString& Driver)
{
    QSet<QString> keys{"providername", "provider", "server", "host",     "port",     "database", "datasource",
                       "userid",       "username", "user",   "uid",      "password", "pwd"};
    if (Driver == u"QSQLITE")
        keys.insert(QStringLiteral("forcecreatedatabase"));
    return keys;
}

// The ODBC drivers that the program knows, by the library the system registers them with.
enum class TOdbcDriverKind { Unknown, PostgreSql, Sqlite, MariaDb, MySql };

TOdbcDriverKind KindOf(const QString& Library)
{
    const QString file = QFileInfo(Library).fileName().toLower();
    if (file.startsWith(u"psqlodbc"))
        return TOdbcDriverKind::PostgreSql;
    if (file.startsWith(u"libsqlite") && file.contains(u"odbc"))
        return TOdbcDriverKind::Sqlite;
    if (file.startsWith(u"libmaodbc"))
        return TOdbcDriverKind::MariaDb;
    if (file.startsWith(u"libmyodbc"))
        return TOdbcDriverKind::MySql;
    return TOdbcDriverKind::Unknown;
}

// The keys of an ODBC text that a driver may read (canonical keys; the drivers and the driver
// manager compare keys letter case aside, so these cover every spelling they take): the driver or
// data source, the server, port, database, user and password, and the TLS mode, each under every
// name the driver gives it. A driver reads many more: options of its client library (among them
// libraries to load), trace and log files to write, and short names for them all (PostgreSQL's
// driver takes "D5" for its libpq options, and has such names from "A0" to "D9"); a list of
// refused keys would miss the next one.
QSet<QString> OdbcKeys(TOdbcDriverKind Kind)
{
    switch (Kind) {
    case TOdbcDriverKind::PostgreSql: // "CA" is its short name of the TLS mode
        return {"driver", "dsn", "server", "servername", "port", "database", "uid", "username", "pwd", "password", "sslmode", "ca"};
    case TOdbcDriverKind::Sqlite: // it passes over the user and password that the program adds
        return {"driver", "dsn", "database", "uid", "pwd"};
    case TOdbcDriverKind::MariaDb: // "Servername" is another name of its server
        return {"driver", "dsn", "server", "servername", "port", "database", "db", "uid", "user", "pwd", "password", "forcetls"};
    case TOdbcDriverKind::MySql:
        return {"driver", "dsn", "server", "port", "database", "db", "uid", "user", "pwd", "password", "sslmode"};
    case TOdbcDriverKind::Unknown:
        break;
    }
    return {"driver", "dsn", "server", "port", "database", "uid", "user", "username", "pwd", "password"};
}

// One value of our connection string from At: quoted ("..." or '...', the quote doubled
// inside), braced ({...}, "}}" inside) or plain up to the next ";". At moves past the ";".
QString TakeValue(const QString& Text, qsizetype& At)
{
    while (At < Text.size() && Text[At].isSpace())
        ++At;
    const QChar open = At < Text.size() ? Text[At] : QChar();
    const QChar close = open == u'{' ? QChar(u'}') : open;
    if (open != u'"' && open != u'\'' && open != u'{') {
        const qsizetype semicolon = Text.indexOf(u';', At);
        const QString value = Text.mid(At, semicolon < 0 ? -1 : semicolon - At).trimmed();
        At = semicolon < 0 ? Text.size() : semicolon + 1;
        return value;
    }
    QString value;
    for (++At; At < Text.size(); ++At) {
        if (Text[At] != close) {
            value += Text[At];
        } else if (At + 1 < Text.size() && Text[At + 1] == close) {
            value += close;
            ++At;
        } else {
            ++At;
            break;
        }
    }
    // Whatever stands between the closing mark and the next ";" is not part of the value.
    const qsizetype semicolon = Text.indexOf(u';', At);
    At = semicolon < 0 ? Text.size() : semicolon + 1;
    return value;
}

// The items of our connection string.
TItems ConnectionItems(const QString& ConnectionString)
{
    TItems items;
    qsizetype at = 0;
    while (at < ConnectionString.size()) {
        const qsizetype eq = ConnectionString.indexOf(u'=', at);
        const qsizetype semicolon = ConnectionString.indexOf(u';', at);
        if (eq < 0)
            break;
        if (semicolon >= 0 && semicolon < eq) { // an item without "="
            at = semicolon + 1;
            continue;
        }
        const QString key = ConnectionString.mid(at, eq - at);
        at = eq + 1;
        items.push_back({key, TakeValue(ConnectionString, at)});
    }
    return items;
}

// The value of the first of the keys (canonical) that the items hold.
QString FirstOf(const TItems& Items, std::initializer_list<const char*> Keys)
{
    for (const char* key : Keys)
        for (const TItem& item : Items)
            if (CanonicalKey(item.Key) == QLatin1String(key))
                return item.Value;
    return {};
}

QString DriverOf(const QString& Provider)
{
    const QString p = CanonicalKey(Provider);
    if (p == u"sqlite")
        return QStringLiteral("QSQLITE");
    if (p == u"postgresql")
        return QStringLiteral("QPSQL");
    if (p == u"mysql" || p == u"mariadb")
        return QStringLiteral("QMYSQL");
    if (p == u"odbc")
        return QStringLiteral("QODBC");
    return {};
}

// A value inside an ODBC connection string, in braces when it holds what would end it or start
// another item.
QString OdbcValue(const QString& Value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!Value.contains(special))
        return Value;
    return u'{' + QString(Value).replace(u'}', QStringLiteral("}}")) + u'}';
}

// What Qt's ODBC driver is given as its database name: the data source name, or the whole ODBC
// connection string, of Database, with the user and password added. Qt's driver takes a text as a
// whole connection string only when it names a DRIVER or a SERVER; any other text it takes as a
// data source name, which it gives the "DSN=" itself.
QString OdbcDatabaseName(const TDatabaseSettings& Settings)
{
    static const QRegularExpression whole(QStringLiteral("DRIVER=|SERVER=|\\.dsn"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dsnItem(QStringLiteral("^\\s*DSN\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    QString text = Settings.Database;
    if (!text.contains(u'='))
        text = OdbcValue(text);
    else if (!text.contains(whole))
        text.remove(dsnItem);
    if (!text.isEmpty() && !Settings.User.isEmpty())
        text += QStringLiteral(";UID=") + OdbcValue(Settings.User);
    if (!text.isEmpty() && !Settings.Password.isEmpty())
        text += QStringLiteral(";PWD=") + OdbcValue(Settings.Password);
    return text;
}

// A SQLite database opens only when its file exists ("mode=rw" never creates one), unless the
// string asks for a new one ("mode=rwc"); ":memory:" stays what it is; a relative path lies in
// Folder.
QString SqliteDatabaseName(const TDatabaseSettings& Settings)
{
    const QString& database = Settings.Database;
    if (database.isEmpty() || database == u":memory:")
        return database;
    const QString file = Settings.Folder.isEmpty() ? database : QDir(Settings.Folder).filePath(database);
    return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()) +
           (Settings.ForceCreate ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

// The driver's options: a server's connect that gets no answer gives up after the server timeout;
// an open connection has no answer timeout, and libpq has the system watch its connection
// (MariaDB's is watched once open, see TDatabaseSession::Opened); SQLite reads its database name
// as a URI, for the "mode=rw" of SqliteDatabaseName.
QString ConnectOptionsOf(const QString& Driver)
{
    const int seconds = ServerTimeoutSeconds();
    if (Driver == u"QPSQL")
        return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;keepalives_interval=%2;keepalives_count=%3")
            .arg(seconds)
            .arg(KeepaliveSeconds())
            .arg(kKeepaliveProbes);
    if (Driver == u"QMYSQL")
        return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(seconds);
    if (Driver == u"QODBC")
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds);
    return QStringLiteral("QSQLITE_OPEN_URI");
}

// What Qt's ODBC driver hands the driver manager for a database name: a name that holds ".dsn"
// becomes a file data source, one that names a DRIVER= or a SERVER= goes as it is, any other is a
// data source name.
QString QtOdbcText(const QString& DatabaseName)
{
    if (DatabaseName.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("FILEDSN=") + DatabaseName;
    if (DatabaseName.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        DatabaseName.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return DatabaseName;
    return QStringLiteral("DSN=") + DatabaseName;
}

bool IsCBlank(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The items of an ODBC text as unixODBC's driver manager reads them: blanks and ";" before a key
// skipped, the key up to "=" as it stands, the value in braces ("}}" inside; what follows the
// closing brace starts the next item) or up to the next ";".
TItems ManagerItems(const QString& Text)
{
    TItems items;
    qsizetype at = 0;
    for (;;) {
        while (at < Text.size() && (IsCBlank(Text[at]) || Text[at] == u';'))
            ++at;
        const qsizetype eq = Text.indexOf(u'=', at);
        if (at >= Text.size() || eq < 0)
            return items;
        TItem item{Text.mid(at, eq - at), {}};
        at = eq + 1;
        if (at < Text.size() && Text[at] == u'{') {
            for (++at; at < Text.size() && (Text[at] != u'}' || (at + 1 < Text.size() && Text[at + 1] == u'}')); ++at) {
                item.Value += Text[at];
                if (Text[at] == u'}')
                    ++at;
            }
            ++at;
        } else {
            const qsizetype semicolon = Text.indexOf(u';', at);
            item.Value = Text.mid(at, semicolon < 0 ? -1 : semicolon - at);
            at = semicolon < 0 ? Text.size() : semicolon;
        }
        items.push_back(item);
    }
}

// The items as a driver that knows no braces reads them (SQLite's): every ";" ends an item, even
// inside braces, so "PWD={x;LoadExt=...}" holds a LoadExt for it.
TItems PlainItems(const QString& Text)
{
    TItems items;
    for (const QString& part : Text.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq >= 0)
            items.push_back({part.left(eq), part.mid(eq + 1)});
    }
    return items;
}

// The bytes that the driver manager looks a name up by, for each of the two readings below.
using TBytes = QByteArray (*)(const QString&);
QByteArray Utf8(const QString& Text)
{
    return Text.toUtf8();
}
QByteArray Latin1(const QString& Text)
{
    return Text.toLatin1();
}

// A value of the ODBC configuration, as the driver manager reads it: File is "ODBC.INI" (the
// user's data sources, then the system's), "ODBCINST.INI" (the system's drivers, then the user's)
// or the path of one file; a null Entry lists the section's entries, separated by "\n".
QString ProfileValue(const QByteArray& Section, const char* Entry, const char* File)
{
    char buffer[16384] = {};
    const int length = SQLGetPrivateProfileString(Section.constData(), Entry, "", buffer, int(sizeof buffer), File);
    if (length <= 0)
        return {};
    QByteArray value(buffer, std::min(length, int(sizeof buffer) - 1));
    value.replace('\0', '\n');
    return QString::fromUtf8(value).trimmed();
}

// The library that File registers for a driver name: 64-bit builds look at Driver64 first.
QString DriverLibraryIn(const QByteArray& Name, const char* File)
{
    const QString library = ProfileValue(Name, "Driver64", File);
    return library.isEmpty() ? ProfileValue(Name, "Driver", File) : library;
}

// The library that the system's own driver configuration registers under Section: what the
// administrator installed. The driver manager also reads a configuration in the user's home,
// which any script can write, so a name found there alone is no registered driver. unixODBC's
// reader takes any other file by its path alone, but one whose name holds "odbcinst" it reads
// with the user's configuration: the system's file goes to it as the descriptor it is open under.
QString SystemDriverLibrary(const QByteArray& Section)
{
    char folder[PATH_MAX + 1] = {}, name[PATH_MAX + 1] = {};
    QFile file(QFile::decodeName(odbcinst_system_file_path(folder)) + u'/' + QFile::decodeName(odbcinst_system_file_name(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return DriverLibraryIn(Section, ("/proc/self/fd/" + QByteArray::number(file.handle())).constData());
}

// The library of Name, a driver that the system registers and that the driver manager takes by
// that name: not a path, not a name that only the user's own configuration knows. Empty for any
// other name.
QString RegisteredDriverLibrary(const QString& Name, TBytes Bytes)
{
    if (Name.isEmpty() || Name.contains(u'/'))
        return {};
    const QByteArray section = Bytes(Name);
    const QString library = SystemDriverLibrary(section);
    return !library.isEmpty() && DriverLibraryIn(section, "ODBCINST.INI") == library ? library : QString();
}

// A data source of the user's or the system's configuration that a text names: its driver must be
// registered, and none of its entries may load code (a driver reads the entries that the text
// leaves out, LoadExt among them). Gives the library of its driver; empty when there is no such
// data source.
QString CheckDataSource(const QString& Name, TBytes Bytes)
{
    const QByteArray section = Bytes(Name);
    const QString entries = ProfileValue(section, nullptr, "ODBC.INI");
    if (entries.isEmpty())
        return {}; // no such data source: nothing is read from it
    const QString library = RegisteredDriverLibrary(ProfileValue(section, "Driver", "ODBC.INI"), Utf8);
    bool safe = !library.isEmpty();
    for (const QString& entry : entries.split(u'\n', Qt::SkipEmptyParts)) {
        try {
            RefuseLoadingEntry({entry, ProfileValue(section, entry.toUtf8().constData(), "ODBC.INI")});
        } catch (const EQuorimaError&) {
            safe = false;
        }
    }
    if (!safe)
        throw EQuorimaError::FromMessageRow(kDataSourceNotSafe, {Name});
    return library;
}

// One reading of the text that the ODBC driver manager and the driver get: the manager's reading
// and that of a driver that knows no braces.
struct TOdbcReading {
    TItems Manager;
    TItems Plain;
    TBytes Bytes;
};

// The drivers that a reading names: each DRIVER the manager may take (it takes the last of
// several) registered, every data source either reading names checked. Gives their libraries.
QStringList NamedDriverLibraries(const TOdbcReading& Reading)
{
    QStringList libraries;
    for (const TItem& item : Reading.Manager) {
        if (CanonicalKey(item.Key) != u"driver")
            continue;
        libraries << RegisteredDriverLibrary(item.Value, Reading.Bytes);
        if (libraries.last().isEmpty())
            throw EQuorimaError::FromMessageRow(kDriverNotRegistered, {item.Value});
    }
    for (const TItems* items : {&Reading.Manager, &Reading.Plain})
        for (const TItem& item : *items)
            if (CanonicalKey(item.Key) == u"dsn")
                for (const QString& name : {item.Value, item.Value.trimmed()})
                    if (const QString library = CheckDataSource(name, Reading.Bytes); !library.isEmpty())
                        libraries << library;
    return libraries;
}

// The text as unixODBC's driver manager reads it and passes it on: each UTF-16 unit cut to its low
// byte, so that "л" (U+043B) becomes ";" and "н" (U+043D) "=", starting items that a reading of
// the text as written never sees.
QString Narrowed(const QString& Text)
{
    QString narrowed(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i)
        narrowed[i] = QChar(Text[i].unicode() & 0xFF);
    // A unit that becomes a zero byte ends the manager's text there.
    if (const qsizetype end = narrowed.indexOf(QChar(0)); end >= 0)
        narrowed.truncate(end);
    return narrowed;
}

// The longest data source name that unixODBC's driver manager takes (SQL_MAX_DSN_LENGTH).
constexpr qsizetype kLongestDataSourceName = 32;

// The readings of a text as the driver manager and the drivers may take it: written and narrowed.
std::array<TOdbcReading, 2> OdbcReadings(const QString& Text)
{
    const QString narrowed = Narrowed(Text);
    return {TOdbcReading{ManagerItems(Text), PlainItems(Text), Utf8},
            TOdbcReading{ManagerItems(narrowed), PlainItems(narrowed), Latin1}};
}

// The text as the driver manager and the drivers read it, written and narrowed: the drivers it
// names registered, its data sources safe, and every key one that each driver it may reach needs
// (or, naming no driver the program knows, one that any connection needs).
void CheckOdbcText(const QString& Text)
{
    if (Text.size() > kOdbcTextLimit)
        throw EQuorimaError::FromMessageRow(kOdbcTextTooLong, {QString::number(kOdbcTextLimit)});
    const std::array<TOdbcReading, 2> readings = OdbcReadings(Text);
    std::optional<QSet<QString>> allowed;
    for (const TOdbcReading& reading : readings) {
        for (const QString& library : NamedDriverLibraries(reading)) {
            const QSet<QString> keys = OdbcKeys(KindOf(library));
            allowed = allowed ? allowed->intersect(keys) : keys;
        }
    }
    if (!allowed)
        allowed = OdbcKeys(TOdbcDriverKind::Unknown);
    for (const TOdbcReading& reading : readings) {
        RefuseKeysBeyond(reading.Manager, *allowed);
        RefuseKeysBeyond(reading.Plain, *allowed);
    }
}

// The options that make the drivers an ODBC text reaches (a checked text) hand a result over in
// parts as it arrives: PostgreSQL's driver otherwise reads a whole result before the first row,
// and the run's memory cap could look at it only after. It fetches a row at a time, as rows may be
// of any size. (MariaDB's driver of the system takes every result whole; nothing makes it stream.)
QString OdbcFetchOptions(const QString& Text)
{
    for (const TOdbcReading& reading : OdbcReadings(Text))
        for (const QString& library : NamedDriverLibraries(reading))
            if (KindOf(library) == TOdbcDriverKind::PostgreSql)
                return QStringLiteral(";UseDeclareFetch=1;Fetch=1");
    return {};
}

} // namespace

TDatabaseSettings ReadConnectionString(const QString& ConnectionString, const QString& Folder)
{
    const TItems items = ConnectionItems(ConnectionString);
    TDatabaseSettings settings;
    settings.Driver = DriverOf(FirstOf(items, {"providername", "provider"}));
    RefuseKeysBeyond(items, OwnKeys(settings.Driver));
    settings.Host = FirstOf(items, {"server", "host"});
    bool portOk = false;
    const int port = FirstOf(items, {"port"}).toInt(&portOk);
    settings.Port = portOk ? port : -1;
    settings.Database = FirstOf(items, {"database", "datasource"});
    settings.User = FirstOf(items, {"userid", "username", "user", "uid"});
    settings.Password = FirstOf(items, {"password", "pwd"});
    settings.Folder = Folder;
    settings.ForceCreate = FirstOf(items, {"forcecreatedatabase"}).trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
    if (settings.Driver == u"QODBC")
        CheckOdbcText(QtOdbcText(OdbcDatabaseName(settings)));
    return settings;
}

bool DriverManagerTakes(const TDatabaseSettings& Settings)
{
    if (Settings.Driver != u"QODBC")
        return true;
    // The manager compares the keys as they stand, letter case aside, and takes the last of each.
    QString dataSource;
    for (const TItem& item : ManagerItems(Narrowed(QtOdbcText(OdbcDatabaseName(Settings))))) {
        if (item.Key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            return true;
        if (item.Key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            dataSource = item.Value;
    }
    return dataSource.size() <= kLongestDataSourceName;
}

QSqlDatabase ConfiguredDatabase(const QString& Name, const TDatabaseSettings& Settings)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(Settings.Driver, Name);
    db.setHostName(Settings.Host);
    if (Settings.Port >= 0)
        db.setPort(Settings.Port);
    if (Settings.Driver == u"QODBC") {
        const QString name = OdbcDatabaseName(Settings);
        db.setDatabaseName(name + OdbcFetchOptions(QtOdbcText(name)));
    } else {
        db.setDatabaseName(Settings.Driver == u"QSQLITE" ? SqliteDatabaseName(Settings) : Settings.Database);
        db.setUserName(Settings.User);
        db.setPassword(Settings.Password);
    }
    db.setConnectOptions(ConnectOptionsOf(Settings.Driver));
    return db;
}
