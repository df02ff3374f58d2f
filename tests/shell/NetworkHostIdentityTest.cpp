#include "model/HostIdentity.h"
#include "shell/NetworkHostIdentity.h"

#include <gtest/gtest.h>

namespace {

using Flag = QNetworkInterface::InterfaceFlag;

const QNetworkInterface::InterfaceFlags kUp = Flag::IsUp | Flag::IsRunning;
const QNetworkInterface::InterfaceFlags kLoopback = kUp | Flag::IsLoopBack;

TNetworkInterfaceInfo Interface(const char* name, QNetworkInterface::InterfaceFlags flags, const char* mac,
                                bool hasIPv4)
{
    return {QString::fromLatin1(name), flags, QString::fromLatin1(mac), hasIPv4};
}

// Restores the default provider, whatever a test installed.
class HostIdentityTest : public ::testing::Test {
protected:
    void TearDown() override { SetHostMacProvider({}); }
};

} // namespace

TEST(NetworkHostIdentity, TakesTheFirstUsableInterface)
{
    const struct {
        const char* name;
        QList<TNetworkInterfaceInfo> interfaces;
        const char* expected;
    } cases[] = {
        {"dashes", {Interface("eth0", kUp, "00-15-5D-0A-1B-2C", true)}, "00155D0A1B2C"},
        {"colons, lower case", {Interface("eth0", kUp, "00:15:5d:0a:1b:2c", true)}, "00155D0A1B2C"},
        {"unusable ones skipped",
         {Interface("lo", kLoopback, "00:00:00:00:00:00", true),
          Interface("down", Flag::CanBroadcast, "02:00:00:00:00:01", true),
          Interface("ipv6only", kUp, "02:00:00:00:00:02", false),
          Interface("tun0", kUp, "", true),
          Interface("zero", kUp, "00:00:00:00:00:00", true),
          Interface("ib0", kUp, "80:00:02:08:FE:80:00:00:00:00:00:00:00:02:C9:03:00:0A:1B:2C", true),
          Interface("eth1", kUp, "02:00:00:00:00:03", true),
          Interface("eth2", kUp, "02:00:00:00:00:04", true)},
         "020000000003"},
    };
    for (const auto& c : cases) {
        int error = -1;
        EXPECT_EQ(HostMacOf(c.interfaces, error), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(error, 0) << c.name;
    }
}

TEST(NetworkHostIdentity, NoUsableInterfaceGivesAnErrorCode)
{
    const QList<QList<TNetworkInterfaceInfo>> lists = {
        {},
        {Interface("lo", kLoopback, "00:00:00:00:00:00", true)},
        {Interface("lo", kLoopback, "00:15:5D:0A:1B:2C", true), Interface("eth0", kUp, "00-15-5D-0A-1B", true)},
    };
    for (const auto& interfaces : lists) {
        int error = 0;
        EXPECT_TRUE(HostMacOf(interfaces, error).isEmpty());
        EXPECT_NE(error, 0);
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

    InstallNetworkHostIdentity();
    int expectedError = 0;
    const QString expected = HostMacOf(SystemNetworkInterfaces(), expectedError);
    EXPECT_EQ(GetHostMac(error), expected);
    EXPECT_EQ(error, expectedError);
    EXPECT_TRUE(error == 0 ? expected.size() == 12 : expected.isEmpty());
}
