/*
 * Keeps one process-wide hardware-address provider in a function-local static, which
 * SetHostMacProvider replaces and GetHostMac calls.
 */
#include "model/HostIdentity.h"

namespace {

THostMacProvider& InstalledProvider()
{
    static THostMacProvider provider;
    return provider;
}

} // namespace

void SetHostMacProvider(THostMacProvider Provider)
{
    InstalledProvider() = std::move(Provider);
}

QString GetHostMac(int& ErrorCode)
{
    if (!InstalledProvider()) {
        ErrorCode = HostMacNoProvider;
        return {};
    }
    return InstalledProvider()(ErrorCode);
}
