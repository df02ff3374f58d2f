#include "tools/sample/ScanDistortions.h"

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A white scan 5 % larger than the sheet, with the sheet drawn through Transform about its centre.
QImage OnLargerScan(const QImage& Sheet, const QTransform& Transform)
{
    QImage scan(int(Sheet.width() * 1.05), int(Sheet.height() * 1.05), QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter p(&scan);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(scan.width() / 2.0, scan.height() / 2.0);
    p.setTransform(Transform, true);
    p.drawImage(QPointF(-Sheet.width() / 2.0, -Sheet.height() / 2.0), Sheet);
    return scan;
}

// Every channel of every pixel through Map (channel index 0 red, 1 green, 2 blue; value 0..255).
template <typename F>
QImage MapChannels(const QImage& Sheet, F Map)
{
    QImage mapped = Sheet.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < mapped.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mapped.scanLine(y));
        for (int x = 0; x < mapped.width(); ++x)
            row[x] = qRgb(Map(0, qRed(row[x])), Map(1, qGreen(row[x])), Map(2, qBlue(row[x])));
    }
    return mapped;
}

int Clamped(double Value)
{
    return std::clamp(int(std::lround(Value)), 0, 255);
}

// One pass of a separable blur along the rows (Rows) or the columns of Source.
QImage BlurPass(const QImage& Source, const std::vector<double>& Kernel, bool Rows)
{
    QImage out(Source.size(), QImage::Format_RGB32);
    const int radius = int(Kernel.size() / 2), w = Source.width(), h = Source.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = Rows ? std::clamp(x + k, 0, w - 1) : x, sy = Rows ? y : std::clamp(y + k, 0, h - 1);
                const QRgb p = reinterpret_cast<const QRgb*>(Source.constScanLine(sy))[sx];
                const double weight = Kernel[size_t(k + radius)];
                r += weight * qRed(p);
                g += weight * qGreen(p);
                b += weight * qBlue(p);
            }
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] = qRgb(Clamped(r), Clamped(g), Clamped(b));
        }
    return out;
}

} // namespace

QImage Turned(const QImage& Sheet, int Degrees)
{
    return Sheet.transformed(QTransform().rotate(Degrees));
}

QImage Skewed(const QImage& Sheet, double Degrees)
{
    return OnLargerScan(Sheet, QTransform().rotate(Degrees));
}

QImage Tilted(const QImage& Sheet)
{
    const double w = Sheet.width() / 2.0, h = Sheet.height() / 2.0, narrow = 0.015 * Sheet.width();
    QTransform t;
    QTransform::quadToQuad(QPolygonF({{-w, -h}, {w, -h}, {w, h}, {-w, h}}),
                           QPolygonF({{-w + narrow, -h}, {w - narrow, -h}, {w, h}, {-w, h}}), t);
    return OnLargerScan(Sheet, t);
}

QImage Noisy(const QImage& Sheet, int Amplitude, unsigned Seed)
{
    std::mt19937 random(Seed);
    std::uniform_int_distribution<int> shift(-Amplitude, Amplitude);
    return MapChannels(Sheet, [&](int, int v) { return std::clamp(v + shift(random), 0, 255); });
}

QImage Blurred(const QImage& Sheet, double Sigma)
{
    const int radius = std::max(1, int(std::ceil(3 * Sigma)));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double total = 0;
    for (int k = -radius; k <= radius; ++k)
        total += kernel[size_t(k + radius)] = std::exp(-k * k / (2 * Sigma * Sigma));
    for (double& weight : kernel)
        weight /= total;
    return BlurPass(BlurPass(Sheet.convertToFormat(QImage::Format_RGB32), kernel, true), kernel, false);
}

QImage Darkened(const QImage& Sheet, double Factor)
{
    return MapChannels(Sheet, [&](int, int v) { return Clamped(v * Factor); });
}

QImage WithContrast(const QImage& Sheet, int Paper, int Ink)
{
    return MapChannels(Sheet, [&](int, int v) { return Clamped(Ink + v * (Paper - Ink) / 255.0); });
}

QImage OnTintedPaper(const QImage& Sheet, QColor Paper)
{
    const int tint[3] = {Paper.red(), Paper.green(), Paper.blue()};
    return MapChannels(Sheet, [&](int c, int v) { return Clamped(v * tint[c] / 255.0); });
}
