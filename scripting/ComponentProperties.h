#pragma once

#include <QString>
#include <cstdint>
#include <variant>

class TQuorimaComponent;

// A property's value as scripts read it: none (no such property), an integer of any width and
// sign, a real of single precision, a flag or a text.
using TPropertyValue = std::variant<std::monostate, int64_t, float, bool, QString>;

// The script's value of a property write. Each property reads it the way its type needs: a value
// of another kind reads as 0, false or the empty text, never as an error.
class TPropertyArgument {
public:
    virtual ~TPropertyArgument() = default;
    virtual int64_t Integer() const = 0;
    virtual double Number() const = 0;
    virtual bool Flag() const = 0;
    virtual QString Text() const = 0;
};

// The properties that scripts reach by name on every kind of component: a fixed vocabulary of
// case-sensitive names per class ("Name", "Color", "Rect:X", "Flags:sfNoWrap", "CharSet:Chars:3"
// ...). A name may also reach one step through a reference of the component, by a prefix that
// names it ("Layer:Visible", "DefaultFontStyle:EmSize", "FontStyleBridge:FontStyle:Color"); a
// reference that is empty makes such a name unknown.
//
// The component's own table ("Name") is tried first, then the table of every class the component
// belongs to, from the styles through the project, containers and pages to the element kinds;
// the first table that knows the name answers.

// The property's value; none when no table knows the name.
TPropertyValue GetComponentProperty(TQuorimaComponent& Component, const QString& Property);

// Writes the property: false when no table has it as a writable name. Most writes go through the
// model's setters (which mark the project changed); the plain fields of elements and the
// project's scan settings are stored without marking it. An enumerated property whose stored
// byte the project file checks refuses a value outside its enumeration with "Invalid property
// value", rather than store what the file could not read back.
bool SetComponentProperty(TQuorimaComponent& Component, const QString& Property, const TPropertyArgument& Value);
