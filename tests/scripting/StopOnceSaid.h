#pragma once

#include "ScriptFixture.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <ctime>
#include <memory>

// A stop window whose user asks to stop once the script has printed what it is about to do.
// When AfterMs is given, the user asks to stop at the first look that comes that long after the
// script has printed, and the most work between two looks from the print on is kept (the working
// thread's processor time, which other work of the machine does not lengthen): a function that
// looks while it works is stopped in the middle of its work, and looks often.
class TStopOnceSaid : public TScriptedWindows {
public:
    explicit TStopOnceSaid(const QStringList& Console, int AfterMs = 0) : fConsole(Console), fAfterMs(AfterMs) {}
    struct TWindow : TScriptStopWindow {
        TStopOnceSaid& Owner;
        explicit TWindow(TStopOnceSaid& Owner) : Owner(Owner) {}
        bool StopRequested() override
        {
            if (Owner.fConsole.isEmpty())
                return false;
            const qint64 now = ThreadProcessorMs();
            if (Owner.fSaid.isValid())
                Owner.LongestWithoutLookMs = std::max(Owner.LongestWithoutLookMs, now - Owner.fLastLookMs);
            else
                Owner.fSaid.start();
            Owner.fLastLookMs = now;
            if (Owner.fSaid.elapsed() < Owner.fAfterMs)
                return false;
            if (!Owner.Stopped.isValid())
                Owner.Stopped.start();
            return true;
        }
    };
    std::unique_ptr<TScriptStopWindow> NewScriptStopWindow() override { return std::make_unique<TWindow>(*this); }
    QElapsedTimer Stopped;
    qint64 LongestWithoutLookMs = 0;

private:
    const QStringList& fConsole;
    int fAfterMs;
    QElapsedTimer fSaid;
    qint64 fLastLookMs = 0;

    static qint64 ThreadProcessorMs()
    {
        timespec time{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
    }
};

