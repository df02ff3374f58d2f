#pragma once

#include <QByteArray>
#include <QString>

#include "support/QtPrinters.h"

// "01 02 0A" -> bytes; quoted runs ("Norlevanta") stand for their Latin-1 bytes.
QByteArray HexBytes(const char* text);
// Bytes as "01 02 0A", for readable failure messages.
QString ToHex(const QByteArray& bytes);
