#pragma once

#include "model/Quorima.h"

// Runs the project's scripts through another host and, however a run ends, has every table grid
// on the screen show its table as the run left it: a script adds and deletes rows (after a scan is
// accepted, for instance) behind the backs of the grids, which count the rows when they are built.
class TRefreshingScriptHost : public TScriptHost {
public:
    explicit TRefreshingScriptHost(TScriptHost& Host) : fHost(Host) {}

    bool RunScript(const QString& Code) override;

    // Rebuilds every visible grid of every window on its table.
    static void RefreshShownGrids();

private:
    TScriptHost& fHost;
};
