#include "model/ZlibFrame.h"

#include "model/BackgroundExecutor.h"
#include "model/Errors.h"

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
    throw RowError<EFileError>(Row);
}

// The output grows from a few times the input, doubling, so that small files stay cheap.
qsizetype NextCapacity(qsizetype Current, qsizetype InputSize, qsizetype MaxSize)
{
    const qsizetype wanted = Current == 0 ? std::max<qsizetype>(qsizetype(1) << 16, 4 * InputSize) : 2 * Current;
    return std::min(wanted, MaxSize);
}

} // namespace

// One zlib stream being inflated, step by step.
class TInflateStream {
public:
    explicit TInflateStream(const QByteArray& Zipped)
    {
        if (quint64(Zipped.size()) > std::numeric_limits<uInt>::max())
            Fail(kTooLargeRow);
        if (inflateInit2(&fZ, 15) != Z_OK)
            Fail(kDamagedRow);
        fZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Zipped.constData()));
        fZ.avail_in = uInt(Zipped.size());
    }
    ~TInflateStream() { inflateEnd(&fZ); }
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    // Inflates into Room bytes at Out; the number of bytes written. Damaged data and a stream
    // without its end raise EFileError.
    qsizetype Step(char* Out, qsizetype Room)
    {
        fZ.next_out = reinterpret_cast<Bytef*>(Out);
        fZ.avail_out = uInt(Room);
        const int result = inflate(&fZ, Z_NO_FLUSH);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            Fail(kDamagedRow);
        if (result == Z_BUF_ERROR && fZ.avail_in == 0)
            Fail(kDamagedRow);
        fEnded = result == Z_STREAM_END;
        return Room - qsizetype(fZ.avail_out);
    }
    // Like the original reader, bytes after the end of the stream are ignored.
    bool Ended() const { return fEnded; }

private:
    z_stream fZ{};
    bool fEnded = false;
};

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
    if (data.size() > InflateLimit(out.size()))
        throw EQuorimaError::FromMessageRow(kTooLargeToSaveRow);
    return out;
}

qsizetype InflateLimit(qsizetype ZippedSize)
{
    return std::min(kMaxInflatedSize, std::max(kMaxInflateRatio * ZippedSize, kMaxZwfInflatedSize));
}

QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize)
{
    TInflateStream stream(data);
    QByteArray out;
    while (!stream.Ended()) {
        if (out.size() >= maxSize)
            Fail(kTooLargeRow);
        const qsizetype before = out.size();
        out.resize(NextCapacity(before, data.size(), maxSize));
        out.resize(before + stream.Step(out.data() + before, out.size() - before));
    }
    return out;
}

// ---- inflating beside the reading ---------------------------------------------------------

TBackgroundInflate::TBackgroundInflate(const QByteArray& Zipped, qsizetype MaxSize)
    : fStream(std::make_unique<TInflateStream>(Zipped))
{
    // Room for the most the content may hold; only what is written takes memory.
    fContent.resize(MaxSize);
    BackgroundExecutor().Start([this] {
        Run();
        const std::lock_guard lock(fMutex);
        fFinished = true;
        fChanged.notify_all();
    });
}

TBackgroundInflate::~TBackgroundInflate()
{
    {
        const std::lock_guard lock(fMutex);
        fStop = true;
    }
    fChanged.notify_all();
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [this] { return fFinished; });
}

bool TBackgroundInflate::WaitForRoom(qsizetype Done)
{
    std::unique_lock lock(fMutex);
    fChanged.wait(lock, [&] { return fStop || Done - fWanted < kLead; });
    return !fStop;
}

void TBackgroundInflate::Run()
{
    qsizetype done = 0;
    // Small steps first, so that the reading starts soon; larger ones once it is under way.
    qsizetype step = kFirstStep;
    try {
        while (!fStream->Ended() && WaitForRoom(done)) {
            if (done >= fContent.size())
                Fail(kTooLargeRow);
            done += fStream->Step(fContent.data() + done, std::min(step, fContent.size() - done));
            Publish(done, fStream->Ended(), nullptr);
            step = std::min(2 * step, kLastStep);
        }
    } catch (...) {
        Publish(done, true, std::current_exception());
    }
}

void TBackgroundInflate::Publish(qsizetype Available, bool Ended, std::exception_ptr Error)
{
    {
        const std::lock_guard lock(fMutex);
        fAvailable = Available;
        fEnded = Ended;
        fError = Error;
    }
    fChanged.notify_all();
}

qsizetype TBackgroundInflate::WaitFor(qsizetype Size)
{
    std::unique_lock lock(fMutex);
    if (Size > fWanted) {
        fWanted = Size;
        fChanged.notify_all();
    }
    fChanged.wait(lock, [&] { return fAvailable >= Size || fEnded; });
    if (fAvailable < Size && fError)
        std::rethrow_exception(fError);
    return fAvailable;
}

void TBackgroundInflate::Finish()
{
    WaitFor(std::numeric_limits<qsizetype>::max());
}

void TBackgroundInflate::RaiseFailure()
{
    const std::lock_guard lock(fMutex);
    if (fError)
        std::rethrow_exception(fError);
}
