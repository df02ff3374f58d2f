#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

#include "model/Errors.h"
#include "scripting/QuorimaLua.h"

struct lua_State;
class TQuorima;
class TQuorimaComponent;
class TField;
class TQuorimaLua;
class TTable;
enum TFieldType : uint8_t;

// Rows of the message table for a linked component of the wrong class.
enum TWrongClassRow : int {
    wcTable = 34,
    wcPage = 51,
    wcPagesContainer = 52,
    wcVisualSet = 72,
    wcContainer = 73,
    wcScript = 74,
    wcColorStyle = 75,
    wcStringStyle = 76,
    wcFontStyle = 77,
};

// The refusal of a file or folder name that holds a zero character.
EQuorimaError ZeroCharacterInName(const QString& Name);

// One call of a script function of the package: the frame that every function shares.
//  1. The argument count is checked first, before anything changes.
//  2. Arguments are read as text, integer, number, flag or character; a value of another kind
//     reads as the empty text, 0 or false, never as an error.
//  3. Links are resolved in the open project: "Invalid link!" when nothing is found (also
//     without an open project), the class message when the component is of the wrong class.
//  4. The function does its work.
//  5. It pushes its results and returns their number; the arguments stay below them.
// Every failure is a C++ exception; it ends the whole run (see TQuorimaLua::Guarded). Texts cross
// through the conversions of LuaText.h; what they take counts against the run's memory limit
// until the function returns, and what the function stores for longer it keeps (Keep). While a function runs, no script code runs in its state:
// a function that runs script code itself must restart the collector for that time.
class TPackageCall {
public:
    TPackageCall(lua_State* L, TQuorimaLua& Host);

    lua_State* L() const { return fL; }
    TQuorimaLua& Host() const { return fHost; }
    // The application object of the run.
    TQuorima& Quorima() const;
    int ArgCount() const { return fArgCount; }

    // Raises the message "The number of arguments must be ...!" of Count, in the current
    // language, when the call has another number of arguments. Count is one of 0 to 5, 7, 8, 10
    // and 11, the counts the message table has a text for.
    void ExpectArgs(int Count) const;
    // The count test of insert and values: "The number of arguments must be at least two!".
    void ExpectAtLeastTwoArgs() const;

    QString Text(int Index) const;
    // The beginning of the text at Index that a window shows (model/ShownText.h); the rest of a
    // long text is never decoded.
    QString ShownText(int Index) const;
    // Bytes of what the function read stay charged to the run after it returns: it stored them.
    void Keep(size_t Bytes) const { fHeld.Keep(Bytes); }
    // The text at Index as the name of a file or folder, here or on a server. A zero character
    // would end the name early where it is used, so that another file than the one named would be
    // read or written: such a name raises its message before anything is done.
    QString FileName(int Index) const;
    // The text at Index as a statement, query or connection string, refused in the same way.
    QString DatabaseText(int Index) const;
    // lua_tointegerx: 0 when Lua cannot convert the value.
    int64_t Integer(int Index) const;
    // The low 32 bits of Integer, for functions that keep an Integer.
    int32_t Int32(int Index) const;
    double Number(int Index) const;
    // nil and false are false, every other value true.
    bool Flag(int Index) const;
    // The first character of the text; the character with code 0 for an empty text.
    QChar Char(int Index) const;

    // The component that the link at Index names.
    TQuorimaComponent* Component(int Index) const { return LinkedComponent(Text(Index)); }
    // The same, required to be of class T (derived classes count).
    template <typename T>
    T* Component(int Index, TWrongClassRow WrongClassRow) const
    {
        return LinkedComponent<T>(Text(Index), WrongClassRow);
    }
    // The component that a link made by the function names, resolved in the same way.
    TQuorimaComponent* LinkedComponent(const QString& Link) const;
    template <typename T>
    T* LinkedComponent(const QString& Link, TWrongClassRow WrongClassRow) const
    {
        if (auto* component = dynamic_cast<T*>(LinkedComponent(Link)))
            return component;
        throw EQuorimaError::FromMessageRow(WrongClassRow);
    }
    TTable* Table(int Index) const;
    // The field of Table that the name at Index names (exactly, letter case included); raises
    // `Field named "%s" does not exist!` without one.
    TField* Field(const TTable& Table, int Index) const;

    void PushText(const QString& Text) const;
    void PushInteger(int64_t Value) const;
    void PushNumber(double Value) const;
    void PushFlag(bool Value) const;
    // A value of a field held as text, as the script sees it: a flag, an integer, a number or a
    // text by the field's type. A text that does not convert raises EConvertError.
    void PushFieldValue(TFieldType Type, const QString& Text) const;
    // A new Lua array of Count items at 1 .. Count; PushItem(i) pushes the item of index i (from 0).
    template <typename F>
    void PushArray(qsizetype Count, F&& PushItem) const
    {
        NewArray(Count);
        for (qsizetype i = 0; i < Count; ++i) {
            PushItem(i);
            SetArrayItem(i + 1);
        }
    }

    // A new Lua array with room for Count items, and the value on top of the stack made its item
    // at Position (from 1).
    void NewArray(qsizetype Count) const;
    void SetArrayItem(qsizetype Position) const;

private:
    [[noreturn]] void RaiseCount(int MessageRow) const;

    lua_State* fL;
    TQuorimaLua& fHost;
    int fArgCount;
    mutable TQuorimaLua::THeldMemory fHeld;
};
