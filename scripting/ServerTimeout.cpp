#include "scripting/ServerTimeout.h"

#include <atomic>

namespace {

constexpr int kDefaultSeconds = 15;
// Read by the connections' threads, among them connects left to end, while it may be set anew.
std::atomic<int> gSeconds{kDefaultSeconds};

} // namespace

int ServerTimeoutSeconds()
{
    return gSeconds;
}

void SetServerTimeoutSeconds(int Seconds)
{
    gSeconds = Seconds > 0 ? Seconds : kDefaultSeconds;
}

int ServerAnswerSeconds()
{
    constexpr int kAnswerFactor = 4;
    return kAnswerFactor * gSeconds;
}

int KeepaliveSeconds()
{
    return gSeconds;
}
