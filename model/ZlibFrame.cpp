#include "model/ZlibFrame.h"

#include "model/Errors.h"
#include "model/TextTables.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr int kDamagedRow = 202;
constexpr int kTooLargeRow = 203;
constexpr int kCannotCompressRow = 204;
constexpr int kTooLargeToSaveRow = 208;

[[noreturn]] void Fail(int Row)
{
    throw EFileError(MessageText(Row), Row);
}

// The output grows from a few times the input, doubling, so that small files stay cheap.
qsizetype NextCapacity(qsizetype Current, qsizetype InputSize, qsizetype MaxSize)
{
    const qsizetype wanted = Current == 0 ? std::max<qsizetype>(qsizetype(1) << 16, 4 * InputSize) : 2 * Current;
    return std::min(wanted, MaxSize);
}

} // namespace

QByteArray DeflateZlib(const QByteArray& data, qsizetype maxSize)
{
    if (data.size() > maxSize)
        throw EQuorimaError::FromMessageRow(kTooLargeToSaveRow);
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        Fail(kCannotCompressRow);
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        Fail(kCannotCompressRow);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        Fail(kCannotCompressRow);
    return out;
}

QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize)
{
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        Fail(kTooLargeRow);
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        Fail(kDamagedRow);
    struct Guard { z_stream* z; ~Guard() { inflateEnd(z); } } guard{&z};

    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (out.size() >= maxSize)
            Fail(kTooLargeRow);
        const qsizetype before = out.size();
        out.resize(NextCapacity(before, data.size(), maxSize));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = uInt(out.size() - before);
        result = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(z.avail_out));
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            Fail(kDamagedRow);
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            Fail(kDamagedRow);
    }
    return out; // like the original reader, bytes after the end of the stream are ignored
}
