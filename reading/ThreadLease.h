#pragma once

#include <memory>

// A value kept per thread from one scanned file to the next, lent to one user at a time. Files
// are read on several worker threads at once, each with buffers of its own; a nested use on the
// same thread (the corner dialog runs an event loop in the middle of a reading) gets a fresh
// value for itself.
template <typename T>
class TThreadLease {
public:
    TThreadLease() : fSlot(Slot())
    {
        if (fSlot.Lent)
            fOwn = std::make_unique<T>();
        else
            fSlot.Lent = true;
    }
    ~TThreadLease()
    {
        if (!fOwn)
            fSlot.Lent = false;
    }
    TThreadLease(const TThreadLease&) = delete;
    TThreadLease& operator=(const TThreadLease&) = delete;

    T& operator*() { return fOwn ? *fOwn : fSlot.Value; }
    T* operator->() { return &**this; }

private:
    struct TSlot {
        T Value{};
        bool Lent = false;
    };
    static TSlot& Slot()
    {
        thread_local TSlot slot;
        return slot;
    }

    TSlot& fSlot;
    std::unique_ptr<T> fOwn;
};
