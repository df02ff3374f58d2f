#pragma once

#include <QString>

// The network hardware address of this computer as twelve hexadecimal digits. ErrorCode is 0 on
// success; on failure the result is empty and callers use twelve zeros instead.
QString GetHostMac(int& ErrorCode);
