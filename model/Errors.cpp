#include "model/Errors.h"

#include "model/TextTables.h"

EQuorimaError::EQuorimaError(QString message, int messageRow)
    : fMessage(std::move(message)), fMessageRow(messageRow), fUtf8(fMessage.toUtf8())
{
}

EQuorimaError EQuorimaError::FromMessageRow(int row, const QStringList& args)
{
    return EQuorimaError(FormatText(MessageText(row), args), row);
}

EReadError EReadError::InvalidPropertyValue()
{
    return EReadError(QStringLiteral("Invalid property value"));
}

EReadError EReadError::StreamReadError()
{
    return EReadError(QStringLiteral("Stream read error"));
}

EConvertError EConvertError::NotAnInteger(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

EConvertError EConvertError::NotAFloat(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

EConvertError EConvertError::NotABoolean(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

EConvertError EConvertError::NotADateTime(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}
