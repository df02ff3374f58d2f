/*
 * Maps script property names, such as "Layer:Visible" or "Style:fsBold", onto reads and writes of
 * model components. Each class has a table built once as a function-local static: a fixed list of
 * named entries made by the maker templates below, prefix references that lead on to another
 * component, and, for bubble sets, extra computed names. A table takes part only when the
 * component passes its dynamic_cast. GetComponentProperty and SetComponentProperty ask the generic
 * component table first, then the class tables in ClassTables order, and stop at the first that
 * knows the name. Writes marked wField put the project's changed flag back to its value before the
 * write.
 */
#include "scripting/ComponentProperties.h"

#include "model/Container.h"
#include "model/DateTime.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Script.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Table.h"
#include "model/Visual2DCODE.h"
#include "model/VisualDigit.h"
#include "model/VisualImage.h"
#include "model/VisualPanel.h"
#include "model/VisualSet.h"
#include "model/VisualText.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// A plain field is written without marking the project changed; a setter does what the model's
// setter does.
enum TWrite { wSetter, wField };

// The interface of one class's table. Get and Set return false both when the component is not of
// the table's class and when the name is unknown, so a caller simply moves on to the next table in
// either case.
class TClassTable {
public:
    virtual ~TClassTable() = default;
    // Whether this table knows the name for the component; Value is the property's value then.
    virtual bool Get(TQuorimaComponent& Component, const QString& Name, TPropertyValue& Value) const = 0;
    // Whether this table has the name as a writable property of the component; it is written then.
    virtual bool Set(TQuorimaComponent& Component, const QString& Name, const TPropertyArgument& Value) const = 0;
};
using TClassTableOf = const TClassTable& (*)();

// One named entry. Get and Set are plain function pointers, filled by captureless lambdas from the
// makers, so each entry carries its conversion in its code and holds no state.
template <typename T>
struct TProperty {
    const char* Name;
    TPropertyValue (*Get)(T&);
    void (*Set)(T&, const TPropertyArgument&); // nil: read-only
};

// A name prefix that reaches a component through a reference; the rest of the name is looked up
// in the component table, then in the table of the referenced class.
template <typename T>
struct TReference {
    // The prefix includes its trailing colon: "Layer:" applied to "Layer:Visible" leaves "Visible"
    // for the referenced table.
    const char* Prefix;
    // May give nil, for instance when a bridge has no style; Through then reports the name as
    // unknown.
    TQuorimaComponent* (*Target)(T&);
    // The referenced class's table, fetched only at lookup time, so that table is built when it is
    // first reached.
    TClassTableOf Table;
};

// The names beyond the fixed list of a class (the numbered labels of a bubble set): whether the
// name is one of them, and its value or its write.
template <typename T>
struct TOtherNames {
    bool (*Get)(T&, const QString&, TPropertyValue&) = nullptr;
    bool (*Set)(T&, const QString&, const TPropertyArgument&) = nullptr;
};

// Declared ahead because TTableOf's Get and Set ask this table about each referenced component
// before asking the referenced class's own table.
const TClassTable& ComponentTable();

// The rest of Name after Prefix, when Name is strictly longer than it.
std::optional<QString> AfterPrefix(const QString& Name, const char* Prefix)
{
    // QLatin1String wraps the character pointer without copying it, which lets a QString be
    // compared with it directly.
    const QLatin1String prefix(Prefix);
    // A name equal to the prefix alone gives nothing: "Layer:" by itself is not a property name,
    // while "Layer:Visible" gives "Visible".
    if (Name.size() <= prefix.size() || !Name.startsWith(prefix))
        return std::nullopt;
    return Name.mid(prefix.size());
}

template <typename T>
class TTableOf final : public TClassTable {
public:
    TTableOf(std::vector<TProperty<T>> Properties, std::vector<TReference<T>> References = {},
             TOtherNames<T> Other = {})
        : fProperties(std::move(Properties)), fReferences(std::move(References)), fOther(Other)
    {
    }

    bool Get(TQuorimaComponent& Component, const QString& Name, TPropertyValue& Value) const override
    {
        // A component of another class fails the cast, and the table passes on it; a component of
        // any class derived from T passes the cast as well.
        T* component = dynamic_cast<T*>(&Component);
        if (!component)
            return false;
        // The fixed list is asked first, then the references, then the other names, so a listed
        // name shadows any prefix that it happens to begin with.
        if (const TProperty<T>* property = Find(Name)) {
            Value = property->Get(*component);
            return true;
        }
        // On the referenced component the generic table is tried before the referenced class's
        // table, so "Layer:Name" reads the layer's name.
        return Through(*component, Name, [&](TQuorimaComponent& Target, const QString& Rest, const TClassTable& Table) {
            return ComponentTable().Get(Target, Rest, Value) || Table.Get(Target, Rest, Value);
        }) || (fOther.Get && fOther.Get(*component, Name, Value));
    }

    bool Set(TQuorimaComponent& Component, const QString& Name, const TPropertyArgument& Value) const override
    {
        T* component = dynamic_cast<T*>(&Component);
        if (!component)
            return false;
        // An entry found by name but lacking a setter does not end the search here: references and
        // other names are still tried, and if none takes the name, Set returns false.
        if (const TProperty<T>* property = Find(Name); property && property->Set) {
            property->Set(*component, Value);
            return true;
        }
        return Through(*component, Name, [&](TQuorimaComponent& Target, const QString& Rest, const TClassTable& Table) {
            return ComponentTable().Set(Target, Rest, Value) || Table.Set(Target, Rest, Value);
        }) || (fOther.Set && fOther.Set(*component, Name, Value));
    }

private:
    // A linear search in list order; the comparison is exact and case-sensitive, and the first
    // entry with the name wins.
    const TProperty<T>* Find(const QString& Name) const
    {
        for (const TProperty<T>& property : fProperties)
            if (Name == QLatin1String(property.Name))
                return &property;
        return nullptr;
    }

    // The first prefix that Name begins with decides: Lookup on the referenced component with the
    // rest of the name. Only one step is taken; an empty reference knows no name.
    template <typename F>
    bool Through(T& Component, const QString& Name, F&& Lookup) const
    {
        // References are tried in the order the table was given them.
        for (const TReference<T>& reference : fReferences)
            if (const std::optional<QString> rest = AfterPrefix(Name, reference.Prefix)) {
                TQuorimaComponent* target = reference.Target(Component);
                // Returning inside the loop means a name that matches one prefix is never tried
                // against later prefixes, but Get and Set still go on to the other names when this
                // gives false.
                return target && Lookup(*target, *rest, reference.Table());
            }
        return false;
    }

    std::vector<TProperty<T>> fProperties;
    std::vector<TReference<T>> fReferences;
    // Both pointers left null mean the class has no names beyond its list.
    TOtherNames<T> fOther;
};

// ---- makers of table entries -----------------------------------------------------------------
// Get and Set are member functions or free functions of the component (anything std::invoke
// takes); a Set of nullptr makes the property read-only.

template <TWrite Write, typename T, typename F>
void Store(T& Component, F&& Assign)
{
    // The flag is captured before the write because a setter may set it during Assign.
    TQuorima* quorima = Component.Quorima();
    const bool changed = quorima && quorima->Changed();
    Assign();
    // For a field write the flag is restored: if the project was unchanged and the setter marked
    // it changed, it is put back to unchanged. Without a Quorima only the assignment runs.
    if (Write == wField && quorima)
        quorima->SetChanged(changed);
}

template <typename T, auto Get, auto Set, TWrite Write, typename Read>
TProperty<T> Entry(const char* Name, Read)
{
    // The getter passes the model's value through Read::Out before wrapping it; Set stays nil
    // unless a setter is given.
    TProperty<T> property{Name, [](T& c) { return TPropertyValue(Read::Out(std::invoke(Get, c))); }, nullptr};
    // A Set of nullptr has type std::nullptr_t, detected at compile time, so no setter lambda that
    // invokes nullptr is ever instantiated for a read-only entry.
    if constexpr (!std::is_null_pointer_v<decltype(Set)>)
        property.Set = [](T& c, const TPropertyArgument& v) { Store<Write>(c, [&] { std::invoke(Set, c, Read::In(v)); }); };
    return property;
}

// How a property's value crosses: Out to the script, In from it.
struct TAsFlag {
    static bool Out(bool Value) { return Value; }
    static bool In(const TPropertyArgument& v) { return v.Flag(); }
};
struct TAsReal {
    static float Out(float Value) { return Value; }
    // The script's number is narrowed to float, so precision beyond float's is lost on a write.
    static float In(const TPropertyArgument& v) { return float(v.Number()); }
};
struct TAsText {
    static QString Out(const QString& Value) { return Value; }
    static QString In(const TPropertyArgument& v) { return v.Text(); }
};
// A 32-bit integer property takes the low 32 bits of the script's integer.
struct TAsInt32 {
    // Reads are widened to 64 bits, the script's integer width.
    static int64_t Out(int64_t Value) { return Value; }
    // Going through the unsigned types keeps only the low word: a script integer of 0x100000005
    // writes 5, and 0xFFFFFFFF writes -1.
    static int32_t In(const TPropertyArgument& v) { return int32_t(uint32_t(uint64_t(v.Integer()))); }
};
// A real written as an integer: a value with a fraction reads as 0.
struct TAsWholeReal {
    static float Out(float Value) { return Value; }
    static float In(const TPropertyArgument& v) { return float(v.Integer()); }
};
// An ARGB colour reads as its unsigned value.
struct TAsColor {
    static int64_t Out(uint32_t Value) { return Value; }
    // Example: opaque red 0xFFFF0000 reads back as 4294901760 rather than a negative number, and
    // writing -65536 gives 0xFFFF0000 again.
    static uint32_t In(const TPropertyArgument& v) { return uint32_t(uint64_t(v.Integer())); }
};
// An enumeration stored in Bits bits (8 or 32) of the script's integer, up to Last.
template <auto Last, int Bits>
struct TAsEnum {
    static int64_t Out(decltype(Last) Value) { return int64_t(Value); }
    static decltype(Last) In(const TPropertyArgument& v)
    {
        // The mask keeps the low Bits bits before the range test: with Bits of 8, a script value
        // of 300 (0x12C) becomes 44.
        const uint64_t value = uint64_t(v.Integer()) & ((uint64_t(1) << Bits) - 1);
        // A value past Last throws before any setter runs, leaving the component as it was. With
        // Last at 255 and 8 bits, no masked value can fail this test.
        if (value > uint64_t(Last))
            throw EReadError::InvalidPropertyValue();
        return decltype(Last)(value);
    }
};

// The defaults make a read-only entry written through a setter; Color and Enumeration require a
// setter, and Int32 always writes through the setter.
template <typename T, auto Get, auto Set = nullptr, TWrite Write = wSetter>
TProperty<T> Flag(const char* Name) { return Entry<T, Get, Set, Write>(Name, TAsFlag{}); }
template <typename T, auto Get, auto Set = nullptr, TWrite Write = wSetter>
TProperty<T> Real(const char* Name) { return Entry<T, Get, Set, Write>(Name, TAsReal{}); }
template <typename T, auto Get, auto Set = nullptr, TWrite Write = wSetter>
TProperty<T> Text(const char* Name) { return Entry<T, Get, Set, Write>(Name, TAsText{}); }
template <typename T, auto Get, auto Set = nullptr>
TProperty<T> Int32(const char* Name) { return Entry<T, Get, Set, wSetter>(Name, TAsInt32{}); }
template <typename T, auto Get, auto Set>
TProperty<T> Color(const char* Name) { return Entry<T, Get, Set, wSetter>(Name, TAsColor{}); }
template <typename T, auto Get, auto Set, auto Last, int Bits = 32, TWrite Write = wSetter>
TProperty<T> Enumeration(const char* Name) { return Entry<T, Get, Set, Write>(Name, TAsEnum<Last, Bits>{}); }

// One bit of a set-valued property: reading tests it, writing sets or clears it in the whole set.
template <typename T, auto Get, auto Set, unsigned Bit>
TProperty<T> SetBit(const char* Name)
{
    // Reading shifts the whole set right by Bit and tests the lowest bit.
    return {Name, [](T& c) { return TPropertyValue(bool((std::invoke(Get, c) >> Bit) & 1u)); },
            [](T& c, const TPropertyArgument& v) {
                using TBits = decltype(std::invoke(Get, c));
                // The whole set is read and written back with the one bit changed, so the other
                // bits keep their state. Example: set 0b0101 with Bit 1 written true gives 0b0111;
                // Bit 2 written false gives 0b0001. The write goes straight to the setter, without
                // Store.
                const TBits bits = std::invoke(Get, c);
                const TBits bit = TBits(1u << Bit);
                std::invoke(Set, c, TBits(v.Flag() ? bits | bit : bits & ~bit));
            }};
}

// The component that a chain of member functions reaches from Object (nil when a step gives nil).
template <auto Step, auto... Rest, typename C>
TQuorimaComponent* Follow(C& Object)
{
    // Each step is invoked on the object that the previous step gave. For a reference through
    // LineColorStyleBridge then ColorStyle, the component's bridge is reached first, then its
    // style; a nil bridge stops the chain there with nil.
    auto* next = std::invoke(Step, Object);
    if constexpr (sizeof...(Rest) == 0)
        return next;
    else
        return next ? Follow<Rest...>(*next) : nullptr;
}

template <typename T, auto... Steps>
TReference<T> Reference(const char* Prefix, TClassTableOf Table)
{
    // The steps are template arguments, so this lambda captures nothing and converts to the plain
    // function pointer that TReference holds.
    return {Prefix, [](T& c) { return Follow<Steps...>(c); }, Table};
}

// ---- accessors the model has no single function for --------------------------------------------

// A rename that never raises: a name another child of the same container holds leaves the name
// as it was.
void SetNameQuietly(TQuorimaComponent& Component, const QString& Name)
{
    TQuorima* quorima = Component.Quorima();
    // Without a Quorima there is no conflict setting to change, so the rename goes straight
    // through.
    if (!quorima) {
        Component.SetName(Name);
        return;
    }
    // The destructor puts the previous setting back when the function leaves, including when
    // SetName throws.
    struct TSettingBack {
        TQuorima& Quorima;
        bool Raize;
        ~TSettingBack() { Quorima.SetRaizeConflictName(Raize); }
    } back{*quorima, quorima->RaizeConflictName()};
    // Raising is turned off only for the duration of this one rename.
    quorima->SetRaizeConflictName(false);
    Component.SetName(Name);
}

template <int Index>
float RectPart(const TQuorimaRect* Rect)
{
    // The rectangle pointer is used without a check; RectValue and the page's helpers pass it
    // straight in.
    const TRectF& r = Rect->RectF();
    // Indexes 0, 1 and 2 give X, Y and Width; any other index gives Height.
    return Index == 0 ? r.X : Index == 1 ? r.Y : Index == 2 ? r.Width : r.Height;
}

// Index 0 to 3 of the rectangle that RectOf gives: X, Y, Width, Height.
template <typename T, auto RectOf, int Index>
TProperty<T> RectValue(const char* Name)
{
    // A write hands the index to SetRectValue, so the rectangle itself decides which side the
    // index names; it goes straight in, without Store.
    return {Name, [](T& c) { return TPropertyValue(RectPart<Index>(std::invoke(RectOf, c))); },
            [](T& c, const TPropertyArgument& v) { std::invoke(RectOf, c)->SetRectValue(Index, float(v.Number())); }};
}

// Index 0 or 1 of the size that SizeOf gives: X, Y.
template <typename T, auto SizeOf, int Index>
TProperty<T> SizeValue(const char* Name)
{
    // A write likewise hands the index to SetSizeValue.
    return {Name, [](T& c) { return TPropertyValue(Index == 0 ? std::invoke(SizeOf, c)->X() : std::invoke(SizeOf, c)->Y()); },
            [](T& c, const TPropertyArgument& v) { std::invoke(SizeOf, c)->SetSizeValue(Index, float(v.Number())); }};
}

template <auto CodeOf>
TProperty<TPage> CodeName(const char* Name)
{
    // The name of the code component that CodeOf gives the page; a write goes through
    // SetNameQuietly, so a name held by a sibling leaves the old name in place.
    return {Name, [](TPage& p) { return TPropertyValue(std::invoke(CodeOf, p)->Name()); },
            [](TPage& p, const TPropertyArgument& v) { SetNameQuietly(*std::invoke(CodeOf, p), v.Text()); }};
}

// Turns the page's identifier into its rectangle, since RectValue takes a single callable.
TQuorimaRect* ExampleIdentifierRect(const TPage& Page) { return Page.ExampleIdentifier()->Rect(); }
TQuorimaRect* ProjectPageIdentifierRect(const TPage& Page) { return Page.ProjectPageIdentifier()->Rect(); }

// The whole style set as an integer, for the "Style" entry; the single bits are reached through
// the SetBit entries.
int FontStyleInt(const TFontStyle& Style) { return TFontStyle::FontStylesToInt(Style.Style()); }
void SetFontStyleInt(TFontStyle& Style, int32_t Value) { Style.SetStyle(TFontStyle::IntToFontStyles(Value)); }
int StringFlagsInt(const TStringStyle& Style) { return TStringStyle::StringFlagsToInt(Style.Flags()); }
void SetStringFlagsInt(TStringStyle& Style, int32_t Value) { Style.SetFlags(TStringStyle::IntToStringFlags(Value)); }

QString StyleTypeName(const TStyle& Style)
{
    // The style type indexes this list, so type 2 reads "stFont"; a type past the list reads as an
    // empty string.
    static const char* const kNames[] = {"stNone", "stColor", "stFont", "stString", "stImage"};
    const unsigned type = Style.StyleType();
    return type < std::size(kNames) ? QString::fromLatin1(kNames[type]) : QString();
}

// Read-only: the text of the script's context.
QString ScriptText(const TScript& Script) { return Script.Context()->Text(); }
// Read-only: the exam's date and time as DateTimeToText formats it.
QString ExamDateTimeText(const TProject& Project) { return DateTimeToText(Project.ExamDateTime()); }

// A real setter, even one that does nothing, makes a write to "Count" on a bubble set return true;
// a read-only entry would instead let the search run on and end in false.
int CellCount(const TVisualSet& Set) { return Set.Count(); }
// The number of cells of a bubble set follows its labels; the write is taken and changes nothing.
void IgnoreCellCount(TVisualSet&, int32_t) {}
// The whole label list as one text, read and written through the set's CharSet.
QString LabelsText(const TVisualSet& Set) { return Set.CharSet().CharsText(); }
void SetLabelsText(TVisualSet& Set, const QString& Text) { Set.CharSet().SetCharsText(Text); }
// The filled cells as one text, read and written through the same CharSet.
QString FilledCellsText(const TVisualSet& Set) { return Set.CharSet().FilledCells(); }
void SetFilledCellsText(TVisualSet& Set, const QString& Text) { Set.CharSet().SetFilledCells(Text); }

// "CharSet:Chars:" followed by decimal digits naming a label (1 for the first): the label's index,
// or none when the number is 0, beyond the labels or too large to convert. Whether the name has
// the form at all is the first member.
struct TLabelName {
    // True once the name begins with the prefix, even when no label is found.
    bool HasForm = false;
    // Zero-based index of the label, present only when the number names one.
    std::optional<qsizetype> Index;
};

TLabelName LabelName(const TVisualSet& Set, const QString& Name)
{
    // AfterPrefix requires at least one character after the prefix, so "CharSet:Chars:" alone is
    // not of the form.
    const std::optional<QString> digits = AfterPrefix(Name, "CharSet:Chars:");
    if (!digits)
        return {};
    // Only ASCII digits are accepted: "+1" or " 1" is a known name that names no label.
    for (QChar c : *digits)
        if (c < u'0' || c > u'9')
            return {true, std::nullopt};
    bool converted = false;
    // toInt fails for numbers too large for an int, such as "99999999999", which then names no
    // label.
    const int number = digits->toInt(&converted);
    // Example: with 3 labels, "CharSet:Chars:2" gives index 1, and "02" does the same; "0" and "4"
    // give none.
    if (!converted || number < 1 || number > Set.CharSet().Count())
        return {true, std::nullopt};
    return {true, qsizetype(number - 1)};
}

bool GetLabel(TVisualSet& Set, const QString& Name, TPropertyValue& Value)
{
    const TLabelName label = LabelName(Set, Name);
    // A name of the form that names no label reads as an empty string rather than falling through
    // to later tables.
    if (label.HasForm)
        Value = label.Index ? Set.CharSet().Chars()[*label.Index] : QString();
    return label.HasForm;
}

// A label number that names no label changes nothing; the name is known all the same.
bool SetLabel(TVisualSet& Set, const QString& Name, const TPropertyArgument& Value)
{
    const TLabelName label = LabelName(Set, Name);
    if (label.Index) {
        // The labels are copied out as a list, one is replaced, and the whole list is written back
        // through SetChars.
        QStringList labels = Set.CharSet().Chars().ToStringList();
        labels[*label.Index] = Value.Text();
        Set.CharSet().SetChars(labels);
    }
    // HasForm is returned even when nothing was changed, so the write still counts as taken.
    return label.HasForm;
}

// ---- the tables --------------------------------------------------------------------------------

const TClassTable& ComponentTable()
{
    // Asked first for every component and again for each referenced one, so "Name" works both on a
    // component and behind any reference prefix.
    static const TTableOf<TQuorimaComponent> table({
        Text<TQuorimaComponent, &TQuorimaComponent::Name, &SetNameQuietly>("Name"),
    });
    return table;
}

const TClassTable& StyleTable()
{
    // StyleType is read-only, so writes pass this table over.
    static const TTableOf<TStyle> table({Text<TStyle, &StyleTypeName>("StyleType")});
    return table;
}

const TClassTable& ColorStyleTable()
{
    static const TTableOf<TColorStyle> table({
        Color<TColorStyle, &TColorStyle::Color, &TColorStyle::SetColor>("Color"),
    });
    return table;
}

const TClassTable& FontStyleTable()
{
    using S = TFontStyle;
    // "Style" reads and writes the whole set as an integer, while the four SetBit entries read and
    // write bits 0 to 3 one at a time.
    static const TTableOf<S> table({
        Color<S, &S::Color, &S::SetColor>("Color"),
        Entry<S, &S::EmSize, &S::SetEmSize, wSetter>("EmSize", TAsWholeReal{}),
        Text<S, &S::FamilyName, &S::SetFamilyName>("FamilyName"),
        Int32<S, &FontStyleInt, &SetFontStyleInt>("Style"),
        SetBit<S, &S::Style, &S::SetStyle, 0>("Style:fsBold"),
        SetBit<S, &S::Style, &S::SetStyle, 1>("Style:fsItalic"),
        SetBit<S, &S::Style, &S::SetStyle, 2>("Style:fsUnderLine"),
        SetBit<S, &S::Style, &S::SetStyle, 3>("Style:fsStrikeOut"),
    });
    return table;
}

const TClassTable& StringStyleTable()
{
    using S = TStringStyle;
    // The alignments and trimming are masked to 32 bits and checked against their last value;
    // IndentType is masked to 8 bits and written as a field.
    static const TTableOf<S> table({
        Real<S, &S::Angle, &S::SetAngle>("Angle"),
        Int32<S, &StringFlagsInt, &SetStringFlagsInt>("Flags"),
        SetBit<S, &S::Flags, &S::SetFlags, sfDirectionRightToLeft>("Flags:sfDirectionRightToLeft"),
        SetBit<S, &S::Flags, &S::SetFlags, sfDirectionVertical>("Flags:sfDirectionVertical"),
        SetBit<S, &S::Flags, &S::SetFlags, sfNoFitBlackBox>("Flags:sfNoFitBlackBox"),
        SetBit<S, &S::Flags, &S::SetFlags, sfDisplayFormatControl>("Flags:sfDisplayFormatControl"),
        SetBit<S, &S::Flags, &S::SetFlags, sfNoFontFallback>("Flags:sfNoFontFallback"),
        SetBit<S, &S::Flags, &S::SetFlags, sfMeasureTrailingSpaces>("Flags:sfMeasureTrailingSpaces"),
        SetBit<S, &S::Flags, &S::SetFlags, sfNoWrap>("Flags:sfNoWrap"),
        SetBit<S, &S::Flags, &S::SetFlags, sfLineLimit>("Flags:sfLineLimit"),
        SetBit<S, &S::Flags, &S::SetFlags, sfNoClip>("Flags:sfNoClip"),
        Enumeration<S, &S::HorizontalAlignment, &S::SetHorizontalAlignment, StringAlignmentFar>("HorizontalAlignment"),
        SizeValue<S, &S::Indent, 0>("Indent:X"),
        SizeValue<S, &S::Indent, 1>("Indent:Y"),
        Enumeration<S, &S::IndentType, &S::SetIndentType, itPercent, 8, wField>("IndentType"),
        Enumeration<S, &S::Trimming, &S::SetTrimming, StringTrimmingEllipsisPath>("Trimming"),
        Enumeration<S, &S::VerticalAlignment, &S::SetVerticalAlignment, StringAlignmentFar>("VerticalAlignment"),
    });
    return table;
}

const TClassTable& ImageStyleTable()
{
    // The image style's only property here, written through its setter.
    static const TTableOf<TImageStyle> table({Flag<TImageStyle, &TImageStyle::Empty, &TImageStyle::SetEmpty>("Empty")});
    return table;
}

const TClassTable& ScriptTable()
{
    // Read-only, so writes pass this table over.
    static const TTableOf<TScript> table({Text<TScript, &ScriptText>("Context")});
    return table;
}

const TClassTable& TableTable()
{
    using T = TTable;
    // Only Cursor is writable; the other entries are read-only.
    static const TTableOf<T> table({
        Flag<T, &T::Bof>("Bof"),
        Int32<T, &T::Cursor, &T::SetCursor>("Cursor"),
        Flag<T, &T::Empty>("Empty"),
        Flag<T, &T::Eof>("Eof"),
        Int32<T, &T::FieldsCount>("FieldsCount"),
        Int32<T, &T::RowsCount>("RowsCount"),
    });
    return table;
}

const TClassTable& LayerTable()
{
    using L = TLayer;
    // IsDefaultLayer is read-only; the other flags go through the layer's setters.
    static const TTableOf<L> table({
        Flag<L, &L::Lockable, &L::SetLockable>("Lockable"),
        Flag<L, &L::Selectable, &L::SetSelectable>("Selectable"),
        Flag<L, &L::Editable, &L::SetEditable>("Editable"),
        Flag<L, &L::Printable, &L::SetPrintable>("Printable"),
        Flag<L, &L::Visible, &L::SetVisible>("Visible"),
        Flag<L, &L::IsDefaultLayer>("IsDefaultLayer"),
    });
    return table;
}

const TClassTable& ProjectTable()
{
    using P = TProject;
    // The script name "ScanPercent" reads FeelingOfScan. Both percentages are written as fields,
    // leaving the changed flag as it was; the default styles and layer are reached through their
    // prefixes.
    static const TTableOf<P> table(
        {
            Text<P, &P::examname>("ExamName"),
            Text<P, &ExamDateTimeText>("ExamDateTime"),
            Real<P, &P::FeelingOfScan, &P::SetFeelingOfScan, wField>("ScanPercent"),
            Real<P, &P::ScanRadiusPercent, &P::SetScanRadiusPercent, wField>("ScanRadiusPercent"),
        },
        {
            Reference<P, &P::DefaultBrushColorStyle>("DefaultBrushColorStyle:", ColorStyleTable),
            Reference<P, &P::DefaultFontStyle>("DefaultFontStyle:", FontStyleTable),
            Reference<P, &P::DefaultImageStyle>("DefaultImageStyle:", ImageStyleTable),
            Reference<P, &P::DefaultLayer>("DefaultLayer:", LayerTable),
            Reference<P, &P::DefaultLineColorStyle>("DefaultLineColorStyle:", ColorStyleTable),
            Reference<P, &P::DefaultStringStyle>("DefaultStringStyle:", StringStyleTable),
            Reference<P, &P::FillingColorStyle>("FillingColorStyle:", ColorStyleTable),
        });
    return table;
}

const TClassTable& ContainerTable()
{
    using C = TContainer;
    // The container's layer is reached through "Layer:", as a visual element's is.
    static const TTableOf<C> table(
        {
            Flag<C, &C::CanEdit, &C::SetCanEdit>("CanEdit"),
            Flag<C, &C::Locked, &C::SetLocked>("Locked"),
        },
        {Reference<C, &C::Layer>("Layer:", LayerTable)});
    return table;
}

const TClassTable& PageTable()
{
    using P = TPage;
    // The identifiers' names and rectangles have fixed entries here instead of references, so
    // their rectangle pointers reach RectPart and SetRectValue unchecked.
    static const TTableOf<P> table({
        CodeName<&P::ExampleIdentifier>("ExampleIdentifier:Name"),
        RectValue<P, &ExampleIdentifierRect, 0>("ExampleIdentifier:Rect:X"),
        RectValue<P, &ExampleIdentifierRect, 1>("ExampleIdentifier:Rect:Y"),
        RectValue<P, &ExampleIdentifierRect, 2>("ExampleIdentifier:Rect:Width"),
        RectValue<P, &ExampleIdentifierRect, 3>("ExampleIdentifier:Rect:Height"),
        Real<P, &P::MatchPointsMargin, &P::SetMatchPointsMargin>("MatchPointsMargin"),
        Real<P, &P::MatchPointsRadius, &P::SetMatchPointsRadius>("MatchPointsRadius"),
        Real<P, &P::MatchPointsLineWidth, &P::SetMatchPointsLineWidth>("MatchPointsLineWidth"),
        // A page keeps any byte of its paper values, as a stored page does.
        Enumeration<P, &P::PageKind, &P::SetPageKind, TPageKind(255), 8>("PageKind"),
        Enumeration<P, &P::PageOrientation, &P::SetPageOrientation, TPageOrientation(255), 8>("PageOrientation"),
        Enumeration<P, &P::PageType, &P::SetPageType, TPageType(255), 8>("PageType"),
        CodeName<&P::ProjectPageIdentifier>("ProjectPageIdentifier:Name"),
        RectValue<P, &ProjectPageIdentifierRect, 0>("ProjectPageIdentifier:Rect:X"),
        RectValue<P, &ProjectPageIdentifierRect, 1>("ProjectPageIdentifier:Rect:Y"),
        RectValue<P, &ProjectPageIdentifierRect, 2>("ProjectPageIdentifier:Rect:Width"),
        RectValue<P, &ProjectPageIdentifierRect, 3>("ProjectPageIdentifier:Rect:Height"),
        Flag<P, &P::ShowIdentifiers, &P::SetShowIdentifiers>("ShowIdentifiers"),
        Flag<P, &P::ShowMatchPoints, &P::SetShowMatchPoints>("ShowMatchPoints"),
        SizeValue<P, &P::Size, 0>("Size:X"),
        SizeValue<P, &P::Size, 1>("Size:Y"),
    });
    return table;
}

const TClassTable& VisualElementTable()
{
    using E = TVisualElement;
    // The rectangle, flags and layer reference of visual elements; any class derived from
    // TVisualElement also passes this table's cast.
    static const TTableOf<E> table(
        {
            RectValue<E, &E::Rect, 0>("Rect:X"),
            RectValue<E, &E::Rect, 1>("Rect:Y"),
            RectValue<E, &E::Rect, 2>("Rect:Width"),
            RectValue<E, &E::Rect, 3>("Rect:Height"),
            Flag<E, &E::Locked, &E::SetLocked>("Locked"),
            Flag<E, &E::CanEdit, &E::SetCanEdit>("CanEdit"),
        },
        {Reference<E, &E::Layer>("Layer:", LayerTable)});
    return table;
}

// The colour references that panels and texts share.
template <typename T>
std::vector<TReference<T>> LineAndBrushReferences()
{
    // Each reference follows a bridge and then its colour style; a nil bridge makes the name
    // unknown.
    return {
        Reference<T, &T::LineColorStyleBridge, &TColorStyleBridge::ColorStyle>("LineColorStyleBridge:ColorStyle:", ColorStyleTable),
        Reference<T, &T::BrushColorStyleBridge, &TColorStyleBridge::ColorStyle>("BrushColorStyleBridge:ColorStyle:", ColorStyleTable),
    };
}

// The font and string references that texts and bubble sets share.
template <typename T>
std::vector<TReference<T>> TextStyleReferences()
{
    // Built per class, since the member pointers belong to the class T.
    return {
        Reference<T, &T::FontStyleBridge, &TFontStyleBridge::FontStyle>("FontStyleBridge:FontStyle:", FontStyleTable),
        Reference<T, &T::StringStyleBridge, &TStringStyleBridge::StringStyle>("StringStyleBridge:StringStyle:", StringStyleTable),
    };
}

// The four colour references of the cells of bubble sets and digit boxes.
template <typename T>
std::vector<TReference<T>> CellColorReferences()
{
    // The same two-step path through a bridge, for each of the four colour styles of the cells.
    return {
        Reference<T, &T::OutLineColorStyleBridge, &TColorStyleBridge::ColorStyle>("OutLineColorStyleBridge:ColorStyle:", ColorStyleTable),
        Reference<T, &T::OutBrushColorStyleBridge, &TColorStyleBridge::ColorStyle>("OutBrushColorStyleBridge:ColorStyle:", ColorStyleTable),
        Reference<T, &T::InLineColorStyleBridge, &TColorStyleBridge::ColorStyle>("InLineColorStyleBridge:ColorStyle:", ColorStyleTable),
        Reference<T, &T::InBrushColorStyleBridge, &TColorStyleBridge::ColorStyle>("InBrushColorStyleBridge:ColorStyle:", ColorStyleTable),
    };
}

template <typename T>
std::vector<T> Joined(std::vector<T> First, const std::vector<T>& Second)
{
    // The second list is appended, so First's prefixes are tried first.
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

const TClassTable& VisualPanelTable()
{
    using P = TVisualPanel;
    // Line width is written as a field; the colours are reached through the shared references.
    static const TTableOf<P> table({Real<P, &P::LineWidth, &P::SetLineWidth, wField>("LineWidth")},
                                   LineAndBrushReferences<P>());
    return table;
}

const TClassTable& VisualTextTable()
{
    using T = TVisualText;
    // Every writable entry here is written as a field, leaving the changed flag as it was.
    static const TTableOf<T> table(
        {
            Real<T, &T::LineWidth, &T::SetLineWidth, wField>("LineWidth"),
            Flag<T, &T::Box, &T::SetBox, wField>("Box"),
            Text<T, &T::Text, &T::SetText, wField>("Text"),
        },
        Joined(LineAndBrushReferences<T>(), TextStyleReferences<T>()));
    return table;
}

const TClassTable& VisualSetTable()
{
    using S = TVisualSet;
    // The numbered labels are served by GetLabel and SetLabel once the list and the references do
    // not know the name.
    static const TTableOf<S> table(
        {
            Enumeration<S, &S::SetType, &S::SetSetType, vstPolygon, 8, wField>("SetType"),
            Enumeration<S, &S::SetOrientation, &S::SetSetOrientation, soVertical, 8, wField>("SetOrientation"),
            Enumeration<S, &S::SetDirection, &S::SetSetDirection, sdInvert, 8, wField>("SetDirection"),
            Real<S, &S::OutLineWidth, &S::SetOutLineWidth, wField>("OutLineWidth"),
            Real<S, &S::InLineWidth, &S::SetInLineWidth, wField>("InLineWidth"),
            Real<S, &S::Intermediate, &S::SetIntermediate, wField>("Intermediate"),
            Flag<S, &S::OutLine, &S::SetOutLine, wField>("OutLine"),
            Int32<S, &CellCount, &IgnoreCellCount>("Count"),
            Real<S, &S::StartInterval, &S::SetStartInterval, wField>("StartInterval"),
            Int32<S, &S::CountOfSides, &S::SetCountOfSides>("CountOfSides"),
            Real<S, &S::PolygonStartDegree, &S::SetPolygonStartDegree, wField>("PolygonStartDegree"),
            Text<S, &LabelsText, &SetLabelsText>("CharSet:Chars"),
            Text<S, &FilledCellsText, &SetFilledCellsText>("CharSet:FilledCells"),
        },
        Joined(TextStyleReferences<S>(), CellColorReferences<S>()), TOtherNames<S>{GetLabel, SetLabel});
    return table;
}

const TClassTable& VisualDigitTable()
{
    using D = TVisualDigit;
    // Unlike a bubble set's, this Count writes through the model's setter.
    static const TTableOf<D> table(
        {
            Enumeration<D, &D::VisualDigitType, &D::SetVisualDigitType, vdtAll>("VisualDigitType"),
            Real<D, &D::OutLineWidth, &D::SetOutLineWidth, wField>("OutLineWidth"),
            Real<D, &D::InLineWidth, &D::SetInLineWidth, wField>("InLineWidth"),
            Real<D, &D::Intermediate, &D::SetIntermediate, wField>("Intermediate"),
            Text<D, &D::FillingValue, &D::SetFillingValue>("FillingValue"),
            Flag<D, &D::OutLine, &D::SetOutLine, wField>("OutLine"),
            Int32<D, &D::Count, &D::SetCount>("Count"),
            Real<D, &D::StartInterval, &D::SetStartInterval, wField>("StartInterval"),
        },
        CellColorReferences<D>());
    return table;
}

const TClassTable& VisualImageTable()
{
    using I = TVisualImage;
    // Proportional is masked to 32 bits and checked against vipProportionalY.
    static const TTableOf<I> table(
        {
            Enumeration<I, &I::Proportional, &I::SetProportional, vipProportionalY>("Proportional"),
            Real<I, &I::RotationAngle, &I::SetRotationAngle, wField>("RotationAngle"),
            Real<I, &I::OutLineWidth, &I::SetOutLineWidth, wField>("OutLineWidth"),
            Flag<I, &I::OutLine, &I::SetOutLine, wField>("OutLine"),
        },
        {
            Reference<I, &I::ImageStyleBridge, &TImageStyleBridge::ImageStyle>("ImageStyleBridge:ImageStyle:", ImageStyleTable),
            Reference<I, &I::OutLineColorStyleBridge, &TColorStyleBridge::ColorStyle>("OutLineColorStyleBridge:ColorStyle:", ColorStyleTable),
        });
    return table;
}

// The order in which the class tables are asked, after the component table. The style and script
// tables hold read-only names only, so writing passes over them.
const std::vector<TClassTableOf>& ClassTables()
{
    // When a component passes the cast of several tables, the first table in this order that knows
    // the name decides.
    static const std::vector<TClassTableOf> tables = {
        StyleTable, ColorStyleTable, FontStyleTable, StringStyleTable, ImageStyleTable, ScriptTable,
        TableTable, LayerTable, ProjectTable, ContainerTable, PageTable, VisualElementTable,
        VisualPanelTable, VisualTextTable, VisualSetTable, VisualDigitTable, VisualImageTable,
    };
    return tables;
}

} // namespace

// Gives a default-constructed value when no table knows the name.
TPropertyValue GetComponentProperty(TQuorimaComponent& Component, const QString& Property)
{
    TPropertyValue value;
    if (ComponentTable().Get(Component, Property, value))
        return value;
    for (TClassTableOf table : ClassTables())
        if (table().Get(Component, Property, value))
            return value;
    return {};
}

// Gives false when no table takes the name, and also for a name whose entries are all read-only;
// an out-of-range enumeration value throws from here instead.
bool SetComponentProperty(TQuorimaComponent& Component, const QString& Property, const TPropertyArgument& Value)
{
    if (ComponentTable().Set(Component, Property, Value))
        return true;
    for (TClassTableOf table : ClassTables())
        if (table().Set(Component, Property, Value))
            return true;
    return false;
}
