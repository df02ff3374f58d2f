#pragma once

#include <QCoreApplication>

#include "model/Errors.h"
#include "scripting/QuorimaLua.h"
#include "scripting/ScriptWrites.h"
#include "scripting/ServerThread.h"

// A script run waits for a server with its windows alive and the user's stop at hand.
class TRunWait : public TServerWait {
public:
    explicit TRunWait(TQuorimaLua& Host) : fHost(Host), fWrites(TScriptWrites::Of(Host)) {}
    // Once the user has asked to stop, the host lets no messages run any more: while the work in
    // hand ends, the windows stay alive here, and nothing the user does may start anything more.
    // Meanwhile the work's questions about files it would write are asked here, and refused once
    // the user has stopped.
    bool StopRequested() override
    {
        if (!fHost.StopAsked()) {
            fWrites.Serve(false);
            return false;
        }
        fWrites.Serve(true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    void WaitingForServer() override { fHost.ShowWaitingForServer(); }

private:
    TQuorimaLua& fHost;
    TScriptWrites& fWrites;
};

// Runs a call that waits for a server as a package function: a stop of the user ends the run,
// and so does a result that would pass the run's memory ("Not enough memory.").
template <typename F>
auto ServedInRun(F&& Work)
{
    constexpr int kNotEnoughMemory = 334;
    try {
        return Work();
    } catch (const TServerStopped&) {
        throw TQuorimaLua::Stopped();
    } catch (const TServerOutOfMemory&) {
        throw EQuorimaError::FromMessageRow(kNotEnoughMemory);
    }
}
