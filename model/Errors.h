#pragma once

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <exception>

#include "model/TextTables.h"

// Every failure of the program is one of these exceptions. The text is what the user sees;
// MessageRow is the row of the message table it came from, or -1 for texts outside the table.
class EQuorimaError : public std::exception {
public:
    explicit EQuorimaError(QString message, int messageRow = -1);

    // The message-table row in the current language, its placeholders filled in order.
    static EQuorimaError FromMessageRow(int row, const QStringList& args = {});

    const QString& Message() const noexcept { return fMessage; }
    int MessageRow() const noexcept { return fMessageRow; }
    const char* what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    int fMessageRow;
    QByteArray fUtf8;
};

// An error of class TError with the text of a message-table row in the current language, its
// placeholders filled in order.
template <typename TError>
TError RowError(int row, const QStringList& args = {})
{
    return TError(FormatText(MessageText(row), args), row);
}

// Damaged or mistyped stored data ("Invalid property value", "Stream read error").
class EReadError : public EQuorimaError {
public:
    using EQuorimaError::EQuorimaError;
    static EReadError InvalidPropertyValue();
    static EReadError StreamReadError();
    // A second item under a key that a list holds once.
    static EReadError DuplicatesNotAllowed();
};

// Text that should hold a number and does not.
class EConvertError : public EQuorimaError {
public:
    using EQuorimaError::EQuorimaError;
    static EConvertError NotAnInteger(const QString& text);
    static EConvertError NotAFloat(const QString& text);
    static EConvertError NotABoolean(const QString& text);
    static EConvertError NotADateTime(const QString& text);
};

// A file that cannot be opened, created or written, or compressed data that cannot be inflated.
class EFileError : public EQuorimaError {
public:
    using EQuorimaError::EQuorimaError;
};

// The reason that the system gave for a failed file operation, as Qt's file devices report it
// (English), in the current language; a reason the message table does not know stays as it is.
QString SystemErrorText(const QString& Reason);
