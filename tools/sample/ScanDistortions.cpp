#include "tools/sample/ScanDistortions.h"

#include <QPainter>
#include <QTransform>
#include <random>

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
    QImage noisy = Sheet.convertToFormat(QImage::Format_RGB32);
    std::mt19937 random(Seed);
    std::uniform_int_distribution<int> shift(-Amplitude, Amplitude);
    for (int y = 0; y < noisy.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            const auto channel = [&](int v) { return std::clamp(v + shift(random), 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    return noisy;
}
