#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// Writes a file of the test's, whole.
inline void WriteFile(const QString& Name, const QByteArray& Bytes)
{
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Name.toStdString();
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

// What a file holds; nothing when it cannot be read.
inline QByteArray Content(const QString& Name)
{
    QFile file(Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
