#pragma once

// The few functions of the database client libraries that the program calls past Qt's SQL drivers,
// where the drivers offer no way: libpq's cancel, and MariaDB's results read row by row (SQLite's
// come from its own header). They are the libraries the drivers themselves run on (each loaded
// once per process), linked by their sonames, so that no development package is needed; declared
// here as their stable C interfaces define them.

extern "C" {

// libpq (PostgreSQL)
struct pg_conn;
struct pg_cancel;
pg_cancel* PQgetCancel(pg_conn* Connection);
int PQcancel(pg_cancel* Cancel, char* Error, int ErrorSize);
void PQfreeCancel(pg_cancel* Cancel);
int PQsocket(const pg_conn* Connection);

// MariaDB Connector/C (libmariadb.so.3), which Qt's MySQL driver runs on
struct st_mysql;
struct st_mysql_res;
// A result column (MYSQL_FIELD), in the layout that the library's ABI fixes.
struct TMySqlField {
    char* name;
    char* org_name;
    char* table;
    char* org_table;
    char* db;
    char* catalog;
    char* def;
    unsigned long length;
    unsigned long max_length;
    unsigned int name_length;
    unsigned int org_name_length;
    unsigned int table_length;
    unsigned int org_table_length;
    unsigned int db_length;
    unsigned int catalog_length;
    unsigned int def_length;
    unsigned int flags;
    unsigned int decimals;
    unsigned int charsetnr;
    int type; // enum enum_field_types
    void* extension;
};
unsigned long mysql_thread_id(st_mysql* Connection);
int mysql_real_query(st_mysql* Connection, const char* Query, unsigned long Length);
st_mysql_res* mysql_use_result(st_mysql* Connection);
unsigned int mysql_field_count(st_mysql* Connection);
unsigned int mysql_num_fields(st_mysql_res* Result);
TMySqlField* mysql_fetch_field_direct(st_mysql_res* Result, unsigned int Index);
char** mysql_fetch_row(st_mysql_res* Result);
unsigned long* mysql_fetch_lengths(st_mysql_res* Result);
void mysql_free_result(st_mysql_res* Result);
int mysql_next_result(st_mysql* Connection);
unsigned int mysql_errno(st_mysql* Connection);
const char* mysql_error(st_mysql* Connection);
int mariadb_cancel(st_mysql* Connection);

} // extern "C"
