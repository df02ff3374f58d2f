#include "scripting/DatabaseConnection.h"

#include "model/FieldVisualParams.h"
#include "scripting/ServerTimeout.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {

QString DriverOf(const QString& Provider)
{
    const QString p = Provider.trimmed().toLower();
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

// One value of the connection string from At: quoted ("..." or '...', the quote doubled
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

// The items of the connection string, keys lower-cased and without blanks around.
QHash<QString, QString> ParseItems(const QString& ConnectionString)
{
    QHash<QString, QString> items;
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
        const QString key = ConnectionString.mid(at, eq - at).trimmed().toLower();
        at = eq + 1;
        items.insert(key, TakeValue(ConnectionString, at));
    }
    return items;
}

QString FirstOf(const QHash<QString, QString>& Items, std::initializer_list<const char*> Keys)
{
    for (const char* key : Keys)
        if (const auto it = Items.constFind(QString::fromLatin1(key)); it != Items.constEnd())
            return *it;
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

// What the ODBC driver gets: the data source name, or the whole ODBC connection string, of
// Database, with the user and password added. Qt's driver takes a text as a whole connection
// string only when it names a DRIVER or a SERVER; any other text it takes as a data source name,
// which it gives the "DSN=" itself.
QString OdbcDatabaseName(const QString& Database, const QString& User, const QString& Password)
{
    static const QRegularExpression whole(QStringLiteral("DRIVER=|SERVER=|\\.dsn"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dsnItem(QStringLiteral("^\\s*DSN\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    QString text = Database;
    if (!Database.contains(u'='))
        text = OdbcValue(Database);
    else if (!Database.contains(whole))
        text.remove(dsnItem);
    if (!text.isEmpty() && !User.isEmpty())
        text += QStringLiteral(";UID=") + OdbcValue(User);
    if (!text.isEmpty() && !Password.isEmpty())
        text += QStringLiteral(";PWD=") + OdbcValue(Password);
    return text;
}

// A SQLite database opens only when its file exists ("mode=rw" never creates one); ":memory:"
// stays what it is; a relative path lies in Folder.
QString SqliteDatabaseName(const QString& Database, const QString& Folder)
{
    if (Database.isEmpty() || Database == u":memory:")
        return Database;
    const QString file = Folder.isEmpty() ? Database : QDir(Folder).filePath(Database);
    return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()) + QStringLiteral("?mode=rw");
}

// The driver's options: a server's connect that gets no answer gives up after the server timeout;
// SQLite reads its database name as a URI, for the "mode=rw" of SqliteDatabaseName.
QString ConnectOptionsOf(const QString& Driver)
{
    const int seconds = ServerTimeoutSeconds();
    if (Driver == u"QPSQL")
        return QStringLiteral("connect_timeout=%1").arg(seconds);
    if (Driver == u"QMYSQL")
        return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(seconds);
    if (Driver == u"QODBC")
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds);
    return QStringLiteral("QSQLITE_OPEN_URI");
}

TFieldType FieldTypeOf(QMetaType Type)
{
    switch (Type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QUuid:
        return cftString;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return cftInt;
    case QMetaType::Bool:
        return cftBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return cftNumber;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return cftLong;
    default:
        return cftAnyData;
    }
}

// A value as the program writes it: C-locale numbers, dates "yyyy-MM-dd", times "HH:mm:ss".
QString TextOf(const QVariant& Value)
{
    if (Value.isNull())
        return {};
    switch (Value.typeId()) {
    case QMetaType::Bool: return Value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDate: return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return Value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return Value.toString();
    }
}

} // namespace

TDatabaseConnection::TDatabaseConnection()
{
    static std::atomic<int> counter{0};
    fName = QStringLiteral("zentavio-script-%1").arg(++counter);
}

TDatabaseConnection::~TDatabaseConnection()
{
    Disconnect();
}

bool TDatabaseConnection::Connect(const QString& ConnectionString, const QString& Folder)
{
    Disconnect();
    const QHash<QString, QString> items = ParseItems(ConnectionString);
    const QString driver = DriverOf(FirstOf(items, {"provider name", "providername", "provider"}));
    if (driver.isEmpty() || !QSqlDatabase::isDriverAvailable(driver))
        return false;
    const QString database = FirstOf(items, {"database", "data source"});
    const QString user = FirstOf(items, {"user id", "username", "user", "uid"});
    const QString password = FirstOf(items, {"password", "pwd"});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, fName);
        db.setHostName(FirstOf(items, {"server", "host"}));
        bool portOk = false;
        const int port = FirstOf(items, {"port"}).toInt(&portOk);
        if (portOk)
            db.setPort(port);
        if (driver == u"QODBC") {
            db.setDatabaseName(OdbcDatabaseName(database, user, password));
        } else {
            db.setDatabaseName(driver == u"QSQLITE" ? SqliteDatabaseName(database, Folder) : database);
            db.setUserName(user);
            db.setPassword(password);
        }
        db.setConnectOptions(ConnectOptionsOf(driver));
        if (!db.databaseName().isEmpty() && db.open())
            return true;
    }
    QSqlDatabase::removeDatabase(fName);
    return false;
}

bool TDatabaseConnection::Connected() const
{
    return QSqlDatabase::contains(fName) && QSqlDatabase::database(fName, false).isOpen();
}

void TDatabaseConnection::Disconnect()
{
    if (!QSqlDatabase::contains(fName))
        return;
    QSqlDatabase::database(fName, false).close();
    QSqlDatabase::removeDatabase(fName);
}

namespace {

// Walks the results of the statements after the current one: a driver that runs several
// statements at once reports only the first one's error from exec(), and keeps the others'
// results (and errors) waiting until they are fetched.
void FinishStatements(QSqlQuery& Query)
{
    while (Query.nextResult()) {
    }
    if (Query.lastError().isValid())
        throw TDatabaseConnection::TError{Query.lastError().text()};
}

} // namespace

void TDatabaseConnection::Execute(const QString& Statement)
{
    QSqlQuery query(QSqlDatabase::database(fName, false));
    if (!query.exec(Statement))
        throw TError{query.lastError().text()};
    FinishStatements(query);
}

TDatabaseConnection::TQueryResult TDatabaseConnection::Select(const QString& Query)
{
    QSqlQuery query(QSqlDatabase::database(fName, false));
    query.setForwardOnly(true);
    if (!query.exec(Query))
        throw TError{query.lastError().text()};
    TQueryResult result;
    result.HasResultSet = query.isSelect();
    if (!result.HasResultSet) {
        FinishStatements(query);
        return result;
    }
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.Columns.push_back({record.fieldName(i), FieldTypeOf(record.field(i).metaType())});
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << TextOf(query.value(i));
        result.Rows.push_back(row);
    }
    FinishStatements(query);
    return result;
}

void ReplaceTableWithQueryResult(TTable& Table, const TDatabaseConnection::TQueryResult& Result)
{
    Table.ClearFields();
    for (size_t c = 0; c < Result.Columns.size(); ++c) {
        TField* field = Table.AddField();
        field->SetFieldType(Result.Columns[c].FieldType);
        field->SetName(Result.Columns[c].Name);
        qsizetype width = field->Name().isEmpty() ? 2 : field->Name().size();
        for (const QStringList& row : Result.Rows) {
            field->Data() << row[qsizetype(c)];
            width = std::max(width, row[qsizetype(c)].size());
        }
        field->FieldVisualParams()->SetWidth(int32_t(std::nearbyint(double(width) * 7.62)));
    }
}
