#include "scripting/DatabaseConnection.h"

#include "model/FieldVisualParams.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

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

// The items of the connection string, keys lower-cased and without blanks around.
QHash<QString, QString> ParseItems(const QString& ConnectionString)
{
    QHash<QString, QString> items;
    for (const QString& item : ConnectionString.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        items.insert(item.left(eq).trimmed().toLower(), item.mid(eq + 1).trimmed());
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

bool TDatabaseConnection::Connect(const QString& ConnectionString)
{
    Disconnect();
    const QHash<QString, QString> items = ParseItems(ConnectionString);
    const QString driver = DriverOf(FirstOf(items, {"provider name", "providername", "provider"}));
    if (driver.isEmpty() || !QSqlDatabase::isDriverAvailable(driver))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, fName);
        db.setHostName(FirstOf(items, {"server", "host"}));
        db.setDatabaseName(FirstOf(items, {"database", "data source"}));
        db.setUserName(FirstOf(items, {"user id", "username", "user"}));
        db.setPassword(FirstOf(items, {"password"}));
        bool portOk = false;
        const int port = FirstOf(items, {"port"}).toInt(&portOk);
        if (portOk)
            db.setPort(port);
        if (db.open())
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

void TDatabaseConnection::Execute(const QString& Statement)
{
    QSqlQuery query(QSqlDatabase::database(fName, false));
    if (!query.exec(Statement))
        throw TError{query.lastError().text()};
}

TDatabaseConnection::TQueryResult TDatabaseConnection::Select(const QString& Query)
{
    QSqlQuery query(QSqlDatabase::database(fName, false));
    query.setForwardOnly(true);
    if (!query.exec(Query))
        throw TError{query.lastError().text()};
    TQueryResult result;
    result.HasResultSet = query.isSelect();
    if (!result.HasResultSet)
        return result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.Columns.push_back({record.fieldName(i), FieldTypeOf(record.field(i).metaType())});
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << TextOf(query.value(i));
        result.Rows.push_back(row);
    }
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
