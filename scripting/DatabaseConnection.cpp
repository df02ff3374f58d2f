#include "scripting/DatabaseConnection.h"

#include "model/Errors.h"
#include "model/FieldVisualParams.h"
#include "scripting/DatabaseConnectionString.h"
#include "scripting/DatabaseSession.h"
#include "scripting/MySqlStatement.h"
#include "scripting/OdbcStatement.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ServerThread.h"
#include "scripting/SqliteGuard.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <libpq-fe.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <system_error>

namespace {

constexpr int kNotConnected = 113;
constexpr int kEmptyStatement = 434;
constexpr int kNotHeldExactly = 262;
constexpr int kDatabaseFileFailed = 496;

// The field type of a result column of a Qt driver. PostgreSQL's decimal numbers (numeric) arrive
// as text and stay text; SQLite's integers have 64 bits.
TFieldType FieldTypeOf(const QSqlField& Field, const QString& Driver)
{
    constexpr int kPostgresNumeric = 1700;
    if (Driver == u"QPSQL" && Field.typeID() == kPostgresNumeric)
        return cftAnyData;
    switch (Field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QUuid:
        return cftString;
    case QMetaType::Int:
        return Driver == u"QSQLITE" ? cftLong : cftInt;
    case QMetaType::Short:
    case QMetaType::UShort:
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

// A value as the program writes it: C-locale numbers, dates "yyyy-MM-dd", times "HH:mm:ss" with
// their milliseconds when they have some.
QString TextOf(const QVariant& Value)
{
    if (Value.isNull())
        return {};
    const auto time = [](const QTime& Time) {
        return Time.toString(Time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    };
    switch (Value.typeId()) {
    case QMetaType::Bool: return Value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDate: return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return time(Value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = Value.toDateTime();
        return dateTime.date().toString(QStringLiteral("yyyy-MM-dd ")) + time(dateTime.time());
    }
    case QMetaType::Double: return QString::number(Value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return Value.toString();
    }
}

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

// Integer columns take 64 bits when a value needs them (the SQLite drivers call 64-bit integers
// INTEGER); an unsigned value beyond 64 signed bits is refused rather than cut. A column that
// SQLite's loose typing gave a value of another kind keeps its values as text.
void MakeIntegerColumnsExact(TDatabaseConnection::TQueryResult& Result)
{
    for (size_t c = 0; c < Result.Columns.size(); ++c) {
        TDatabaseConnection::TColumn& column = Result.Columns[c];
        for (const QStringList& row : Result.Rows) {
            if (column.FieldType != cftInt && column.FieldType != cftLong)
                break;
            const QString& text = row[qsizetype(c)];
            if (text.isEmpty())
                continue;
            bool isLong = false, isUnsigned = false;
            const qlonglong value = text.toLongLong(&isLong);
            if (!isLong && (text.toULongLong(&isUnsigned), isUnsigned))
                throw TDatabaseConnection::TError{EQuorimaError::FromMessageRow(kNotHeldExactly, {text, column.Name}).Message()};
            if (!isLong)
                column.FieldType = cftAnyData;
            else if (value < INT32_MIN || value > INT32_MAX)
                column.FieldType = cftLong;
        }
    }
}

// What libpq holds of the row at hand of a query, before Qt's driver makes texts of it: the bytes
// of its values as they arrived and again in the row's result (forward only, the driver reads a
// row at a time, a result of its own each).
void CheckPostgresRow(const QSqlQuery& Query, TDatabaseConnection::TRowBudget& Budget)
{
    const QVariant handle = Query.result()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(void*))
        return;
    const auto* result = *static_cast<const PGresult* const*>(handle.constData());
    if (!result)
        return;
    const int row = PQntuples(result) == 1 ? 0 : Query.at();
    std::vector<size_t> bytes;
    for (int c = 0; c < PQnfields(result); ++c)
        bytes.push_back(size_t(PQgetlength(result, row, c)));
    Budget.CheckRow(2 * std::accumulate(bytes.begin(), bytes.end(), size_t(0)), bytes);
}

} // namespace

void TDatabaseConnection::TRowBudget::AddText(const QString& Text)
{
    Charge(TQuorimaLua::TableMemoryOf(Text));
}

void TDatabaseConnection::TRowBudget::Charge(size_t Bytes)
{
    RefuseBeyond(Bytes);
    fUsed += Bytes;
}

void TDatabaseConnection::TRowBudget::CheckRow(size_t Held, const std::vector<size_t>& Values)
{
    size_t needed = Held;
    for (const size_t bytes : Values)
        needed += std::min(TQuorimaLua::TextMemoryOf(bytes), SIZE_MAX - needed);
    RefuseBeyond(needed);
}

void TDatabaseConnection::TRowBudget::RefuseBeyond(size_t Bytes)
{
    EndRow();
    if (Bytes > fLeft - fUsed) {
        // The server would send the rest of the result all the same, before the statement ends.
        fSession.Cancel();
        throw TOutOfMemory();
    }
}

void TDatabaseConnection::TRowBudget::EndRow() const
{
    if (fStopped)
        throw TStopped();
}

TDatabaseConnection::TDatabaseConnection() = default;

TDatabaseConnection::~TDatabaseConnection()
{
    Disconnect();
}

namespace {

// A stop's cancel in hand, shared with the thread that sends it.
struct TCancelRequest {
    std::atomic<bool> Busy{false};
    std::atomic<bool> Refused{false}; // nothing can interrupt the statement
};

// Sends the cancel from a thread of its own, unless one is under way: it reaches the server, which
// may take its time, and may outlast the statement (MariaDB's opens a Qt connection of its own).
void SendCancel(const std::shared_ptr<TDatabaseSession>& Session, const std::shared_ptr<TCancelRequest>& Request)
{
    if (Request->Busy.exchange(true))
        return;
    try {
        LeaveToEnd([Session, Request] {
            if (!Session->Cancel())
                Request->Refused = true;
            Request->Busy = false;
        });
    } catch (const std::system_error&) {
        Request->Refused = true;
        Request->Busy = false;
    }
}

} // namespace

template <typename F>
auto TDatabaseConnection::Await(F&& Work, TServerWait* Wait)
{
    if (!fThread)
        fThread = std::make_unique<TServerThread>();
    // The work holds what it uses, the stop among it, and nothing of the connection: it may be
    // left to end after the connection has gone.
    const auto stopped = std::make_shared<std::atomic<bool>>(false);
    const auto request = std::make_shared<TCancelRequest>();
    auto watched = [MayWrite = fMayWriteFile, stopped, Work = std::forward<F>(Work)]() mutable {
        const TSqliteWriteWatch watch(MayWrite);
        return Work(*stopped);
    };
    using TCancel = TServerThread::TCancel;
    auto result = fThread->Await(std::move(watched), Wait, [this, stopped, request] {
        *stopped = true;
        // A cancel still on its way at the next round went to a server that answers nothing: the
        // statement's connection is cut where the program reaches it, and where it does not (an
        // ODBC driver's) the statement is left to end on its own with its connection, so that the
        // stop ends the wait for a server that may never answer.
        if (request->Busy)
            return fSession->Cut() ? TCancel::Asked : TCancel::LeftToEnd;
        SendCancel(fSession, request);
        return request->Refused ? TCancel::Refused : TCancel::Asked;
    });
    if (!result)
        Abandon();
    if (*stopped)
        throw TStopped();
    return result->get();
}

namespace {

// Closes a session's connection, on its thread. The session forgets it first, so that no cancel
// reaches a closed connection.
void CloseOnThread(TDatabaseSession& Session)
{
    Session.Closing();
    if (!QSqlDatabase::contains(Session.Name()))
        return;
    QSqlDatabase::database(Session.Name(), false).close();
    QSqlDatabase::removeDatabase(Session.Name());
}

bool OpenOnThread(TDatabaseSession& Session)
{
    {
        QSqlDatabase db = ConfiguredDatabase(Session.Name(), Session.Settings());
        const TSqliteOpenWatch watch([&Session](sqlite3* Connection) { Session.SqliteOpened(Connection); });
        if (!db.databaseName().isEmpty() && db.open()) {
            Session.Opened(db);
            return true;
        }
    }
    CloseOnThread(Session);
    return false;
}

} // namespace

namespace {

// The SQLite database file that connecting with Settings makes: none when the string does not ask
// for a new one or the file is there.
QString DatabaseToMake(const TDatabaseSettings& Settings)
{
    if (Settings.Driver != u"QSQLITE" || !Settings.ForceCreate || Settings.Database.isEmpty() ||
        Settings.Database == u":memory:")
        return {};
    const QString file = QDir(Settings.Folder).filePath(Settings.Database);
    return QFileInfo::exists(file) ? QString() : file;
}

// Removes a database that a failed connection made, and what SQLite left beside it (a journal
// left there would be rolled back into the next database of that name).
void RemoveMadeDatabase(const QString& File)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(File + QLatin1String(suffix));
}

// Runs a call of the open connection; its failure (an error, the user's stop, a lack of memory)
// marks the connection failed.
template <typename F>
auto MarkingFailure(bool& Failed, F&& Work)
{
    try {
        return Work();
    } catch (...) {
        Failed = true;
        throw;
    }
}

} // namespace

bool TDatabaseConnection::Connect(const QString& ConnectionString, const QString& Folder, TServerWait* Wait)
{
    Disconnect();
    const TDatabaseSettings settings = ReadConnectionString(ConnectionString, Folder);
    const QString toMake = DatabaseToMake(settings);
    if (settings.Driver.isEmpty() || !QSqlDatabase::isDriverAvailable(settings.Driver) || !DriverManagerTakes(settings))
        return false;
    GuardSqliteConnections();
    static std::atomic<int> counter{0};
    fSession = std::make_shared<TDatabaseSession>(settings, QStringLiteral("zentavio-script-%1").arg(++counter));
    // The work holds the session, not the connection: a connect that the user stopped goes on
    // without it (Abandon).
    if (!fThread)
        fThread = std::make_unique<TServerThread>();
    auto opened = fThread->AwaitUnlessStopped(
        [Session = fSession, MayWrite = fMayWriteFile] {
            const TSqliteWriteWatch watch(MayWrite);
            return OpenOnThread(*Session);
        },
        Wait);
    if (!opened) {
        Abandon();
        throw TStopped();
    }
    fOpen = opened->get();
    const QString made = toMake.isEmpty() ? QString() : QFileInfo(toMake).canonicalFilePath();
    if (!fOpen) {
        fSession.reset();
        if (!made.isEmpty())
            RemoveMadeDatabase(made);
    }
    fMadeDatabase = fOpen ? made : QString();
    fFailed = false;
    return fOpen;
}

void TDatabaseConnection::Abandon()
{
    fOpen = false;
    fThread->Run([Session = std::move(fSession)] { CloseOnThread(*Session); });
    TServerThread::Release(std::move(fThread));
}

void TDatabaseConnection::Disconnect()
{
    fOpen = false;
    if (const std::shared_ptr<TDatabaseSession> session = std::move(fSession))
        fThread->Run([session] { CloseOnThread(*session); }).get();
    if (fFailed && !fMadeDatabase.isEmpty())
        RemoveMadeDatabase(fMadeDatabase);
    fMadeDatabase.clear();
}

std::shared_ptr<TDatabaseSession> TDatabaseConnection::OpenSession() const
{
    if (!fSession)
        throw TError{EQuorimaError::FromMessageRow(kNotConnected).Message()};
    return fSession;
}

size_t TDatabaseConnection::HeldMemory() const
{
    return fSession ? fSession->SqliteHeld() : 0;
}

namespace {

// A statement with no text at all, which some drivers fail without a word.
void RefuseEmpty(const QString& Statement)
{
    if (Statement.trimmed().isEmpty())
        throw TDatabaseConnection::TError{EQuorimaError::FromMessageRow(kEmptyStatement).Message()};
}

// Runs a statement's work on the connection's thread within the memory the run has left: SQLite's
// own memory (its database in memory, its sorting) is held to that for the statement, and a
// statement that SQLite refused memory raises TOutOfMemory; SQLite rolls such a statement back.
template <typename F>
auto WithinMemory(TDatabaseSession& Session, size_t MemoryLeft, F&& Work)
{
    std::optional<TSqliteHeapLimit> limit;
    if (Session.UsesSqlite())
        limit.emplace(MemoryLeft);
    try {
        return Work();
    } catch (const TDatabaseConnection::TError& error) {
        if (Session.SqliteOutOfMemory())
            throw TDatabaseConnection::TOutOfMemory();
        // SQLite's own words name no file ("database or disk is full").
        if (const QString file = Session.SqliteFileOfError(); !file.isEmpty())
            throw TDatabaseConnection::TError{
                EQuorimaError::FromMessageRow(kDatabaseFileFailed, {QDir::toNativeSeparators(file), error.Message}).Message()};
        throw;
    }
}

} // namespace

void TDatabaseConnection::Execute(const QString& Statement, TServerWait* Wait, size_t MemoryLeft)
{
    RefuseEmpty(Statement);
    MarkingFailure(fFailed, [&] {
        Await([Session = OpenSession(), Statement, MemoryLeft](const std::atomic<bool>& Stopped) {
            WithinMemory(*Session, MemoryLeft, [&] { ExecuteOnThread(*Session, Statement, MemoryLeft, Stopped); });
        }, Wait);
    });
}

void TDatabaseConnection::ExecuteOnThread(TDatabaseSession& Session, const QString& Statement, size_t MemoryLeft,
                                          const std::atomic<bool>& Stopped)
{
    const QSqlDatabase db = QSqlDatabase::database(Session.Name(), false);
    TRowBudget budget(Session, Stopped, MemoryLeft);
    if (Session.Settings().Driver == u"QODBC")
        return OdbcExecute(DriverHandle(db), Session, Statement, budget);
    if (Session.Settings().Driver == u"QMYSQL")
        return MySqlExecute(DriverHandle(db), Statement, budget);
    // Forward only, PostgreSQL's rows come one by one and go; a statement's rows are passed over.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(Statement))
        throw TError{query.lastError().text()};
    while (query.next())
        budget.EndRow();
    FinishStatements(query);
}

TDatabaseConnection::TQueryResult TDatabaseConnection::Select(const QString& Query, TServerWait* Wait, size_t MemoryLeft)
{
    RefuseEmpty(Query);
    return MarkingFailure(fFailed, [&] {
        TQueryResult result = Await([Session = OpenSession(), Query, MemoryLeft](const std::atomic<bool>& Stopped) {
            return WithinMemory(*Session, MemoryLeft, [&] { return SelectOnThread(*Session, Query, MemoryLeft, Stopped); });
        }, Wait);
        MakeIntegerColumnsExact(result);
        return result;
    });
}

TDatabaseConnection::TQueryResult TDatabaseConnection::SelectOnThread(TDatabaseSession& Session, const QString& Query,
                                                                      size_t MemoryLeft, const std::atomic<bool>& Stopped)
{
    const QSqlDatabase db = QSqlDatabase::database(Session.Name(), false);
    TRowBudget budget(Session, Stopped, MemoryLeft);
    if (Session.Settings().Driver == u"QODBC")
        return OdbcSelect(DriverHandle(db), Session, Query, budget);
    if (Session.Settings().Driver == u"QMYSQL")
        return MySqlSelect(DriverHandle(db), Query, budget);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(Query))
        throw TError{query.lastError().text()};
    TQueryResult result;
    result.HasResultSet = query.isSelect();
    if (!result.HasResultSet) {
        FinishStatements(query);
        return result;
    }
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        result.Columns.push_back({record.fieldName(i), FieldTypeOf(record.field(i), Session.Settings().Driver)});
        budget.AddText(result.Columns.back().Name);
    }
    const bool postgres = Session.Settings().Driver == u"QPSQL";
    while (query.next()) {
        if (postgres)
            CheckPostgresRow(query, budget);
        QStringList row;
        for (int i = 0; i < record.count(); ++i) {
            row << TextOf(query.value(i));
            budget.AddText(row.back());
        }
        result.Rows.push_back(std::move(row));
        budget.EndRow();
    }
    FinishStatements(query);
    result.Memory = budget.Used();
    return result;
}

int32_t ColumnWidthOf(qsizetype Characters)
{
    return int32_t(std::min(std::nearbyint(double(Characters) * 7.62), double(INT32_MAX)));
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
        field->FieldVisualParams()->SetWidth(ColumnWidthOf(width));
    }
}
