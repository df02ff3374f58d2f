#include "shell/NetworkHostIdentity.h"

#include "model/HostIdentity.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The six bytes of an address such as "00:15:5D:0A:1B:2C" as "00155D0A1B2C"; empty for anything
// else (no address, other lengths such as InfiniBand's, or all zeros).
QString MacDigits(const QString& hardwareAddress)
{
    static const QRegularExpression sixBytes(
        QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"));
    if (!sixBytes.match(hardwareAddress).hasMatch())
        return {};
    QString digits = hardwareAddress.toUpper();
    digits.remove(u':').remove(u'-');
    const bool allZero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    return allZero ? QString() : digits;
}

} // namespace

QList<TNetworkInterfaceInfo> SystemNetworkInterfaces()
{
    QList<TNetworkInterfaceInfo> result;
    for (const QNetworkInterface& system : QNetworkInterface::allInterfaces()) {
        const auto entries = system.addressEntries();
        const bool hasIPv4 = std::any_of(entries.cbegin(), entries.cend(), [](const QNetworkAddressEntry& entry) {
            return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
        });
        result.append({system.name(), system.flags(), system.hardwareAddress(), hasIPv4});
    }
    return result;
}

QString HostMacOf(const QList<TNetworkInterfaceInfo>& interfaces, int& ErrorCode)
{
    for (const auto& candidate : interfaces) {
        const bool usable = candidate.flags.testFlag(QNetworkInterface::IsUp)
                            && !candidate.flags.testFlag(QNetworkInterface::IsLoopBack) && candidate.hasIPv4;
        if (!usable)
            continue;
        const QString digits = MacDigits(candidate.hardwareAddress);
        if (!digits.isEmpty()) {
            ErrorCode = 0;
            return digits;
        }
    }
    ErrorCode = HostMacNoAdapter;
    return {};
}

void InstallNetworkHostIdentity()
{
    SetHostMacProvider([](int& ErrorCode) { return HostMacOf(SystemNetworkInterfaces(), ErrorCode); });
}
