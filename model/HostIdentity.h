#pragma once

#include <QString>

#include <functional>

// New sheet identifiers begin with the hardware address of the computer that makes them. The
// model does not reach the network itself: the shell installs the provider at start-up, and
// tests install their own.

// ErrorCode values besides 0 (success).
constexpr int HostMacNoProvider = 1; // nothing installed, as in headless use
constexpr int HostMacNoAdapter = 2;  // no network interface or neighbour answers for the address
constexpr int HostMacBadAddress = 3; // the address asked for is no IPv4 address

// Returns the address as 12 upper-case hexadecimal digits and sets ErrorCode to 0, or returns
// the empty string and sets ErrorCode to a non-zero value.
using THostMacProvider = std::function<QString(int& ErrorCode)>;

// An empty provider brings back the default one, which never finds an address.
void SetHostMacProvider(THostMacProvider Provider);

// The host's hardware address; callers use it only when ErrorCode is 0.
QString GetHostMac(int& ErrorCode);
