#include "scripting/LuaText.h"

#include "model/ValueStream.h"

#include <QStringDecoder>
#include <lua.hpp>

QChar QuorimaCharToAscii(QChar Char)
{
    switch (Char.unicode()) {
    case 0x018F: return QChar(1);  // Ə
    case 0x0259: return QChar(5);  // ə
    case 0x00DC: return QChar(6);  // Ü
    case 0x00FC: return QChar(7);  // ü
    case 0x00D6: return QChar(11); // Ö
    case 0x00F6: return QChar(12); // ö
    case 0x011E: return QChar(15); // Ğ
    case 0x011F: return QChar(16); // ğ
    case 0x00C7: return QChar(17); // Ç
    case 0x00E7: return QChar(18); // ç
    case 0x015E: return QChar(19); // Ş
    case 0x015F: return QChar(20); // ş
    case 0x0130: return QChar(21); // İ
    case 0x0131: return QChar(22); // ı
    default: return Char;
    }
}

QChar AsciiToQuorimaChar(QChar Char)
{
    // Tab, line feed and carriage return (9, 10, 13) are not among the codes and pass unchanged.
    switch (Char.unicode()) {
    case 1: return QChar(0x018F);
    case 5: return QChar(0x0259);
    case 6: return QChar(0x00DC);
    case 7: return QChar(0x00FC);
    case 11: return QChar(0x00D6);
    case 12: return QChar(0x00F6);
    case 15: return QChar(0x011E);
    case 16: return QChar(0x011F);
    case 17: return QChar(0x00C7);
    case 18: return QChar(0x00E7);
    case 19: return QChar(0x015E);
    case 20: return QChar(0x015F);
    case 21: return QChar(0x0130);
    case 22: return QChar(0x0131);
    default: return Char;
    }
}

namespace {

template <QChar (*Map)(QChar)>
QString MapText(const QString& Text)
{
    QString out(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i)
        out[i] = Map(Text[i]);
    return out;
}

} // namespace

QString StringToLuaString(const QString& Str)
{
    return MapText<QuorimaCharToAscii>(Str);
}

QString LuaStringToString(const QString& LuaStr)
{
    return MapText<AsciiToQuorimaChar>(LuaStr);
}

QByteArray TextToLuaBytes(const QString& Text)
{
    return StringToLuaString(Text).toUtf8();
}

QString DecodeUtf8OrAnsi(QByteArrayView Bytes)
{
    // A leading byte-order mark is part of the text, not a signature.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(Bytes);
    return utf8.hasError() ? DecodeAnsi(Bytes.data(), Bytes.size()) : text;
}

QString LuaBytesToText(const char* Data, size_t Size)
{
    return LuaStringToString(DecodeUtf8OrAnsi(QByteArrayView(Data, qsizetype(Size))));
}

void PushLuaText(lua_State* L, const QString& Text)
{
    const QByteArray bytes = TextToLuaBytes(Text);
    lua_pushlstring(L, bytes.constData(), size_t(bytes.size()));
}

QString ReadLuaText(lua_State* L, int Index)
{
    const int type = lua_type(L, Index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return {};
    // A number turns into a string where it stands; a copy keeps the argument a number.
    lua_pushvalue(L, Index);
    size_t size = 0;
    const char* data = lua_tolstring(L, -1, &size);
    QString text = LuaBytesToText(data, size);
    lua_pop(L, 1);
    return text;
}
