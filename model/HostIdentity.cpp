#include "model/HostIdentity.h"

// No lookup of the hardware address is available here yet: report a failure, so that new sheet
// identifiers start with twelve zeros.
QString GetHostMac(int& ErrorCode)
{
    ErrorCode = 1;
    return {};
}
