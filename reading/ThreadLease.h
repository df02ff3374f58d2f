#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "reading/ReadingBudget.h"

// Values a thread keeps from one use to the next while a scope is open there: a reading walk
// opens one on each of its threads, so that the large buffers of a scan are not made afresh for
// every file (the system would zero and map them in page by page), and its end frees them. A
// value whose Bytes() do not fit in the reading budget's kept half (reading/ReadingBudget.h) is
// freed after its use. Without an open scope, and for a nested use on the same thread (the
// corner dialog runs an event loop in the middle of a reading), a lease gets a fresh value of its
// own, freed when the lease ends.
class TLeaseScope {
public:
    // Opens on this thread; an inner scope keeps values of its own until it closes.
    TLeaseScope();
    ~TLeaseScope();
    TLeaseScope(const TLeaseScope&) = delete;
    TLeaseScope& operator=(const TLeaseScope&) = delete;

    // The innermost scope open on this thread, or none.
    static TLeaseScope* Current();

private:
    template <typename T>
    friend class TThreadLease;
    struct TKept {
        const std::type_info* Type;
        std::shared_ptr<void> Value;
        bool Lent = false;
        TKeptMemory Memory;
    };
    TKept& Entry(const std::type_info& Type);

    std::vector<std::unique_ptr<TKept>> fKept;
    TLeaseScope* fOuter;
};

template <typename T>
class TThreadLease {
public:
    TThreadLease()
    {
        if (TLeaseScope* scope = TLeaseScope::Current()) {
            TLeaseScope::TKept& kept = scope->Entry(typeid(T));
            if (!kept.Lent) {
                if (!kept.Value)
                    kept.Value = std::make_shared<T>();
                kept.Lent = true;
                fKept = &kept;
                fValue = static_cast<T*>(kept.Value.get());
                return;
            }
        }
        fOwn = std::make_unique<T>();
        fValue = fOwn.get();
    }
    ~TThreadLease()
    {
        if (!fKept)
            return;
        fKept->Lent = false;
        if (fDiscard || !fKept->Memory.Hold(BytesOf(*fValue))) {
            fKept->Memory.Hold(0);
            fKept->Value.reset();
        }
    }
    TThreadLease(const TThreadLease&) = delete;
    TThreadLease& operator=(const TThreadLease&) = delete;

    T& operator*() { return *fValue; }
    T* operator->() { return fValue; }
    // Frees the value when the lease ends, also within a scope.
    void Discard() { fDiscard = true; }

private:
    static int64_t BytesOf(const T& Value)
    {
        if constexpr (requires { Value.Bytes(); })
            return Value.Bytes();
        else
            return 0;
    }

    TLeaseScope::TKept* fKept = nullptr;
    std::unique_ptr<T> fOwn;
    T* fValue;
    bool fDiscard = false;
};
