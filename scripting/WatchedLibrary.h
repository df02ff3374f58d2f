#pragma once

struct lua_State;

// The count hook that lets the user stop a script sees Lua instructions only; a single call of a
// library function can work far longer than the user will wait: it loops as often as the script
// says, calls metamethods that are library functions themselves (so that no instruction runs for
// ever: table.concat with __index = table.concat), or goes through a text of a billion bytes.
// Every function of Lua 5.3's libraries that loops so is replaced by a version with Lua's results
// and error texts that looks at the stop window while it works (TQuorimaLua::Look):
//  - string.find, match, gmatch and gsub: a pattern can take exponential time, and a plain
//    search is made in linear time;
//  - string.rep: an empty text repeated any number of times is empty at once, and long results
//    are made by doubling;
//  - string.upper, lower, reverse, format, pack, packsize and unpack, utf8.len, offset and codes,
//    os.date and tonumber: a slice of the text (of the format) at a time;
//  - string.char, utf8.char, math.min and max, bit32.band, bor, bxor and btest: an argument at a
//    time, each of which may be a long numeral to convert or a long text to compare;
//  - table.insert, remove, move, sort, concat and unpack: they loop as often as the script says
//    (a length from __len, a range), also over elements that do not exist, and sorting a long
//    array by Lua's own order calls no script code at all;
//  - collectgarbage: a whole collection runs in steps, and the options that would retune or stop
//    the collector end the run;
//  - coroutine.resume and wrap: the clock of the watch follows the thread that runs.
// What stays loops over a bounded count of cheap items (string.byte, utf8.codepoint, select,
// table.pack: at most a million values, as many as a call can take or give).
// Runs inside a protected call while the state is opened.
void InstallWatchedLibrary(lua_State* L);
