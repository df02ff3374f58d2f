// The corner-mark finder on a 300-dpi A4 scan, beside decoding that scan's JPEG alone.

#include "reading/CornerMarkFinder.h"
#include "support/MarkedSheet.h"

#include <QBuffer>
#include <QImageReader>
#include <benchmark/benchmark.h>

namespace {

const TMarkedSheet& Sheet()
{
    // Drawn once, on first use, and shared by both benchmarks, so drawing stays out of the timed
    // loops.
    static const TMarkedSheet sheet = DrawMarkedSheet(300);
    return sheet;
}

const QByteArray& Jpeg()
{
    // Encoded once at quality 75, so every timed decode reads the same bytes and pays no encoding
    // cost.
    static const QByteArray bytes = [] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Sheet().Image.save(&buffer, "JPEG", 75);
        return out;
    }();
    return bytes;
}

QImage Decode()
{
    // A fresh read-only buffer each call makes every decode start from the first byte.
    QBuffer buffer;
    buffer.setData(Jpeg());
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "JPEG").read();
}

void DecodeJpeg(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode());
}
BENCHMARK(DecodeJpeg)->Unit(benchmark::kMillisecond);

void FindEyesOnTheDecodedScan(benchmark::State& state)
{
    // Decoded outside the loop, so only the mark search is timed.
    QImage scan = Decode();
    TQuickPixel q(scan);
    for (auto _ : state) {
        const TEyeSearch search = FindEyes(q, {.RingRatio = kA4RingRatio, .GapRatio = kA4GapRatio});
        // A failed search is reported as an error instead of a time.
        if (!search.AllFound())
            state.SkipWithError("marks not found");
        benchmark::DoNotOptimize(search);
    }
}
BENCHMARK(FindEyesOnTheDecodedScan)->Unit(benchmark::kMillisecond);

} // namespace
