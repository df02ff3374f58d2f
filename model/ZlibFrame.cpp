#include "model/ZlibFrame.h"

#include "model/Errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw EFileError(QStringLiteral("Compressed data is damaged (%1)").arg(QString::fromLatin1(what)));
}

// The output grows from a few times the input, doubling, so that small files stay cheap.
qsizetype NextCapacity(qsizetype Current, qsizetype InputSize, qsizetype MaxSize)
{
    const qsizetype first = std::max<qsizetype>(qsizetype(1) << 16, 4 * InputSize);
    return std::min(Current < first ? first : 2 * Current, MaxSize);
}

} // namespace

QByteArray DeflateZlib(const QByteArray& data)
{
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        throw EFileError(QStringLiteral("The content is too large to compress"));
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EFileError(QStringLiteral("Compression could not start"));
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw EFileError(QStringLiteral("Compression failed"));
    return out;
}

qsizetype InflateLimit(qsizetype ZippedSize)
{
    return std::min(kMaxInflatedSize, std::max(kMaxInflateRatio * ZippedSize, kMaxZwfInflatedSize));
}

QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize, const TInflateStartCheck& CheckStart)
{
    if (quint64(data.size()) > std::numeric_limits<uInt>::max())
        Fail("the file is too large");
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        throw EFileError(QStringLiteral("Decompression could not start"));
    struct Guard { z_stream* z; ~Guard() { inflateEnd(z); } } guard{&z};

    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    int result = Z_OK;
    bool checked = !CheckStart;
    while (result != Z_STREAM_END) {
        if (out.size() >= maxSize)
            Fail("the content is too large");
        const qsizetype before = out.size();
        // Content still to be checked is inflated no further than its start.
        out.resize(checked ? NextCapacity(before, data.size(), maxSize) : std::min(kCheckedStartSize, maxSize));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = uInt(out.size() - before);
        result = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(z.avail_out));
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            Fail(z.msg ? z.msg : "invalid data");
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            Fail("the stream ends early");
        if (!checked && (out.size() >= kCheckedStartSize || result == Z_STREAM_END)) {
            CheckStart(out);
            checked = true;
        }
    }
    return out; // like the original reader, bytes after the end of the stream are ignored
}
