#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "model/Geometry.h"
#include "model/ModelTypes.h"
#include "model/QuorimaComponent.h"
#include "model/StringColumn.h"
#include "model/ValueStream.h"

// A stored class names its members once, in the order of its record:
//
//     template <class V, class... S>
//     void TVisualPanel::Fields(V& v, S&... s)
//     {
//         v.List([&] { v(s.fLineWidth...); });
//         v.Part(s.fLineColorStyleBridge...);
//         v.Part(s.fBrushColorStyleBridge...);
//     }
//
// and three visitors run that description: TFieldWriter writes the record and TFieldReader reads
// it (s is then the one object), TFieldCopier copies the members (s is the source and the target).
// A member added to the description is written, read and copied; none can be forgotten by one of
// the three. What the record says about a member is said there, once:
// - v(m): a Boolean, Integer, 64-bit integer, Single or String, with its tag; v(m1, m2...) the
//   same for several members in a row;
// - v.Enum(Last, m): an enumeration as one raw byte, a stored value above Last refused;
//   v.Enum32(Last, m) the same in four raw bytes; v.Byte(m) a raw byte kept whatever its value;
// - v.Raw(m): raw bytes of a set, colour, point or rectangle; v.Date(m), v.Float(m): a double as
//   a date or as an extended; v.Lines(m): a list of lines as one text, each line ended by CR LF;
// - v.List(Body): Body between vaList and vaNull; v.Since(Version, Body): Body stored from that
//   file version on (always copied); v.Uncopied(Body): Body stored but not given to copies;
// - v.Part(m): a part with a record of its own (a component's always with its header); a copy
//   goes into the target's own part object, a plain value is copied whole.
// A class befriends TFields so that the visitors reach its description, and keeps what is no
// plain member (links to resolve, counts checked against what remains) in its own code.

struct TFields {
    template <class T, class V, class... S>
    static void Visit(V& v, S&... s)
    {
        T::Fields(v, s...);
    }
};

namespace RecordFieldsDetail {

template <class T>
struct IsOwner : std::false_type {};
template <class T>
struct IsOwner<std::unique_ptr<T>> : std::true_type {};

template <class T>
inline constexpr bool kUnsupported = false;

} // namespace RecordFieldsDetail

// What writing and reading share: the file version decides which members are stored.
class TFieldRecordVisitor {
public:
    explicit TFieldRecordVisitor(TFileVersion Version) : fVersion(Version) {}

    template <class F>
    void Since(TFileVersion Version, F Body)
    {
        if (fVersion >= Version)
            Body();
    }
    template <class F>
    void Uncopied(F Body) { Body(); }

protected:
    TFileVersion fVersion;
};

class TFieldWriter : public TFieldRecordVisitor {
public:
    TFieldWriter(TValueWriter& Writer, TFileVersion Version) : TFieldRecordVisitor(Version), fWriter(Writer) {}

    template <class... T>
    void operator()(const T&... Values)
    {
        (One(Values), ...);
    }
    template <class E>
    void Enum(E /*Last*/, const E& Value) { fWriter.WriteEnum(Value); }
    template <class E>
    void Enum32(E /*Last*/, const E& Value) { fWriter.WriteCardinal(uint32_t(Value)); }
    template <class E>
    void Byte(const E& Value) { fWriter.WriteByte(uint8_t(Value)); }
    template <class T>
    void Raw(const T& Value)
    {
        if constexpr (std::is_same_v<T, uint8_t>) {
            fWriter.WriteByte(Value);
        } else if constexpr (std::is_same_v<T, uint16_t>) {
            fWriter.WriteByte(uint8_t(Value));
            fWriter.WriteByte(uint8_t(Value >> 8));
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            fWriter.WriteCardinal(Value);
        } else if constexpr (std::is_same_v<T, TPoint>) {
            fWriter.WriteCardinal(uint32_t(Value.X));
            fWriter.WriteCardinal(uint32_t(Value.Y));
        } else if constexpr (std::is_same_v<T, TPointF>) {
            WritePointF(fWriter, Value);
        } else if constexpr (std::is_same_v<T, TRectF>) {
            WriteRectF(fWriter, Value);
        } else {
            static_assert(RecordFieldsDetail::kUnsupported<T>, "a value kept as raw bytes");
        }
    }
    void Date(const double& Value) { fWriter.WriteDate(Value); }
    void Float(const double& Value) { fWriter.WriteFloat(Value); }
    void Lines(const TStringColumn& Value) { fWriter.WriteString(JoinLines(Value)); }

    template <class F>
    void List(F Body)
    {
        fWriter.WriteListBegin();
        Body();
        fWriter.WriteListEnd();
    }

    template <class T>
    void Part(const T& Value)
    {
        if constexpr (RecordFieldsDetail::IsOwner<T>::value)
            Part(*Value);
        else if constexpr (requires { Value.WriteDataToStream(fWriter, fVersion); })
            Value.WriteDataToStream(fWriter, fVersion);
        else if constexpr (requires { Value.WriteDataToStream(fWriter); })
            Value.WriteDataToStream(fWriter);
        else
            TFields::Visit<T>(*this, Value);
    }

private:
    template <class T>
    void One(const T& Value)
    {
        if constexpr (std::is_same_v<T, bool>)
            fWriter.WriteBoolean(Value);
        else if constexpr (std::is_same_v<T, int32_t>)
            fWriter.WriteInteger(Value);
        else if constexpr (std::is_same_v<T, int64_t>)
            fWriter.WriteInt64(Value);
        else if constexpr (std::is_same_v<T, float>)
            fWriter.WriteSingle(Value);
        else if constexpr (std::is_same_v<T, QString>)
            fWriter.WriteString(Value);
        else
            static_assert(RecordFieldsDetail::kUnsupported<T>, "a value with a tag of its own");
    }

    TValueWriter& fWriter;
};

class TFieldReader : public TFieldRecordVisitor {
public:
    TFieldReader(TValueReader& Reader, TFileVersion Version) : TFieldRecordVisitor(Version), fReader(Reader) {}

    template <class... T>
    void operator()(T&... Values)
    {
        (One(Values), ...);
    }
    template <class E>
    void Enum(E Last, E& Value) { Value = fReader.ReadEnum(Last); }
    template <class E>
    void Enum32(E Last, E& Value)
    {
        const uint32_t stored = fReader.ReadCardinal();
        if (stored > uint32_t(Last))
            throw EReadError::InvalidPropertyValue();
        Value = E(stored);
    }
    template <class E>
    void Byte(E& Value) { Value = E(fReader.ReadByte()); }
    template <class T>
    void Raw(T& Value)
    {
        if constexpr (std::is_same_v<T, uint8_t>) {
            Value = fReader.ReadByte();
        } else if constexpr (std::is_same_v<T, uint16_t>) {
            const uint8_t low = fReader.ReadByte();
            Value = uint16_t(low | (fReader.ReadByte() << 8));
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            Value = fReader.ReadCardinal();
        } else if constexpr (std::is_same_v<T, TPoint>) {
            Value.X = int32_t(fReader.ReadCardinal());
            Value.Y = int32_t(fReader.ReadCardinal());
        } else if constexpr (std::is_same_v<T, TPointF>) {
            Value = ReadPointF(fReader);
        } else if constexpr (std::is_same_v<T, TRectF>) {
            Value = ReadRectF(fReader);
        } else {
            static_assert(RecordFieldsDetail::kUnsupported<T>, "a value kept as raw bytes");
        }
    }
    void Date(double& Value) { Value = fReader.ReadDate(); }
    void Float(double& Value) { Value = fReader.ReadFloat(); }
    void Lines(TStringColumn& Value) { Value = SplitLines(fReader.ReadString()); }

    template <class F>
    void List(F Body)
    {
        fReader.ReadListBegin();
        Body();
        fReader.ReadListEnd();
    }

    template <class T>
    void Part(T& Value)
    {
        if constexpr (RecordFieldsDetail::IsOwner<T>::value)
            Part(*Value);
        else if constexpr (std::is_base_of_v<TQuorimaComponent, T>)
            Value.ReadDataFromStream(true, fReader, fVersion);
        else if constexpr (requires { Value.ReadDataFromStream(fReader, fVersion); })
            Value.ReadDataFromStream(fReader, fVersion);
        else if constexpr (requires { Value.ReadDataFromStream(fReader); })
            Value.ReadDataFromStream(fReader);
        else
            TFields::Visit<T>(*this, Value);
    }

private:
    template <class T>
    void One(T& Value)
    {
        if constexpr (std::is_same_v<T, bool>)
            Value = fReader.ReadBoolean();
        else if constexpr (std::is_same_v<T, int32_t>)
            Value = fReader.ReadInteger();
        else if constexpr (std::is_same_v<T, int64_t>)
            Value = fReader.ReadInt64();
        else if constexpr (std::is_same_v<T, float>)
            Value = fReader.ReadSingle();
        else if constexpr (std::is_same_v<T, QString>)
            Value = fReader.ReadString();
        else
            static_assert(RecordFieldsDetail::kUnsupported<T>, "a value with a tag of its own");
    }

    TValueReader& fReader;
};

class TFieldCopier {
public:
    // The members come as pairs: the source's, then the target's.
    template <class T, class... Rest>
    void operator()(const T& From, T& To, Rest&&... More)
    {
        To = From;
        if constexpr (sizeof...(More) > 0)
            (*this)(std::forward<Rest>(More)...);
    }
    template <class E>
    void Enum(E /*Last*/, const E& From, E& To) { To = From; }
    template <class E>
    void Enum32(E /*Last*/, const E& From, E& To) { To = From; }
    template <class E>
    void Byte(const E& From, E& To) { To = From; }
    template <class T>
    void Raw(const T& From, T& To) { To = From; }
    void Date(const double& From, double& To) { To = From; }
    void Float(const double& From, double& To) { To = From; }
    void Lines(const TStringColumn& From, TStringColumn& To) { To = From; }

    template <class F>
    void List(F Body) { Body(); }
    template <class F>
    void Since(TFileVersion /*Version*/, F Body) { Body(); }
    template <class F>
    void Uncopied(F /*Body*/) {}

    template <class T>
    void Part(const T& From, T& To)
    {
        // A part object stays bound to its owner: the source's part is copied into it.
        if constexpr (RecordFieldsDetail::IsOwner<T>::value)
            From->CopyTo(To.get());
        else
            To = From;
    }
};

// The record of Object's described members. The version matters to members stored since one.
template <class T>
void WriteFields(const T& Object, TValueWriter& Writer, TFileVersion Version = TFileVersion::v2_0)
{
    TFieldWriter v(Writer, Version);
    TFields::Visit<T>(v, Object);
}

template <class T>
void ReadFields(T& Object, TValueReader& Reader, TFileVersion Version = TFileVersion::v2_0)
{
    TFieldReader v(Reader, Version);
    TFields::Visit<T>(v, Object);
}

template <class T>
void CopyFields(const T& Source, T& Target)
{
    TFieldCopier v;
    TFields::Visit<T>(v, Source, Target);
}
