#include "shell/ProgramIcons.h"

#include <QFile>

QIcon ProgramIcon(const QByteArray& Name)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(Name));
    // QIcon takes any path and draws nothing for a missing one; ask for the file first so that a
    // wrong name is an empty icon, which the tests of the windows catch.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
