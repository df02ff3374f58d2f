#include "model/HostIdentity.h"
#include "shell/NetworkHostIdentity.h"

#include <gtest/gtest.h>

#include <QHostAddress>

namespace {

using Flag = QNetworkInterface::InterfaceFlag;

const QNetworkInterface::InterfaceFlags kUp = Flag::IsUp | Flag::IsRunning;
const QNetworkInterface::InterfaceFlags kLoopback = kUp | Flag::IsLoopBack;

TNetworkInterfaceInfo Interface(const char* name, QNetworkInterface::InterfaceFlags flags, const char* mac,
                                QStringList ipv4)
{
    return {QString::fromLatin1(name), flags, QString::fromLatin1(mac), ipv4};
}

const QString kNeighbours = QStringLiteral(
    "IP address       HW type     Flags       HW address            Mask     Device\n"
    "192.0.2.1        0x1         0x2         02:fc:00:00:00:05     *        eth0\n"
    "192.0.2.9        0x1         0x0         00:00:00:00:00:00     *        eth0\n"
    "192.0.2.10       0x1         0x0         02:fc:00:00:00:0a     *        eth0\n"
    "198.51.100.7     0x1         0x6         00-15-5d-0a-1b-2c     *        wlan0\n");

// The host of the cases below: its loopback, an interface that is down, a tunnel without a
// hardware address and two Ethernet interfaces.
const QList<TNetworkInterfaceInfo> kHost = {
    Interface("lo", kLoopback, "00:00:00:00:00:00", {"127.0.0.1"}),
    Interface("down", Flag::CanBroadcast, "02:00:00:00:00:01", {"10.0.0.1"}),
    Interface("tun0", kUp, "", {"10.8.0.2"}),
    Interface("zero", kUp, "00:00:00:00:00:00", {"10.9.0.2"}),
    Interface("ib0", kUp, "80:00:02:08:FE:80:00:00:00:00:00:00:00:02:C9:03:00:0A:1B:2C", {"10.10.0.2"}),
    Interface("eth0", kUp, "00-15-5d-0a-1b-2c", {"192.0.2.2", "192.0.2.3"}),
    Interface("eth1", kUp, "02:00:00:00:00:04", {"203.0.113.4"}),
};

// Restores the default provider, whatever a test installed.
class HostIdentityTest : public ::testing::Test {
protected:
    void TearDown() override { SetHostMacProvider({}); }
};

} // namespace

TEST(NetworkHostIdentity, TheLocalAddressIsTheFirstIPv4AddressOfTheFirstInterfaceUp)
{
    const struct {
        const char* name;
        QList<TNetworkInterfaceInfo> interfaces;
        QString expected;
    } cases[] = {
        {"one interface up", {Interface("lo", kLoopback, "", {"127.0.0.1"}), Interface("eth0", kUp, "02:00:00:00:00:01", {"192.0.2.2", "192.0.2.3"})}, "192.0.2.2"},
        {"down, loopback and IPv6 only skipped",
         {Interface("lo", kLoopback, "", {"127.0.0.1"}), Interface("down", Flag::CanBroadcast, "02:00:00:00:00:01", {"10.0.0.1"}),
          Interface("ipv6only", kUp, "02:00:00:00:00:02", {}), Interface("eth1", kUp, "02:00:00:00:00:03", {"203.0.113.4"})},
         "203.0.113.4"},
        {"a tunnel first is first", kHost, "10.8.0.2"},
        {"nothing", {}, NoIPAddress},
        {"the loopback only", {Interface("lo", kLoopback, "", {"127.0.0.1"})}, NoIPAddress},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalIPOf(c.interfaces), c.expected) << c.name;
}

// The address that answers for an IP: an interface of the host holding it, else a neighbour that
// answered; nothing for an interface without a six-byte address, a neighbour not (yet) answered,
// an address nobody holds, or text that is no IPv4 address, which includes GetLocalIP's
// "No. IP Address".
TEST(NetworkHostIdentity, TheHardwareAddressIsTheOneThatAnswersForTheAddress)
{
    const struct {
        const char* ip;
        const char* expected;
        int error;
    } cases[] = {
        {"192.0.2.2", "00155D0A1B2C", 0},   // dashes, lower case
        {"192.0.2.3", "00155D0A1B2C", 0},   // the interface's second address
        {"203.0.113.4", "020000000004", 0}, // colons
        {"192.0.2.1", "02FC00000005", 0},   // a neighbour
        {"198.51.100.7", "00155D0A1B2C", 0},
        {"10.8.0.2", "", HostMacNoAdapter}, // no hardware address
        {"10.9.0.2", "", HostMacNoAdapter}, // all zeros
        {"10.10.0.2", "", HostMacNoAdapter}, // twenty bytes
        {"10.0.0.1", "", HostMacNoAdapter}, // its interface is down
        {"127.0.0.1", "", HostMacNoAdapter},
        {"192.0.2.9", "", HostMacNoAdapter}, // asked, never answered
        {"192.0.2.10", "", HostMacNoAdapter},
        {"192.0.2.77", "", HostMacNoAdapter},
        {"No. IP Address", "", HostMacBadAddress},
        {"", "", HostMacBadAddress},
        {"2001:db8::1", "", HostMacBadAddress},
        {"192.0.2.256", "", HostMacBadAddress},
    };
    for (const auto& c : cases) {
        int error = -1;
        EXPECT_EQ(MacAddressOf(QString::fromLatin1(c.ip), kHost, [] { return kNeighbours; }, error),
                  QString::fromLatin1(c.expected))
            << c.ip;
        EXPECT_EQ(error, c.error) << c.ip;
    }
    int error = -1;
    EXPECT_TRUE(MacAddressOf("192.0.2.1", kHost, [] { return QString(); }, error).isEmpty()); // no table
    EXPECT_EQ(error, HostMacNoAdapter);
    // The table is not read for an address of the host's own.
    bool read = false;
    EXPECT_EQ(MacAddressOf("203.0.113.4", kHost, [&read] { read = true; return kNeighbours; }, error), "020000000004");
    EXPECT_FALSE(read);
}

// Sheet identifiers begin with the host's address: with one interface up, that interface's, as
// before; without one, an error code and so the identifiers' twelve zeros.
TEST(NetworkHostIdentity, TheHostsAddressIsThatOfItsInterfaceUp)
{
    const struct {
        const char* name;
        QList<TNetworkInterfaceInfo> interfaces;
        const char* expected;
    } cases[] = {
        {"dashes", {Interface("lo", kLoopback, "00:00:00:00:00:00", {"127.0.0.1"}), Interface("eth0", kUp, "00-15-5D-0A-1B-2C", {"192.0.2.2"})}, "00155D0A1B2C"},
        {"colons, lower case", {Interface("eth0", kUp, "00:15:5d:0a:1b:2c", {"192.0.2.2"})}, "00155D0A1B2C"},
        {"a second one down", {Interface("eth0", kUp, "02:00:00:00:00:03", {"192.0.2.2"}), Interface("eth1", Flag::CanBroadcast, "02:00:00:00:00:04", {"192.0.2.3"})}, "020000000003"},
        {"none up", {Interface("lo", kLoopback, "00:15:5D:0A:1B:2C", {"127.0.0.1"})}, ""},
        {"nothing", {}, ""},
        {"a short address", {Interface("eth0", kUp, "00-15-5D-0A-1B", {"192.0.2.2"})}, ""},
    };
    for (const auto& c : cases) {
        int error = -1;
        const QString found = MacAddressOf(LocalIPOf(c.interfaces), c.interfaces, [] { return kNeighbours; }, error);
        EXPECT_EQ(found, QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(error == 0, !found.isEmpty()) << c.name;
    }
}

TEST_F(HostIdentityTest, GetHostMacAsksTheInstalledProvider)
{
    int error = 0;
    EXPECT_TRUE(GetHostMac(error).isEmpty());
    EXPECT_NE(error, 0);

    SetHostMacProvider([](int& ErrorCode) { ErrorCode = 0; return QStringLiteral("00155D0A1B2C"); });
    EXPECT_EQ(GetHostMac(error), QStringLiteral("00155D0A1B2C"));
    EXPECT_EQ(error, 0);

    // Installed, it gives the hardware address of the system's interface that holds the local
    // address, as the system names it.
    InstallNetworkHostIdentity();
    const QString local = GetLocalIP();
    QString expected;
    for (const QNetworkInterface& system : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : system.addressEntries())
            if (entry.ip().isEqual(QHostAddress(local)) && system.hardwareAddress().remove(u':') != "000000000000")
                expected = system.hardwareAddress().remove(u':').toUpper();
    const QString found = GetHostMac(error);
    EXPECT_EQ(found, expected) << local.toStdString();
    EXPECT_EQ(error == 0, !expected.isEmpty());
    if (local != NoIPAddress) {
        EXPECT_FALSE(QHostAddress(local).isLoopback());
    }
}
