#pragma once

#include <QStringList>

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "scripting/LuaScriptHost.h"
#include "shell/ShellModalWindows.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

// Scripts that open the shell's own windows: an application object with an empty project, the
// Lua engine, and the shell's modal windows installed; what the runs print is kept.
class TShellScriptFixture : public TModelFixture {
protected:
    TShellScriptFixture()
    {
        EnsureQtApplication();
        SetModalWindows(&Windows);
        Engine.SetConsole(&Console);
        Quorima.SetScriptHost(&Engine);
    }
    ~TShellScriptFixture() override { SetModalWindows(nullptr); }

    // The failure that ended a run of Code; empty when it ran to its end.
    QString Failure(const QString& Code)
    {
        try {
            Quorima.LuaExecute(QString(), Code);
        } catch (const EQuorimaError& error) {
            return error.Message();
        }
        return {};
    }

    TShellModalWindows Windows;
    TLuaScriptHost Engine{Quorima};
    QStringList Console;
};
