#include "scripting/MySqlStatement.h"

#include <memory>
#include <mysql.h>
#include <numeric>
#include <vector>

namespace {

using TBudget = TDatabaseConnection::TRowBudget;

[[noreturn]] void RaiseError(MYSQL* Connection)
{
    throw TDatabaseConnection::TError{QString::fromUtf8(mysql_error(Connection))};
}

// The result of the statement at hand, read as it arrives; freed with the object (which reads and
// drops the rows that are left).
struct TResultFree {
    void operator()(MYSQL_RES* Result) const { mysql_free_result(Result); }
};
using TResult = std::unique_ptr<MYSQL_RES, TResultFree>;

// The result of the statement at hand; none for a statement without rows. Raises its error.
TResult UseResult(MYSQL* Connection)
{
    TResult result(mysql_use_result(Connection));
    if (!result && mysql_field_count(Connection) > 0)
        RaiseError(Connection);
    return result;
}

// Reads rows with Read. Reading stops early only when the run ends (the user's stop, the memory
// cap): the connection is then cut, rather than have the server's rows that are left read and
// dropped one by one.
template <typename F>
void ReadRows(MYSQL* Connection, F&& Read)
{
    try {
        Read();
    } catch (...) {
        mariadb_cancel(Connection);
        throw;
    }
    if (mysql_errno(Connection))
        RaiseError(Connection);
}

// Reads the rest of a result: the rows go as they come. Raises an error met on the way.
void PassOver(MYSQL* Connection, TResult Result, const TBudget& Budget)
{
    if (!Result)
        return;
    ReadRows(Connection, [&] {
        while (mysql_fetch_row(Result.get()))
            Budget.EndRow();
    });
}

void Run(MYSQL* Connection, const QString& Statement)
{
    const QByteArray text = Statement.toUtf8();
    if (mysql_real_query(Connection, text.constData(), (unsigned long)text.size()) != 0)
        RaiseError(Connection);
}

// The results of the statements after the current one, passed over; the first error raised.
void FinishStatements(MYSQL* Connection, const TBudget& Budget)
{
    for (int status = mysql_next_result(Connection); status >= 0; status = mysql_next_result(Connection)) {
        if (status > 0)
            RaiseError(Connection);
        PassOver(Connection, UseResult(Connection), Budget);
    }
}

// The field type of a column, as Qt's driver would give it: integers by their size and sign,
// decimal numbers, dates, times of day and binary data as any data, texts as strings.
TFieldType FieldTypeOf(const MYSQL_FIELD& Field)
{
    switch (Field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return cftInt;
    case MYSQL_TYPE_LONG:
        return Field.flags & UNSIGNED_FLAG ? cftLong : cftInt;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT:
        return cftLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return cftNumber;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return cftAnyData;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return Field.flags & BINARY_FLAG ? cftAnyData : cftString;
    default:
        return cftString;
    }
}

// A value as the table keeps it: the server's text, a bit field as its number.
QString TextOf(const MYSQL_FIELD& Field, const char* Value, unsigned long Length)
{
    if (Field.type != MYSQL_TYPE_BIT)
        return QString::fromUtf8(Value, qsizetype(Length));
    quint64 number = 0;
    for (unsigned long i = 0; i < Length; ++i)
        number = number << 8 | quint8(Value[i]);
    return QString::number(number);
}

} // namespace

void MySqlExecute(void* Connection, const QString& Statement, TBudget& Budget)
{
    auto* connection = static_cast<MYSQL*>(Connection);
    Run(connection, Statement);
    PassOver(connection, UseResult(connection), Budget);
    FinishStatements(connection, Budget);
}

TDatabaseConnection::TQueryResult MySqlSelect(void* Connection, const QString& Query, TBudget& Budget)
{
    auto* connection = static_cast<MYSQL*>(Connection);
    Run(connection, Query);
    TDatabaseConnection::TQueryResult result;
    if (TResult rows = UseResult(connection)) {
        result.HasResultSet = true;
        const unsigned columns = mysql_num_fields(rows.get());
        std::vector<const MYSQL_FIELD*> fields;
        for (unsigned c = 0; c < columns; ++c) {
            fields.push_back(mysql_fetch_field_direct(rows.get(), c));
            result.Columns.push_back({QString::fromUtf8(fields[c]->name, fields[c]->name_length), FieldTypeOf(*fields[c])});
            Budget.AddText(result.Columns.back().Name);
        }
        ReadRows(connection, [&] {
            while (char** row = mysql_fetch_row(rows.get())) {
                const unsigned long* lengths = mysql_fetch_lengths(rows.get());
                const std::vector<size_t> bytes(lengths, lengths + columns);
                Budget.CheckRow(std::accumulate(bytes.begin(), bytes.end(), size_t(0)), bytes);
                QStringList values;
                for (unsigned c = 0; c < columns; ++c) {
                    values << (row[c] ? TextOf(*fields[c], row[c], lengths[c]) : QString());
                    Budget.AddText(values.back());
                }
                result.Rows.push_back(std::move(values));
                Budget.EndRow();
            }
        });
    }
    FinishStatements(connection, Budget);
    result.Memory = Budget.Used();
    return result;
}
