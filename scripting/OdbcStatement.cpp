#include "scripting/OdbcStatement.h"

#include "scripting/DatabaseSession.h"
#include "scripting/QuorimaLua.h"

#include <QLocale>
#include <memory>
#include <span>
#include <sql.h>
#include <sqlext.h>

namespace {

using TBudget = TDatabaseConnection::TRowBudget;

// A statement handle, freed with the object; the session can cancel it meanwhile.
class TStatement {
public:
    TStatement(void* Connection, TDatabaseSession& Session) : fSession(Session)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(Connection), &fHandle)))
            throw TDatabaseConnection::TError{QStringLiteral("ODBC: no statement handle")};
        fSession.OdbcStatementStarted(fHandle);
    }
    ~TStatement()
    {
        fSession.OdbcStatementEnded();
        SQLFreeHandle(SQL_HANDLE_STMT, fHandle);
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    SQLHSTMT Handle() const { return fHandle; }

    // Raises the driver's messages unless Result is a success (or "no data", which an update of
    // no rows gives).
    void Check(SQLRETURN Result) const
    {
        if (SQL_SUCCEEDED(Result) || Result == SQL_NO_DATA)
            return;
        QStringList messages;
        SQLWCHAR state[6], text[1024];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        for (SQLSMALLINT i = 1; SQLGetDiagRecW(SQL_HANDLE_STMT, fHandle, i, state, &native, text, 1024, &length) == SQL_SUCCESS; ++i)
            messages << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::min<SQLSMALLINT>(length, 1023));
        throw TDatabaseConnection::TError{messages.isEmpty() ? QStringLiteral("ODBC: the statement failed") : messages.join(u' ')};
    }

    void Run(const QString& Text) const
    {
        Check(SQLExecDirectW(fHandle, reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(Text.constData())), SQLINTEGER(Text.size())));
    }

    // Passes over the rows of the current result as they arrive, with a look at the stop after
    // each (PostgreSQL's driver fetches them one by one).
    void PassOverRows(const TBudget& Budget) const
    {
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(fHandle, &columns));
        if (columns <= 0)
            return;
        for (SQLRETURN fetched = SQLFetch(fHandle); fetched != SQL_NO_DATA; fetched = SQLFetch(fHandle)) {
            Check(fetched);
            Budget.EndRow();
        }
    }

    // Walks the results of the statements after the current one, raising the first error.
    void FinishStatements(const TBudget& Budget) const
    {
        for (SQLRETURN result = SQLMoreResults(fHandle); result != SQL_NO_DATA; result = SQLMoreResults(fHandle)) {
            Check(result);
            PassOverRows(Budget);
        }
    }

private:
    TDatabaseSession& fSession;
    SQLHSTMT fHandle = SQL_NULL_HSTMT;
};

TFieldType FieldTypeOf(SQLSMALLINT SqlType)
{
    switch (SqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID: return cftString;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: return cftInt;
    case SQL_BIGINT: return cftLong;
    case SQL_BIT: return cftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return cftNumber;
    default: return cftAnyData; // decimals as their text, dates, times, binary data
    }
}

TDatabaseConnection::TColumn DescribeColumn(const TStatement& Statement, SQLUSMALLINT Column)
{
    SQLWCHAR name[512];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Statement.Check(SQLDescribeColW(Statement.Handle(), Column, name, 512, &nameLength, &type, &size, &digits, &nullable));
    // The name ends at its zero character, whatever length the driver gives.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::clamp<SQLSMALLINT>(nameLength, 0, 511));
    if (const qsizetype end = text.indexOf(QChar(0)); end >= 0)
        text.truncate(end);
    return {text, FieldTypeOf(type)};
}

// The value of a column of the current row as the table keeps it; nothing for null. A long value
// comes in parts, each charged to Budget before it is kept: the whole of it at once where the
// driver tells its length, so that a value beyond the memory left is refused before any of it is.
std::optional<QString> ColumnText(const TStatement& Statement, SQLUSMALLINT Column, TFieldType Type, TBudget& Budget,
                                  std::span<SQLWCHAR> Part)
{
    SQLLEN indicator = 0;
    if (Type == cftNumber) {
        double value = 0;
        Statement.Check(SQLGetData(Statement.Handle(), Column, SQL_C_DOUBLE, &value, sizeof value, &indicator));
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        Budget.AddText(text);
        return text;
    }
    QString text;
    const qsizetype whole = qsizetype(Part.size()) - 1; // each part but the last, less its ending zero
    Budget.Charge(TQuorimaLua::TextMemoryOf(0));
    for (qsizetype charged = 0;;) {
        const SQLRETURN result =
            SQLGetData(Statement.Handle(), Column, SQL_C_WCHAR, Part.data(), SQLLEN(Part.size_bytes()), &indicator);
        if (result == SQL_NO_DATA)
            break;
        Statement.Check(result);
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        // What is left of the value, in characters; unknown, the text grows by doubling.
        const qsizetype rest = indicator == SQL_NO_TOTAL ? -1 : qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR));
        const qsizetype length = rest >= 0 && rest <= whole ? rest : whole;
        if (text.size() + length > charged) {
            const qsizetype room = rest >= 0 ? text.size() + rest : std::max(text.size() + length, 2 * charged);
            Budget.Charge(2 * size_t(room - charged));
            charged = room;
            text.reserve(room);
        }
        text += QStringView(reinterpret_cast<const char16_t*>(Part.data()), length);
        if (result == SQL_SUCCESS)
            break;
    }
    if (Type == cftBoolean)
        return text == u"1" ? QStringLiteral("-1") : QStringLiteral("0");
    return text;
}

} // namespace

void OdbcExecute(void* Connection, TDatabaseSession& Session, const QString& Statement, const TBudget& Budget)
{
    const TStatement statement(Connection, Session);
    statement.Run(Statement);
    statement.PassOverRows(Budget);
    statement.FinishStatements(Budget);
}

TDatabaseConnection::TQueryResult OdbcSelect(void* Connection, TDatabaseSession& Session, const QString& Query,
                                             TDatabaseConnection::TRowBudget& Budget)
{
    const TStatement statement(Connection, Session);
    statement.Run(Query);
    TDatabaseConnection::TQueryResult result;
    SQLSMALLINT columns = 0;
    statement.Check(SQLNumResultCols(statement.Handle(), &columns));
    result.HasResultSet = columns > 0;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(std::max<SQLSMALLINT>(columns, 0)); ++c) {
        result.Columns.push_back(DescribeColumn(statement, c));
        Budget.AddText(result.Columns.back().Name);
    }
    constexpr size_t kPartLength = 1 << 15;
    const auto part = std::make_unique_for_overwrite<SQLWCHAR[]>(kPartLength);
    for (SQLRETURN fetched = columns > 0 ? SQLFetch(statement.Handle()) : SQL_NO_DATA; fetched != SQL_NO_DATA;
         fetched = SQLFetch(statement.Handle())) {
        statement.Check(fetched);
        QStringList row;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            row << ColumnText(statement, c, result.Columns[c - 1].FieldType, Budget, {part.get(), kPartLength})
                       .value_or(QString());
        }
        result.Rows.push_back(std::move(row));
        Budget.EndRow();
    }
    statement.FinishStatements(Budget);
    result.Memory = Budget.Used();
    return result;
}
