#include "scripting/ServerTimeout.h"

namespace {

constexpr int kDefaultSeconds = 15;
int gSeconds = kDefaultSeconds;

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
