/*
 * Checks the library functions the scripting layer puts in place of Lua's own. They must give the
 * same results and error texts for a wide set of expressions and for loaded files. They must also
 * finish in time bounded by the length of their text and refuse collectgarbage options that would
 * retune the collector. Finally, they must look at the stop window often enough that a user's stop
 * ends even one long call. Most tests run script text through TScriptFixture and compare console
 * lines, failures or timings. One test drives TPatternMatcher directly with a look callback that
 * throws, and timing bounds are skipped under a sanitizer.
 */
#include "scripting/PatternMatcher.h"
#include "ScriptFixture.h"
#include "StopOnceSaid.h"
#include "model/TextTables.h"
#include "support/MemoryTurn.h"
#include "support/Sanitizers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <QFile>
#include <QTemporaryDir>
#include <lua.hpp>
#include <memory>

namespace {

using WatchedLibrary = TScriptFixture;

} // namespace

// The replaced functions give what Lua's own give, results and error texts alike, for every
// kind of pattern item, position, replacement and table range.
TEST_F(WatchedLibrary, GivesWhatLuasOwnFunctionsGive)
{
    // Errors count as much as results here: 33 open captures, patterns nested past the matcher's
    // limits, missing arguments, and a string of 2^40 bytes. The last case logs every __newindex
    // write. So insert, remove and move must reach the proxy through __index, __newindex and __len
    // in the same order and with the same keys as Lua's own.
    const char* const expressions[] = {
        // find: plain and pattern, positions from either end, anchors, captures
        "('hello world'):find('o w')", "('hello world'):find('o', 6)", "('hello world'):find('o', -3)",
        "('hello'):find('l', 10)", "('hello'):find('', 6)", "('hello'):find('', 7)", "('hello'):find('', -100)",
        "('a.b'):find('.', 1, true)", "('a.b'):find('%.')", "('a+b'):find('+', 1, true)",
        "('hello'):find('^h')", "('hello'):find('^e')", "('hello'):find('l+')", "('hello'):find('(l)(l)')",
        "('hello'):find('()ll()')", "('aaa'):find('a-', 2)", "('key = value'):find('(%w+)%s*=%s*(%w+)')",
        "('x\\0y'):find('\\0', 1, true)", "('x\\0y'):find('%z')", "('x\\0y'):find('[\\0]')",
        // match: classes, sets, ranges, complements, frontier, balance, back references
        "('2024-05-01'):match('(%d+)-(%d+)-(%d+)')", "('  trim  '):match('^%s*(.-)%s*$')",
        "('THE (quick) fox'):match('%((%a+)%)')", "('f(a(b)c)d'):match('%b()')", "('f(a(b'):match('%b()')",
        "('THE (quick) fox'):match('%f[%a]%a+', 5)", "('hello'):match('[^aeiou]+')", "('a-z'):match('[a%-z]+')",
        "('abc]'):match('[]]')", "('x^y'):match('[%^]')", "('abcabc'):match('(abc)%1')", "('abab'):match('(a)(b)%2')",
        "('hello'):match('.-(l+)(.*)')", "('hello'):match('()')", "('hello'):match('h?e?x?llo')", "('aaab'):match('a*b')",
        "('aaab'):match('a-b')", "('x'):match('x$')", "('x$y'):match('x$y')", "('ABC def'):match('%u+')",
        "('ABC def'):match('%L+')", "('tab\\there'):match('%c')", "('a1_'):match('%W')", "('0x1F'):match('%x+$')",
        "('{a}'):match('%b{}')", "('end'):match('%bxy')",
        // errors of malformed patterns and captures
        "('x'):find('%')", "('x'):find('[a')", "('x'):find('[a%')", "('x'):match('%f')", "('x'):match('%fa')",
        "('x'):match('(x')", "('x'):match('x)')", "('x'):match('%1')", "('xx'):match('(x)%2')", "('x'):match('%b')",
        "('x'):match('%bx')", "('x'):find(string.rep('(', 33))", "('x'):find(string.rep('(x?', 210))",
        "(''):match(string.rep('x?', 300))", "('x'):find()", "('x'):find('x', 'y')",
        // gmatch: captures, empty matches, anchors taken literally
        "(function() local t = {} for k, v in ('a=1, b=2, c=3'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end return table.concat(t, ',') end)()",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a*') do t[#t + 1] = '[' .. w .. ']' end return table.concat(t) end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t, ',') end)()",
        "(function() local t = {} for w in ('^a^a'):gmatch('^a') do t[#t + 1] = w end return #t end)()",
        "(function() for w in ('x'):gmatch('(') do end end)()",
        // gsub: text with %0 to %9 and %%, tables, functions, false and nil, limits, anchors
        "('hello world'):gsub('o', '0')", "('hello world'):gsub('(%w+)', '<%1>')", "('hello'):gsub('', '-')",
        "('hello'):gsub('l', '%0%0', 1)", "('abc'):gsub('%w', '%%')", "('abc'):gsub('%w', '%')",
        "('abc'):gsub('%w', '%x')", "('abc'):gsub('(b)', '%2')", "('abc'):gsub('b()', '%1')",
        "('$x and $y'):gsub('%$(%w+)', {x = 'one', y = false})", "('$x and $y'):gsub('%$(%w+)', {x = 1.5})",
        "('a b c'):gsub('%w', function(c) if c == 'b' then return nil end return c:upper() end)",
        "('a b'):gsub('%w', function() return {} end)", "('aaa'):gsub('^a', 'b')", "('aaa'):gsub('a*', '-')",
        "('abc'):gsub('.', {a = 1, b = true})", "('x'):gsub('x', nil)", "('abc'):gsub('', '', -1)",
        "('abc'):gsub('(a)(b)(c)', '%3%2%1')",
        // rep: separators, counts, sizes
        "string.rep('ab', 3)", "string.rep('ab', 3, ', ')", "string.rep('x', 0)", "string.rep('x', -1)",
        "string.rep('', 5, '')", "string.rep('x', 1, 'sep')", "string.rep('', 3, '-')",
        "#string.rep('abc', 1000, '--')", "string.rep('x', 1 << 40)", "string.rep('x', 3, 1)", "string.rep()",
        // table.insert, remove and move
        "(function() local t = {1, 2, 3} table.insert(t, 'x') table.insert(t, 1, 'y') return table.concat(t, ',') end)()",
        "table.insert({1, 2}, 5, 'x')", "table.insert({}, 1, 2, 3)", "table.insert(1, 2)", "table.insert({}, 'a', 'b')",
        "(function() local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), #t, t[1] end)()",
        "table.remove({}, 0)", "table.remove({}, 2)", "table.remove({1}, 3)", "table.remove({}), table.remove({}, 1)",
        "(function() local t = {1, 2, 3, 4, 5} table.move(t, 2, 4, 1) return table.concat(t, ',') end)()",
        "(function() local t = {1, 2, 3, 4, 5} table.move(t, 1, 3, 3) return table.concat(t, ',') end)()",
        "(function() local a, b = {1, 2}, {} return table.concat(table.move(a, 1, 2, 3, b), ',', 3, 4) end)()",
        "table.move({}, 1, math.maxinteger, 2)", "table.move({}, -1, math.maxinteger, 1)", "#table.move({}, 3, 1, 1)",
        "table.move(1, 1, 2, 3)", "table.move({}, 1, 2, 3, 4)",
        "(function() local t = {5, 3, 9, 1, 7, 2, 8} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {'я', 'a', 'д', 'b', 'ж'} table.sort(t, function(a, b) return a > b end) return table.concat(t, ',') end)()",
        "(function() local t = {} for i = 1, 1000 do t[i] = (i * 7919) % 1009 end table.sort(t) return table.concat(t, ',', 1, 20), t[1000] end)()",
        "table.sort({3, 1, 2}, 1)", "table.sort({3, 'x', 2})", "table.sort({1, 2, 3, 4, 5}, function() return true end)",
        "(function() local log = {} local p = setmetatable({}, {__index = function(_, k) return k * 10 end,"
        " __newindex = function(_, k, v) log[#log + 1] = k .. '=' .. v end, __len = function() return 3 end})"
        " table.insert(p, 1, 'x') table.remove(p, 1) table.move(p, 1, 2, 5) return table.concat(log, ' ') end)()",
    };
    // Each expression is read as UTF-8, since the sort with a comparator holds Cyrillic letters.
    for (const char* expression : expressions)
        ExpectAsLuasOwn(QString::fromUtf8(expression));
}

// The functions that loop over a text, a format, their arguments or a range give what Lua's own
// give, results and error texts alike.
TEST_F(WatchedLibrary, FunctionsThatLoopGiveWhatLuasOwnGive)
{
    // Several ranges are far too large to walk, such as 1 to 2^53 for concat or math.mininteger to
    // math.maxinteger for unpack, so the replacements must fail on them as Lua's own do. The
    // os.date cases use '!' for UTC so the text does not depend on the machine's zone, except
    // where only a type is compared.
    const char* const expressions[] = {
        // table.concat and unpack: ranges, separators, metamethods, bad values
        "table.concat({1, 2, 3})", "table.concat({1, 2, 3}, ', ')", "table.concat({1, 2, 3}, '-', 2)",
        "table.concat({1, 2, 3}, '-', 2, 3)", "table.concat({1, 2, 3}, '-', 3, 2)", "table.concat({})",
        "table.concat({1, {}, 3})", "table.concat({[2^40] = {}}, '', 2^40, 2^40)", "table.concat({1, 2}, '', 1, 3)", "table.concat({'a', 1.5, 2}, 7)",
        "table.concat(setmetatable({}, {__index = function(_, i) return i * i end, __len = function() return 4 end}), '+')",
        "table.concat(1)", "table.concat({}, {})", "table.concat({}, '', 'x')", "table.concat({}, '', 1, 2^53)",
        "table.concat(setmetatable({}, {__index = table.concat}), '', 1, 3)",
        "table.unpack({1, 2, 3})", "table.unpack({1, 2, 3}, 2)", "table.unpack({1, 2, 3}, 2, 5)", "table.unpack({1, 2}, 3, 1)",
        "select('#', table.unpack({}, 1, 0))", "table.unpack({}, 1, 1e7)", "table.unpack({}, math.mininteger, math.maxinteger)",
        "table.unpack(setmetatable({}, {__index = function(_, i) return -i end}), -2, 2)", "table.unpack(5)",
        "table.unpack('abc', 1, 2)", "table.unpack({}, 'x')",
        // collectgarbage
        "collectgarbage()", "collectgarbage('collect')", "type(collectgarbage('count'))", "collectgarbage('step')",
        "type(collectgarbage('step', 100))", "collectgarbage('isrunning')", "collectgarbage(nil)", "collectgarbage('step', -5)",
        // upper, lower, reverse, char
        "('Hello, World 123'):upper()", "('Hello, World 123'):lower()", "('abc\\0def'):upper()", "('abc'):reverse()",
        "(''):reverse()", "('a\\0b'):reverse()", "string.upper()", "string.lower(12)", "string.reverse({})",
        "string.char(72, 105, 0, 255)", "string.char()", "string.char(256)", "string.char(-1)", "string.char('65', 66.0)",
        "string.char(1.5)", "string.char({})",
        // format
        "string.format('%d %5d %-5d| %05d %+d %x %X %o %i %u', 42, 42, 42, 42, 42, 255, 255, 8, -3, 7)",
        "string.format('%c%c%c', 76, 117, 97)", "string.format('%5.2f %e %E %g %G %.3g', 3.14159, 1e10, 1e-10, 0.5, 1e20, 2/3)",
        "string.format('%a %A %.2a', 1.5, 0.1, 1)", "string.format('%s %10s %-10s| %.2s %5.1s', 'x', 'ab', 'cd', 'xyz', 'q')",
        "string.format('%s %s %s %s', nil, true, 12, 1.5)", "string.format('%q', 'a\\n\\0b\"c\\\\\\r\\0011')",
        "string.format('%q', 1/3)", "string.format('%q', math.mininteger)", "string.format('%q', 42)", "string.format('%q', nil)",
        "string.format('%q', {})", "string.format('%d', 1.5)", "string.format('%d', '10')", "string.format('%d', 'x')",
        "string.format('%d')", "string.format('%y', 1)", "string.format('%', 1)", "string.format('%-+ #0-d', 1)",
        "string.format('%100d', 1)", "string.format('%.100f', 1)", "string.format('%99.99f', -1e308)",
        "string.format('%5s', 'a\\0b')", "string.format('%s', 'a\\0b')", "string.format('%.3s', string.rep('x', 200))",
        "#string.format('%5s', string.rep('x', 200))", "string.format('100%% %s', 'sure')", "string.format('%s %d', 'a')",
        "string.format('no conversions')", "string.format('%s', setmetatable({}, {__tostring = function() return 'T' end}))",
        "string.format('%s', setmetatable({}, {__tostring = function() return {} end}))", "string.format()",
        "string.format('%F', 1)", "string.format('%i', math.maxinteger)",
        // utf8
        "utf8.len('G\\xc3\\xbcl\\xc5\\x9f\\xc9\\x99n \\xc6\\x8f\\xc4\\xb0')", "utf8.len('abc', 2)", "utf8.len('abc', 4)", "utf8.len('abc', 5)", "utf8.len('abc', 1, -2)",
        "utf8.len('abc', 0)", "utf8.len('a\\xffb')", "utf8.len('a\\x80')", "utf8.len('\\xf4\\x90\\x80\\x80')",
        "utf8.len('\\xc0\\x80')", "utf8.len('abc', 1, 4)", "utf8.len('')",
        "utf8.offset('a\\xc9\\x99b', 3)", "utf8.offset('a\\xc9\\x99b', -1)", "utf8.offset('a\\xc9\\x99b', 0, 3)",
        "utf8.offset('a\\xc9\\x99b', 1, 3)",
        "utf8.offset('a\\xc9\\x99b', 5)", "utf8.offset('a\\xc9\\x99b', -5)", "utf8.offset('a\\xc9\\x99b', 2, 10)", "utf8.offset('', 1)", "utf8.offset('abc', 'x')",
        "(function() local t = {} for p, c in utf8.codes('a\\xc9\\x99\\xc4\\xb0\\xe2\\x82\\xac') do t[#t + 1] = p .. ':' .. c end return table.concat(t, ' ') end)()",
        "(function() for p, c in utf8.codes('a\\xff') do end end)()", "(function() for p, c in utf8.codes('a\\x80\\x80b') do end end)()",
        "select('#', utf8.codes(1))", "select(2, utf8.codes('x'))", "utf8.codes()", "utf8.char(72, 399, 601, 8364, 1114111)", "utf8.char(1114112)", "utf8.char()", "utf8.char(65)",
        "utf8.char(-1)",
        // math.min, max, bit32
        "math.min(3, 1, 2)", "math.max(3, 1, 2)", "math.min(1.5, 1)", "math.max('a', 'b')", "math.min()", "math.max(1, 'x')",
        "math.max(1, {})", "bit32.band(0xFF, 0x0F, 0x3)", "bit32.band()", "bit32.bor(1, 2, 4)", "bit32.bxor(5, 3, 1)",
        "bit32.btest(1, 2)", "bit32.btest(3, 2)", "bit32.band(-1)", "bit32.bor(2^32 + 1)", "bit32.band('x')",
        // tonumber
        "tonumber('42')", "tonumber('  42  ')", "tonumber('0x1F')", "tonumber('1e3')", "tonumber(' 1.5 ')", "tonumber('1 2')",
        "tonumber('')", "tonumber('  ')", "tonumber('4\\0')", "tonumber('inf')", "tonumber('nan')", "tonumber('0x1p4')",
        "tonumber(' \\t\\n12\\r\\v\\f')", "tonumber('9223372036854775808')", "tonumber('-9223372036854775808')",
        "tonumber(12)", "tonumber(nil)", "tonumber()", "tonumber({})", "tonumber(true)",
        "tonumber('ff', 16)", "tonumber('  -ff  ', 16)", "tonumber('zz', 36)", "tonumber('8', 8)", "tonumber('7', 8)",
        "tonumber('', 10)", "tonumber(' ', 10)", "tonumber('1 1', 10)", "tonumber('10', 1)", "tonumber('10', 37)",
        "tonumber(10, 16)", "tonumber('10', 'x')", "tonumber('+101', 2)", "tonumber('1\\0', 10)",
        "tonumber('ffffffffffffffffffff', 16)", "tonumber(string.rep(' ', 300) .. '5' .. string.rep(' ', 300))",
        "tonumber(string.rep('0', 300) .. '7')", "tonumber(string.rep('1', 300))", "tonumber(string.rep('0', 300) .. 'x')",
        // os.date
        "os.date('!%Y-%m-%d %H:%M:%S', 86400 * 365)", "os.date('!%c|%x|%X|%a %A %b %B %p %j %U %w %W %y %Z %%', 1e9)",
        "os.date('!%C %D %e %F %g %G %h %n %r %R %t %T %u %V %z', 1e9)", "os.date('!%Ec %EC %Ex %EX %Ey %EY', 1e9)",
        "os.date('!%Od %Oe %OH %OI %Om %OM %OS %Ou %OU %OV %Ow %OW %Oy', 1e9)", "os.date('!%q', 0)", "os.date('!%E', 0)",
        "os.date('!%Ez', 0)", "os.date('!%', 0)", "os.date('!abc\\0def', 0)", "os.date('!', 0)",
        "(function() local t = os.date('!*t', 1e9) return t.year, t.month, t.day, t.hour, t.min, t.sec, t.wday, t.yday, t.isdst end)()",
        "type(os.date())", "os.date('!%Y', 'x')", "os.date({})", "os.date('!%Y', 1.5)", "type(os.date('*t').isdst)",
        // pack, unpack, packsize
        "string.pack('i4', 100):byte(1, -1)", "string.pack('>i4', 100):byte(1, -1)", "string.pack('<h =H >l', 1, 2, 3):byte(1, -1)",
        "string.pack('b B', -1, 255):byte(1, -1)", "string.pack('i3', 2^23)", "string.pack('I2', 65536)", "string.pack('i1', -129)",
        "string.pack('i16', -2):byte(1, -1)", "string.pack('>I16', 5):byte(1, -1)", "string.pack('i17', 1)", "string.pack('i0', 1)",
        "string.pack('f d n', 1.5, 2.5, 3.5):byte(1, -1)", "string.pack('>d', 1/3):byte(1, -1)", "string.pack('s1', 'abc'):byte(1, -1)",
        "string.pack('s1', string.rep('x', 256))", "string.pack('z', 'abc'):byte(1, -1)", "string.pack('z', 'a\\0b')",
        "string.pack('c5', 'abc'):byte(1, -1)", "string.pack('c2', 'abc')", "string.pack('c', 'a')", "string.pack('!4 b i4', 1, 2):byte(1, -1)",
        "string.pack('!8 b Xd', 1):byte(1, -1)", "string.pack('b X', 1)", "string.pack('b Xc1', 1)", "string.pack('!3 i4', 1)",
        "string.pack('x x b', 7):byte(1, -1)", "string.pack('w', 1)", "string.pack('i4')", "string.pack('j J T', -1, 1, 2):byte(1, -1)",
        "string.pack('i', 'x')", "string.pack('i4', 1.5)", "string.pack(1)", "string.pack('i4\\0i4', 1, 2):byte(1, -1)",
        "string.packsize('i4 d b')", "string.packsize('!8 b d')", "string.packsize('s4')", "string.packsize('z')",
        "string.packsize('c0')", "string.packsize(string.rep('c1000000000', 3))", "string.packsize('')", "string.packsize('Xi4 b')",
        "string.unpack('i4', string.pack('i4', -5))", "string.unpack('>I2 <I2', '\\1\\2\\1\\2')", "string.unpack('z z', 'ab\\0cd\\0')",
        "string.unpack('s1', '\\3abc')", "string.unpack('s1', '\\5abc')", "string.unpack('i4', 'abc')", "string.unpack('b', 'abc', 3)",
        "string.unpack('b', 'abc', 4)", "string.unpack('b', 'abc', 5)", "string.unpack('b', 'abc', -1)", "string.unpack('c2 c1', 'abc')",
        "string.unpack('i9', string.rep('\\255', 9))", "string.unpack('i9', '\\1' .. string.rep('\\0', 7) .. '\\1')",
        "string.unpack('I9', string.rep('\\255', 8) .. '\\0')", "string.unpack('f d', string.pack('f d', 0.25, -0.5))",
        "string.unpack('!4 b i4', string.pack('!4 b i4', 3, 4))", "string.unpack('z', 'abc')", "string.unpack('x', '')",
        "string.unpack()", "string.unpack('i4')", "string.unpack('q', 'a')",
    };
    for (const char* expression : expressions)
        ExpectAsLuasOwn(QString::fromUtf8(expression));
}

// loadfile and dofile read a file as Lua's own loader reads it in text mode: a byte-order mark and
// a first line of "#" skipped, line numbers kept, binary chunks and missing files refused with
// Lua's texts.
TEST_F(WatchedLibrary, FilesLoadAsLuasOwnLoaderLoadsThem)
{
    // The folder and its files are removed when the test returns.
    QTemporaryDir folder;
    // Contents cover: a plain chunk; a byte-order mark; a '#' first line with and without the
    // mark; a file that is only such a line; cut-short marks; errors on the second and third
    // lines, so their line numbers are compared; a binary chunk's signature; an empty file; a lone
    // '#'; and a chunk that returns its arguments.
    const QByteArray contents[] = {
        "return 1, 'a'", "\xEF\xBB\xBFreturn 2", "#!/usr/bin/lua\nreturn 3", "\xEF\xBB\xBF#x\nreturn 4",
        "#only a comment", "\xEF\xBBreturn 5", "\xEF#x\nreturn 6", "#!x\nerror('line 2')", "\n\nx = = 1",
        "\x1bLua", "", "#", "return ...",
    };
    // Counts from 1 so each content gets its own file name.
    int index = 0;
    for (const QByteArray& content : contents) {
        const QString name = folder.filePath(QStringLiteral("chunk%1.lua").arg(++index));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The whole content must be written, or the comparison would run on a shorter file.
        ASSERT_EQ(file.write(content), content.size());
        file.close();
        // The loadfile form uses text mode and calls the chunk with 7, so 'return ...' shows the
        // arguments pass through. It gives 'refused' with the message when loading fails. The
        // dofile form runs the chunk and raises its errors.
        for (const QString& expression :
             {QStringLiteral("(function() local f, e = loadfile('%1', 't') if not f then return 'refused', e end return f(7) end)()"),
              QStringLiteral("dofile('%1')")}) {
            if (content.startsWith('\x1b') && expression.startsWith("dofile"))
                continue; // Lua's own dofile takes binary chunks
            ExpectAsLuasOwn(expression.arg(name));
        }
    }
    // A file that was never written gives the open error text.
    ExpectAsLuasOwn(QStringLiteral("loadfile('%1')").arg(folder.filePath("none.lua")));
}

// Work that Lua's own functions would do for minutes, or for ever, ends at once or is bounded by
// the length of the text.
TEST_F(WatchedLibrary, LongSearchesAndEmptyRepetitionsTakeLinearTime)
{
    QElapsedTimer clock;
    clock.start();
    // The needle of 100,001 bytes ends the text of 20,000,001 bytes, so it starts at 19,900,001
    // and ends at 20,000,001. Comparing it afresh at each position would take on the order of 2e12
    // byte comparisons. Repeating the empty string, with or without an empty separator, must
    // return at once whatever the count.
    EXPECT_EQ(Printed("local s = string.rep('a', 2e7) .. 'b' local needle = string.rep('a', 1e5) .. 'b'\n"
                      "print(#string.rep('', math.maxinteger), #string.rep('', 1e15, ''), s:find(needle, 1, true))"),
              QStringList{"0\t0\t19900001\t20000001"});
    // The whole script, building the texts included, must finish within five seconds.
    EXPECT_LT(clock.elapsed(), 5000);
}

// collectgarbage does what the collector is set to do and no more: an option that would retune or
// stop it ends the run past every pcall (a pause of 0 and a huge step multiplier made every
// allocation a whole collection over millions of tables, which no stop can cut short).
TEST_F(WatchedLibrary, CollectgarbageEndsTheRunThatWouldRetuneTheCollector)
{
    // The run ends with this text rather than with an error that pcall could catch.
    const QString refused = QStringLiteral("collectgarbage: a script may not retune or stop the collector; "
                                           "its options are \"collect\", \"count\", \"step\" and \"isrunning\"");
    // Besides the options the text names, a wrongly cased name and a number are refused, so the
    // option is compared exactly.
    for (const char* call : {"collectgarbage('setpause', 0)", "collectgarbage('setstepmul', 1e9)", "collectgarbage('stop')",
                             "collectgarbage('restart')", "collectgarbage('generational')", "collectgarbage('bogus')",
                             "collectgarbage(1)", "collectgarbage('Collect')"}) {
        SCOPED_TRACE(call);
        // The first print shows that an allowed option works inside pcall. The refusal then ends
        // the run from within the second pcall, so neither its print nor 'after' appears.
        EXPECT_EQ(Failure(QStringLiteral("print(pcall(collectgarbage, 'count')) print(pcall(function() return %1 end)) print('after')").arg(call)),
                  refused);
        // Only the first print's line may be on the console.
        EXPECT_EQ(Console.size(), 1);
    }
}

// Sorting a long array by Lua's own order runs no instruction of the script, yet it stops within
// a second of the user's stop.
TEST_F(WatchedLibrary, ASortOfMillionsStopsWhenTheUserSaysSo)
{
    TStopOnceSaid windows(Console);
    // Fourteen doublings by table.move grow 1000 random numbers to 1000 × 2^14 = 16,384,000 before
    // the sort. Without a comparator, the sort calls no script function, so the stop must be seen
    // inside the sort itself.
    EXPECT_EQ(Failure("local t = {} for i = 1, 1000 do t[i] = math.random() end\n"
                      "for i = 1, 14 do table.move(t, 1, #t, #t + 1) end\n"
                      "print('sorting') table.sort(t) print('sorted')"),
              MessageText(240, LanguageIndex()));
    // 'sorted' never appears: the sort was cut short rather than allowed to finish.
    EXPECT_EQ(Console, QStringList{"sorting"});
    // The timer must have been started, showing a stop was given, before its elapsed time is read.
    ASSERT_TRUE(windows.Stopped.isValid());
    // A second on a quiet machine; the bound leaves room for one whose every core is busy.
    if (!UnderSanitizer) {
        EXPECT_LT(windows.Stopped.elapsed(), 3000);
    }
}

// The matcher asks for a look at the stop window while it works, not only between instructions.
TEST(PatternMatcher, LooksWhileAnExponentialMatchRuns)
{
    // Twenty-two 'a*' items before a 'b' that never occurs make the matcher try every way to split
    // 22 'a's. The steps grow exponentially, so only a look from inside the match can end it.
    const std::string subject(22, 'a');
    std::string pattern;
    for (int i = 0; i < 22; ++i)
        pattern += "a*";
    pattern += 'b';
    // A type local to this test, so no other exception can satisfy EXPECT_THROW.
    struct TStop {};
    int looks = 0;
    // The callback counts looks and throws on the hundredth, ending the match the way a stop
    // would.
    TPatternMatcher matcher(subject, pattern, [&looks] {
        if (++looks == 100)
            throw TStop();
    });
    // The exception passes out of MatchAt, and the count shows no look came after it.
    EXPECT_THROW(matcher.MatchAt(0), TStop);
    EXPECT_EQ(looks, 100);
}

// Every library function that works long inside one call over a long text, a long format, a long
// range or a large heap looks at the stop window while it works, never working a fifth of a second
// without a look (the most a window may wait; a slice between two looks takes about a
// millisecond), and the user's stop, asked while the call is at work, ends it before it has done
// (each of these took from a third of a second to minutes, and the window waited for all of it).
TEST_F(WatchedLibrary, EveryLongCallLooksAtTheStopWindowWhileItWorks)
{
    // The bound is compared with the best of three runs of each call.
    constexpr qint64 kMostWorkWithoutLookMs = 200;
    const TMemoryTurn turn(mwHeavy);
    QTemporaryDir folder;
    const QString spaces = folder.filePath("spaces.lua");
    const QString comment = folder.filePath("comment.lua");
    // Two files of 200 MiB of spaces. One starts with a space, so the loader reads it all as chunk
    // text. The other starts with '#', so the whole file is one first line to skip.
    for (const auto& [name, first] : {std::pair{spaces, ' '}, std::pair{comment, '#'}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 200 << 20 is 209,715,200 spaces, plus the one leading byte.
        ASSERT_EQ(file.write(QByteArray(1, first) + QByteArray(200 << 20, ' ')), (200 << 20) + 1);
    }
    // Each script builds its input, prints 'ready', then makes the one long call. The concat range
    // of 1e12 takes every item from __index. The unpack range reaches past the array, so each of
    // its 900,000 lookups runs table.concat over a million items. string.char must read 200
    // numbers of 2,000,001 digits each.
    const QString calls[] = {
        "local s = string.rep('a', 3e8) print('ready') s:upper()",
        "local s = string.rep('A', 3e8) print('ready') s:lower()",
        "local s = string.rep('a', 3e8) print('ready') s:reverse()",
        "local s = string.rep('a', 3e8) print('ready') utf8.len(s)",
        "local s = string.rep('\\x80', 4e8) print('ready') utf8.offset(s, 0, #s)",
        "local step, s = utf8.codes('a' .. string.rep('\\x80', 3e8)) print('ready') step(s, 1)",
        "local s = string.rep(' ', 4e8) print('ready') tonumber(s)",
        "local s = string.rep('1', 4e8) print('ready') tonumber(s, 2)",
        "local s = string.rep('x', 3e8) print('ready') string.format(s)",
        "local s = string.rep('x', 3e8) print('ready') os.date(s)",
        "local s = string.rep('x', 4e8) print('ready') string.packsize(s)",
        "local s = string.rep('x', 3e8) print('ready') string.pack(s)",
        "local s = string.rep('x', 3e8) print('ready') string.unpack(s, s)",
        "print('ready') table.concat(setmetatable({}, {__index = rawlen}), '', 1, 1e12)",
        "local t = {} for i = 1, 1e6 do t[i] = 'x' end setmetatable(t, {__index = table.concat}) print('ready')\n"
        "table.unpack(t, 1e6 + 1, 1e6 + 9e5)",
        "local t = {} for i = 1, 8e6 do t[i] = {} end print('ready') collectgarbage()",
        "local t = {} for i = 1, 200 do t[i] = string.rep('0', 2e6) .. '7' end print('ready') string.char(table.unpack(t))",
        QStringLiteral("print('ready') dofile('%1')").arg(spaces),
        QStringLiteral("print('ready') loadfile('%1')").arg(comment),
    };
    for (const QString& call : calls) {
        SCOPED_TRACE(call.toStdString());
        // The best of three runs counts: a machine short of memory can make the thread's work
        // between two looks longer now and then (its fresh pages cost it more).
        qint64 longest = std::numeric_limits<qint64>::max();
        // The loop stops early once a run comes in under the bound. longest starts at the largest
        // value, so the first run always happens.
        for (int run = 0; run < 3 && longest >= kMostWorkWithoutLookMs; ++run) {
            // A fresh window for each run, so its LongestWithoutLookMs belongs to that run alone.
            TStopOnceSaid windows(Console, 1);
            // Every call must end with the stop's message rather than print 'done'; the collected
            // messages are shown when it does not.
            EXPECT_EQ(Failure(call + " print('done')"), MessageText(240, LanguageIndex())) << Messages.join('|').toStdString();
            // Only 'ready' on the console shows the input was built and the call was stopped
            // before it finished.
            EXPECT_EQ(Console, QStringList{"ready"});
            // Taking the minimum keeps the best run.
            longest = std::min(longest, windows.LongestWithoutLookMs);
        }
        // Under a sanitizer only the stop and its message are checked, not the time bound.
        if (!UnderSanitizer) {
            EXPECT_LT(longest, kMostWorkWithoutLookMs);
        }
    }
}
