#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/Errors.h"

// The tagged value stream that every stored record of the model uses: one tag byte and its
// little-endian payload per value, raw untagged bytes for enumerations, colours, points and
// rectangles.
enum TValueType : uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
    vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
    vaUTF8String = 20, vaDouble = 21
};

// Appends values to a byte buffer.
class TValueWriter {
public:
    void WriteValue(TValueType value) { WriteByte(value); }
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }

    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteString(QStringView value);
    void WriteString(const QString& value) { WriteString(QStringView(value)); }
    void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
    void WriteSingle(float value);
    void WriteDate(double value);
    void WriteFloat(double value);

    void WriteByte(uint8_t value) { fData.append(char(value)); }
    void WriteRawSingle(float value);
    void WriteCardinal(uint32_t value);
    void WriteRawInt64(int64_t value);
    void WriteRaw(const void* data, qsizetype size) { fData.append(static_cast<const char*>(data), size); }
    template <typename E>
    void WriteEnum(E value) { WriteByte(uint8_t(value)); }

    const QByteArray& Data() const { return fData; }
    QByteArray TakeData() { return std::move(fData); }

private:
    template <typename T>
    void WriteLittleEndian(T value);

    QByteArray fData;
};

// Reads values from a byte buffer that must outlive the reader. Stored data is untrusted: a
// wrong tag raises "Invalid property value", reading past the end "Stream read error", and no
// length is believed beyond the bytes that remain.
class TValueReader {
public:
    explicit TValueReader(const QByteArray& data, qsizetype position = 0)
        : fData(data), fPosition(position), fEnd(data.size()) {}
    // The bytes of data from position up to end.
    TValueReader(const QByteArray& data, qsizetype position, qsizetype end)
        : fData(data), fPosition(position), fEnd(end) {}
    // Data that a source is still filling from its start: More(Size) waits until the first Size
    // bytes are there or no more will come, and tells how many are there.
    using TMore = std::function<qsizetype(qsizetype Size)>;
    TValueReader(const QByteArray& data, TMore More) : fData(data), fEnd(0), fMore(std::move(More)) {}
    TValueReader(const QByteArray&&, qsizetype = 0) = delete;

    TValueType ReadValue();
    TValueType NextValue() const;
    void CheckValue(TValueType expected);
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }

    int32_t ReadInteger();
    // An integer counting stored items that take at least one byte each: a negative count or one
    // beyond the bytes left raises "Invalid property value".
    int32_t ReadCount();
    int64_t ReadInt64();
    QString ReadString();
    // The same, for texts that are often stored many times over (a column's values, the labels
    // of sets): a short text read again shares the copy read before, so that it is held once.
    QString ReadSharedString();
    // The same, appending the text to Target instead of making a string of it.
    void AppendString(QString& Target);
    // Steps over a string as ReadString reads it, with the same errors, without decoding it.
    void SkipString()
    {
        // The common short form is stepped over in place, the others as ReadString reads them.
        const uint8_t* at = reinterpret_cast<const uint8_t*>(fData.constData()) + fPosition;
        if (Remaining() >= 2 && at[0] == vaString && at[1] + 2 <= Remaining())
            fPosition += at[1] + 2;
        else
            TakeString();
    }
    bool ReadBoolean();
    float ReadSingle();
    double ReadDate();
    double ReadFloat();

    uint8_t ReadByte();
    float ReadRawSingle();
    uint32_t ReadCardinal();
    int64_t ReadRawInt64();
    void ReadRaw(void* target, qsizetype size);
    QByteArray ReadBytes(qsizetype size);
    // An enumeration byte; values above last raise "Invalid property value".
    template <typename E>
    E ReadEnum(E last)
    {
        const uint8_t value = ReadByte();
        if (value > uint8_t(last))
            throw EReadError::InvalidPropertyValue();
        return E(value);
    }

    const QByteArray& Data() const { return fData; }
    qsizetype Position() const { return fPosition; }
    // The bytes after the position as far as they are there yet.
    qsizetype Remaining() const { return fEnd - fPosition; }
    // Size more bytes are there (waiting for them where a source still fills the data).
    bool HasAtLeast(qint64 size) const;
    bool AtEnd() const { return !HasAtLeast(1); }

private:
    void Need(qint64 size) const;
    template <typename T>
    T ReadLittleEndian();
    // The integer forms (vaInt8, vaInt16, vaInt32) whose tag was already read.
    bool TryReadIntegerPayload(TValueType tag, int32_t& value);
    // A stored string as it lies in the data: its tag and its payload.
    struct TStoredString {
        TValueType Tag;
        const char* Payload;
        qsizetype Size;
    };
    // The string at the position, which moves past it; its payload is there.
    TStoredString TakeString();
    static QString DecodeString(const TStoredString& Stored);
    static void AppendDecoded(QString& Target, const TStoredString& Stored);

    const QByteArray& fData;
    qsizetype fPosition = 0;
    // Where the bytes there end; moved on by fMore as the source fills the data.
    mutable qsizetype fEnd;
    TMore fMore;

    // Recently read short texts by their stored bytes, made at the first shared text.
    static constexpr qint64 kMaxSharedSize = 64;
    static constexpr size_t kSharedTexts = 4096;
    struct TSharedText {
        qsizetype Position = 0;
        qsizetype Length = 0;
        QString Text;
    };
    std::vector<TSharedText> fShared;
};

// Windows-1252, the code page of the single-byte string tags.
QString DecodeAnsi(const char* data, qsizetype size);
void AppendAnsi(QString& Target, const char* data, qsizetype size);
