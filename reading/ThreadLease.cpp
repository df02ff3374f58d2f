/*
 * Links each thread's open scopes innermost first, and keeps one entry per leased type in each
 * scope.
 */
#include "reading/ThreadLease.h"

namespace {

thread_local TLeaseScope* tCurrent = nullptr;

} // namespace

TLeaseScope::TLeaseScope() : fOuter(tCurrent)
{
    tCurrent = this;
}

TLeaseScope::~TLeaseScope()
{
    tCurrent = fOuter;
}

TLeaseScope* TLeaseScope::Current()
{
    return tCurrent;
}

TLeaseScope::TKept& TLeaseScope::Entry(const std::type_info& Type)
{
    for (const std::unique_ptr<TKept>& kept : fKept)
        if (*kept->Type == Type)
            return *kept;
    // Held through unique_ptr so that an entry a lease points to stays put when the vector grows.
    fKept.push_back(std::make_unique<TKept>());
    fKept.back()->Type = &Type;
    return *fKept.back();
}
