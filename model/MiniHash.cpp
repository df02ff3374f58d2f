#include "model/MiniHash.h"

#include "model/DateTime.h"
#include "model/HostIdentity.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace {

// The two fixed values that enter every code. Any values would do, but they can never change: a
// code printed on a sheet is recomputed from the stored text when the sheet is read, so other
// values would make every sheet printed before unreadable. Plain ASCII, so that the low byte of
// each character is the character itself; with these, the code of the empty text (a new page's)
// has no blank and no full row.
constexpr char kKey[9] = "7hQ#pM2x";
constexpr uint8_t kStart = 0xA5;

// The fewest cells of either colour in the code of an identifier that GetExample makes. Byte k of
// a code is the sum of the characters at k, k + 8, ... of the extended text plus the sum of all of
// them; in an identifier every such sum holds a hexadecimal digit of the address or the time at
// least. Worked out over every address of twelve upper-case hexadecimal digits and every time of
// sixteen, from the values each of the eight sums can take: three cells of either colour at the
// least, as in the codes of A00A0560A09C|40E68FF0F35D33F7 (three black) and
// 10052006F00F|40E603FFB0FF2FFF (three white).
constexpr int kLeastExampleCells = 3;

uint8_t LowByte(QChar c)
{
    return uint8_t(c.unicode() & 0xFF);
}

// The current time as the bits of its stored double, made strictly increasing within the run:
// two copies printed within one tick of the clock must not share a sheet identifier, or scanning
// would merge two students' sheets into one.
int64_t NextExampleTime()
{
    static std::atomic<int64_t> last{INT64_MIN};
    const int64_t now = std::bit_cast<int64_t>(NowDays());
    int64_t previous = last.load();
    int64_t next;
    do {
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

} // namespace

THashArray TMiniHash::GetHashArray(const QString& Value)
{
    THashArray a;
    for (size_t k = 0; k < a.size(); ++k)
        a[k] = uint8_t(kKey[k]);
    // The text is extended by 1 to 8 characters of the key to a multiple of eight.
    const qsizetype n = Value.size();
    const qsizetype padding = 8 - n % 8;
    for (qsizetype p = 0; p < n + padding; ++p) {
        const uint8_t c = p < n ? LowByte(Value[p]) : uint8_t(kKey[p - n]);
        a[size_t(p % 8)] = uint8_t(a[size_t(p % 8)] + c);
    }
    uint8_t s = kStart;
    for (const uint8_t b : a)
        s = uint8_t(s + b);
    for (uint8_t& b : a)
        b = uint8_t(b + s);
    return a;
}

uint64_t TMiniHash::GetHash(const QString& Value)
{
    uint64_t hash = 0;
    for (const uint8_t b : GetHashArray(Value))
        hash = hash << 8 | b;
    return hash;
}

QString TMiniHash::GetHashHex(const QString& Value)
{
    return HashArrayToHex(GetHashArray(Value));
}

QString TMiniHash::HashArrayToHex(const THashArray& Value)
{
    QString hex;
    for (const uint8_t b : Value)
        hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    return hex.toUpper();
}

bool TMiniHash::MayBeExampleCode(const THashArray& Value)
{
    int black = 0;
    for (const uint8_t b : Value)
        black += std::popcount(b);
    return black >= kLeastExampleCells && black <= int(Value.size()) * 8 - kLeastExampleCells;
}

QString TMiniHash::GetExample()
{
    int error = 0;
    QString address = GetHostMac(error);
    if (error != 0)
        address = QStringLiteral("000000000000");
    const QString time = QString::number(uint64_t(NextExampleTime()), 16).toUpper().rightJustified(16, u'0');
    return address + u'|' + time;
}
