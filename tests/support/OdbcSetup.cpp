#include "support/OdbcSetup.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The driver library in the system's ODBC folder (its name differs between architectures).
QString DriverLibrary(const QString& Name)
{
    for (const QString& folder : {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"), QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
                                  QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/local/lib")})
        if (QFile::exists(folder + u'/' + Name))
            return folder + u'/' + Name;
    return {};
}

bool WriteText(const QString& Path, const QString& Text)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Text.toUtf8()) >= 0;
}

} // namespace

TOdbcSetup& TOdbcSetup::Shared(uint16_t PostgresPort)
{
    static const std::unique_ptr<TOdbcSetup> setup(new TOdbcSetup(PostgresPort));
    return *setup;
}

TOdbcSetup::TOdbcSetup(uint16_t PostgresPort)
{
    const QString postgres = DriverLibrary(QStringLiteral("psqlodbcw.so"));
    const QString sqlite = DriverLibrary(QStringLiteral("libsqlite3odbc.so"));
    if (postgres.isEmpty() || sqlite.isEmpty()) {
        fFailure = QStringLiteral("The ODBC drivers of odbc-postgresql and libsqliteodbc are not installed");
        return;
    }
    const QString drivers = QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n\n[SQLite3]\nDriver=%2\n").arg(postgres, sqlite);
    const QString sources = QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%2\nDatabase=postgres\n")
                                .arg(QString::fromUtf8(kPostgresDsn))
                                .arg(PostgresPort);
    const QString odbcIni = fDir.filePath(QStringLiteral("odbc.ini"));
    fReady = fDir.isValid() && WriteText(fDir.filePath(QStringLiteral("odbcinst.ini")), drivers) && WriteText(odbcIni, sources);
    qputenv("ODBCSYSINI", QFile::encodeName(fDir.path()));
    qputenv("ODBCINI", QFile::encodeName(odbcIni));
}
