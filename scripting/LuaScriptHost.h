#pragma once

#include <QStringList>

#include "model/Quorima.h"

// The script engine as the application object sees it: every run gets a fresh Lua host
// (TQuorimaLua) with its own state, which is closed when the run ends. The start-up creates one
// and installs it with TQuorima::SetScriptHost.
class TLuaScriptHost : public TScriptHost {
public:
    explicit TLuaScriptHost(TQuorima& Quorima) : fQuorima(Quorima) {}

    // Prepares Code behind the sandbox line and runs it: true when the chunk returned without an
    // error. A package function that failed raises its exception from here.
    bool RunScript(const QString& Code) override;

    // Lists that every run's host writes its printed text and its error texts to, emptied at the
    // start of each run (not owned; nil drops them, as the program does).
    void SetConsole(QStringList* Console) { fConsole = Console; }
    void SetMessages(QStringList* Messages) { fMessages = Messages; }

private:
    TQuorima& fQuorima;
    QStringList* fConsole = nullptr;
    QStringList* fMessages = nullptr;
};
