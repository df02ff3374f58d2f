#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A rollback journal, hot for any database with pages, whose end names Super as the journal of a
// transaction over several databases: SQLite deletes that file once it has rolled the journal
// back. The end holds the name, its length, its check sum (of the name's bytes as SQLite's signed
// characters) and the journal's magic.
inline QByteArray JournalNaming(const QString& Super)
{
    const auto bigEndian = [](quint32 Value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(Value >> (24 - 8 * i));
        return bytes;
    };
    const QByteArray name = QFile::encodeName(Super);
    quint32 sum = 0;
    for (const char c : name)
        sum += quint32(qint32(static_cast<signed char>(c)));
    return QByteArray(512, '\x01') + bigEndian(0) + name + bigEndian(quint32(name.size())) + bigEndian(sum) +
           QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}
