#include "model/EncodedBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The room grows by half of what it has, and by a megabyte at least: few moves of the bytes, and
// little memory taken that the encoder never fills.
constexpr qint64 kLeastGrowth = qint64(1) << 20;

} // namespace

TEncodedBytes::TEncodedBytes(size_t Budget, const std::atomic<bool>& Abandon)
    : fBudget(qint64(std::min<size_t>(Budget, size_t(std::numeric_limits<qint64>::max())))), fAbandon(Abandon)
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

qint64 TEncodedBytes::readData(char* Data, qint64 MaxSize)
{
    const qint64 count = std::clamp<qint64>(fBytes.size() - pos(), 0, MaxSize);
    if (count > 0)
        std::memcpy(Data, fBytes.constData() + pos(), size_t(count));
    return count;
}

qint64 TEncodedBytes::writeData(const char* Data, qint64 Size)
{
    fFailed = fFailed || fAbandon.load(std::memory_order_relaxed);
    if (fFailed)
        return -1;
    if (Size <= 0)
        return 0;
    const qint64 at = pos();
    if (at + Size > fBytes.size()) {
        fFailed = !Reserve(at + Size);
        if (!fFailed) {
            const qint64 end = fBytes.size();
            fBytes.resize(at + Size);
            // A seek beyond the end leaves zeros between, as a file has them.
            if (at > end)
                std::memset(fBytes.data() + end, 0, size_t(at - end));
        }
    }
    if (fFailed)
        return -1;
    std::memcpy(fBytes.data() + at, Data, size_t(Size));
    return Size;
}

bool TEncodedBytes::Reserve(qint64 Size)
{
    const qint64 capacity = fBytes.capacity();
    if (Size <= capacity)
        return true;
    if (Size > fBudget) {
        fWanted = size_t(Size);
        return false;
    }
    // No exception may cross the encoder: memory the system refuses fails the write.
    try {
        fBytes.reserve(std::min(fBudget, std::max({Size, capacity + capacity / 2, capacity + kLeastGrowth})));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
