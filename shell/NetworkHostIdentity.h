#pragma once

#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include <functional>

// What the host identity needs to know of one network interface.
struct TNetworkInterfaceInfo {
    QString name;
    QNetworkInterface::InterfaceFlags flags;
    // As the system shows it: six bytes in hexadecimal separated by ':' or '-'.
    QString hardwareAddress;
    // Its IPv4 addresses in dotted form.
    QStringList ipv4;
};

QList<TNetworkInterfaceInfo> SystemNetworkInterfaces();
// The kernel's table of the neighbours' hardware addresses (/proc/net/arp), empty without one.
QString SystemNeighbourTable();

// The text GetLocalIP gives when the host has no address.
inline const QString NoIPAddress = QStringLiteral("No. IP Address");

// The first IPv4 address of the first interface that is up and is not the loopback, in dotted
// form; NoIPAddress when there is none.
QString LocalIPOf(const QList<TNetworkInterfaceInfo>& Interfaces);

// The hardware address that answers for the IPv4 address IP, as 12 upper-case hexadecimal digits
// with ErrorCode 0: the address of the interface that holds IP, or for another host's address the
// complete entry of the neighbour table (in the kernel's text form, read only then). Otherwise the empty string
// with ErrorCode HostMacBadAddress (IP is no IPv4 address) or HostMacNoAdapter (nothing answers
// for it with a six-byte address that is not all zeros).
QString MacAddressOf(const QString& IP, const QList<TNetworkInterfaceInfo>& Interfaces,
                     const std::function<QString()>& NeighbourTable, int& ErrorCode);

// The same, asking the system.
QString GetLocalIP();
QString GetMacAddress(const QString& IP, int& ErrorCode);

// Makes the model's GetHostMac give GetMacAddress(GetLocalIP()); called once at start-up.
void InstallNetworkHostIdentity();
