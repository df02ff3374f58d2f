#pragma once

#include <QString>
#include <QTemporaryDir>

#include "model/Container.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Table.h"
#include "support/MemoryFolder.h"

// Scripts that try to keep the user from stopping them, none of which ends in any time a user
// would wait: by taking the watch away, by running where Lua switches hooks off (finalizers, the
// message handlers of errors that a hook raised), in coroutines that catch the stop, inside one
// long call of a library function (a loop of C functions alone never reaches the count hook), by
// instructions that each take long over a huge value, by package calls that each take long, or
// by opening window after window. A script that first builds what it then works on says "ready"
// when it has; the user stops it after that.
inline const char* const kHostileScripts[] = {
    "pcall(debug.sethook) while true do end",
    "pcall(debug.sethook, function() end, '', 0) while true do end",
    "coroutine.wrap(function() pcall(debug.sethook) while true do end end)()",
    "setmetatable({}, {__gc = function() while true do end end}) collectgarbage() while true do end",
    "for i = 1, 1e5 do setmetatable({}, {__gc = function() for j = 1, 1e6 do end end}) end while true do end",
    "for _, v in pairs(debug.getregistry()) do if type(v) == 'table' then v.__gc = function() while true do end end end end\n"
    "collectgarbage() while true do end",
    "string.rep('x', 1e5):gsub('x', function() for i = 1, 20 do local _, v = (debug.getlocal or print)(2, i)\n"
    "  if type(v) == 'userdata' and getmetatable(v) then getmetatable(v).__gc = function() while true do end end end end end)\n"
    "collectgarbage() while true do end",
    "xpcall(function() while true do end end, function(e) while true do end end)",
    "xpcall(function() while true do end end, function(e) for i = 1, 3e8 do end return e end) while true do end",
    "xpcall(error, function(e) while true do end end)",
    "coroutine.wrap(function()\n"
    "  local a = coroutine.create(function() while true do end end) coroutine.resume(a)\n"
    "  while true do pcall(function() end) end end)()",
    "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
    "string.gsub(string.rep('a', 40), string.rep('a*', 40) .. 'b', '')",
    "for _ in string.rep('a', 40):gmatch(string.rep('a*', 40) .. 'b') do end",
    "string.rep('(', 1e6):match('%b()')",
    "local s, n = string.rep('a', 2e8), string.rep('a', 1e5) .. 'b' while true do s:find(n, 1, true) end",
    "table.move({}, 1, 1e18, 2)",
    "table.insert(setmetatable({}, {__len = function() return 1e18 end}), 1, 'x')",
    "table.remove(setmetatable({}, {__len = function() return 1e18 end}), 1)",
    // Loops of C functions alone.
    "table.concat(setmetatable({}, {__index = table.concat}), '', 1, math.maxinteger)",
    "table.concat(setmetatable({}, {__index = rawlen}), ',', 1, 4e8)",
    "local t = {} for i = 1, 1e6 do t[i] = 'x' end setmetatable(t, {__index = table.concat}) print('ready')\n"
    "table.unpack(t, 1e6 + 1, 1e6 + 9e5)",
    // One instruction over a huge value is one count of the hook.
    "local s = string.rep('x', 2e8) print('ready') while true do s = s .. 'x' end",
    "local s = string.rep('x', 2e8) print('ready') while true do s = s:sub(2) end",
    "local s = string.rep('0', 3e8) print('ready') while true do s:upper() utf8.len(s) tonumber(s, 16) end",
    "local f = string.rep('x', 4e8) print('ready') while true do string.packsize(f) end",
    "local t = {} for i = 1, 5e6 do t[i] = {} end print('ready') while true do collectgarbage() end",
    // Package calls that each take long.
    "while true do project.saveTableAsTextFile('@Tables:Big', '%1') end",
    // Window after window.
    "while true do alert('x') end",
};

// What the scripts above work on: the open project's table "Big" of 300,000 rows, and a folder for
// the file they write (%1 in a script), which is the project's own, where scripts write freely.
class THostileGround {
public:
    explicit THostileGround(TQuorima& Quorima)
    {
        Quorima.SetFullFileName(fFolder.filePath(QStringLiteral("hostile.zentavio")));
        auto* table = Quorima.Project()->TablesContainer()->NewChild<TTable>(nullptr);
        table->SetName(QStringLiteral("Big"));
        for (const char* name : {"Ad", "Soyad", "Bal"}) {
            TField* field = table->AddField();
            field->SetName(QString::fromUtf8(name));
            field->SetFieldType(cftString);
            for (int row = 0; row < 300000; ++row)
                field->Data().append(QString::fromUtf8("Gülşən %1").arg(row));
        }
    }

    QString Script(const char* Text) const
    {
        return QString::fromUtf8(Text).replace(QStringLiteral("%1"), fFolder.filePath(QStringLiteral("böyük.txt")));
    }
    // Whether the user waits for the script to say it is ready before stopping it.
    static bool SaysReady(const QString& Script) { return Script.contains(QStringLiteral("print('ready')")); }

private:
    QTemporaryDir fFolder{MemoryFolderTemplate()};
};
