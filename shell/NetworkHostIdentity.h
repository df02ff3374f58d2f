#pragma once

#include <QList>
#include <QNetworkInterface>
#include <QString>

// What the host identity needs to know of one network interface.
struct TNetworkInterfaceInfo {
    QString name;
    QNetworkInterface::InterfaceFlags flags;
    // As the system shows it: six bytes in hexadecimal separated by ':' or '-'.
    QString hardwareAddress;
    bool hasIPv4 = false;
};

QList<TNetworkInterfaceInfo> SystemNetworkInterfaces();

// The hardware address of the first interface that is up, is not the loopback, has an IPv4
// address and a non-zero six-byte hardware address, as 12 upper-case hexadecimal digits with
// ErrorCode 0; the empty string with ErrorCode HostMacNoAdapter when no interface qualifies.
QString HostMacOf(const QList<TNetworkInterfaceInfo>& interfaces, int& ErrorCode);

// Makes the model's GetHostMac ask the system's network interfaces; called once at start-up.
void InstallNetworkHostIdentity();
