#pragma once

struct lua_State;

// The count hook that lets the user stop a script sees Lua instructions only; a single call of a
// library function can work far longer than the user will wait. These functions are replaced by
// versions with Lua 5.3's results and error texts that look at the stop window while they work
// (TQuorimaLua::Look):
//  - string.find, match, gmatch and gsub: a pattern can take exponential time, and a plain
//    search is made in linear time;
//  - string.rep: an empty text repeated any number of times is empty at once, and long results
//    are made by doubling;
//  - table.insert, remove, move and sort: they loop as often as the script says (a length from
//    __len, a range), also over elements that do not exist, and sorting a long array by Lua's
//    own order calls no script code at all.
// Runs inside a protected call while the state is opened.
void InstallWatchedLibrary(lua_State* L);
