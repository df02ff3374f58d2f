#pragma once

#include "model/PageExport.h"
#include "scripting/QuorimaLua.h"

// A picture export of a script run: what it takes counts against the run's memory until it ends
// ("Not enough memory." past the limit), and the user's stop reaches it while it works.
class TRunExportWatch : public TExportWatch {
public:
    explicit TRunExportWatch(TQuorimaLua& Host) : fHost(Host), fHeld(Host) {}
    void Charge(size_t Bytes) override { fHeld.Charge(Bytes); }
    void Release(size_t Bytes) override { fHeld.Release(Bytes); }
    size_t MemoryLeft() const override { return fHost.MemoryLeft(); }
    void Look() override { fHost.Look(); }

private:
    TQuorimaLua& fHost;
    TQuorimaLua::THeldMemory fHeld;
};
