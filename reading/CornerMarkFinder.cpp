#include "reading/CornerMarkFinder.h"

#include "reading/ThreadLease.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr double kTwoSqrt2 = 2.8284271247461903;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTwoPi = 6.283185307179586;

// Rounded half to even, as std::nearbyint rounds by default, without a call into the library:
// adding and taking away 1.5 x 2^52 leaves the nearest integer of any value below 2^51.
int Nearest(double Value)
{
    constexpr double kShift = 6755399441055744.0;
    if (!(std::fabs(Value) < 0x1p51))
        return int(std::nearbyint(Value));
    return int((Value + kShift) - kShift);
}

// A straight walk over the map with a fixed step, measuring runs of one class.
class TWalk {
public:
    TWalk(TNV_BitMap& Map, int X, int Y, int dx, int dy) : fMap(Map), fX(X), fY(Y), fdx(dx), fdy(dy) {}

    int X() const { return fX; }
    int Y() const { return fY; }

    // Counts the pixels up to the next pixel of class Stop (the start pixel counts as one). Fails
    // beyond Max pixels, at the edge of the map or on an unclassified pixel.
    std::optional<int> Run(TNV_PixelType Stop, int Max)
    {
        int count = 0;
        for (;;) {
            const TNV_PixelType p = fMap.GetPixelT(fX, fY);
            if (p == ptNone)
                return std::nullopt;
            if (p == Stop)
                return count;
            if (++count > Max || !Step())
                return std::nullopt;
        }
    }

private:
    bool Step()
    {
        fX += fdx;
        fY += fdy;
        return !(fdx < 0 && fX <= 0) && !(fdx > 0 && fX >= fMap.Width() - 1)
            && !(fdy < 0 && fY <= 0) && !(fdy > 0 && fY >= fMap.Height() - 1);
    }

    TNV_BitMap& fMap;
    int fX;
    int fY;
    int fdx;
    int fdy;
};

// The points of an ellipse of semi-axes rx and ry around the origin, N + 1 of them for N = 6 times
// the larger axis (the last repeats the first). Computed once for the many centres a search
// tries with the same ellipse: the sines and cosines were most of the time a scan took to find
// its marks. Around a centre of whole pixels a point falls on its own pixel moved by the centre,
// unless it lies so near half a pixel that the sum's rounding could tip it (as the points at 30
// and 60 degrees do): such a point is rounded afresh around every centre.
class TEllipse {
public:
    TEllipse(int rx, int ry) : fN(6 * std::max(rx, ry))
    {
        if (fN <= 0)
            return;
        const double step = kTwoPi / fN;
        double angle = 0;
        for (int i = 0; i <= fN; ++i, angle += step) {
            const TNV_FloatPoint2D p{std::cos(angle) * rx, std::sin(angle) * ry};
            fPoints.push_back({p, {Nearest(p.X), Nearest(p.Y)}, !NearHalf(p.X) && !NearHalf(p.Y)});
        }
    }

    // The fraction of the points around (cx, cy) whose class is Class. Points beyond the edge of
    // the map carry no ink either way: the fraction is taken over the points inside, scaled so
    // that a ring wholly inside gives the usual count / N. (Counting outside points against the
    // ring failed the quiet zone of the default corner marks at 150 dpi, whose outer rings come
    // within 1.5 mm of the sheet's edge.) No points (both axes 0) give 0.
    double Fraction(TNV_BitMap& Map, int cx, int cy, TNV_PixelType Class) const
    {
        int count = 0;
        int inside = 0;
        for (const TPoint& point : fPoints) {
            const int px = point.MovesWhole ? point.Pixel.x() + cx : Nearest(point.At.X + cx);
            const int py = point.MovesWhole ? point.Pixel.y() + cy : Nearest(point.At.Y + cy);
            if (px >= 0 && px < Map.Width() && py >= 0 && py < Map.Height()) {
                ++inside;
                if (Map.GetPixelT(px, py) == Class)
                    ++count;
            }
        }
        return inside > 0 ? double(count) * (fN + 1) / (double(inside) * fN) : 0.0;
    }

private:
    struct TPoint {
        TNV_FloatPoint2D At;
        QPoint Pixel;    // the pixel At rounds to
        bool MovesWhole; // whether At + (cx, cy) rounds to Pixel + (cx, cy)
    };

    // Whether a coordinate lies within what adding a centre's whole pixels could move it of half
    // a pixel.
    static bool NearHalf(double Value)
    {
        const double fraction = Value - std::floor(Value);
        return std::fabs(fraction - 0.5) < 1e-6;
    }

    int fN;
    std::vector<TPoint> fPoints;
};

// The ellipse of semi-axes rx and ry, made once on each thread: every candidate mark asks for six,
// of the few sizes the marks of a resolution have. (Kept to a few hundred, for scans of many
// resolutions.)
const TEllipse& EllipseOf(int rx, int ry)
{
    constexpr size_t kMostKept = 256;
    thread_local std::map<std::pair<int, int>, TEllipse> ellipses;
    if (ellipses.size() >= kMostKept)
        ellipses.clear();
    return ellipses.try_emplace({rx, ry}, rx, ry).first->second;
}

// Five runs from the centre outwards: disc half, gap, inner ring, gap, outer ring.
using THalfLine = std::array<int, 5>;

int Sum(const THalfLine& Runs)
{
    return Runs[0] + Runs[1] + Runs[2] + Runs[3] + Runs[4];
}

// The runs of one half-line, each bounded (black runs by MaxBlack, white by MaxWhite) and, when
// Mirror is given, within the tolerance of its mirrored run.
std::optional<THalfLine> MeasureHalfLine(TNV_BitMap& Map, int X, int Y, int dx, int dy, const TEyeRunLimits& L,
                                         const THalfLine* Mirror)
{
    TWalk walk(Map, X, Y, dx, dy);
    THalfLine runs{};
    for (int i = 0; i < 5; ++i) {
        const bool black = i % 2 == 0;
        const std::optional<int> run = walk.Run(black ? ptWhite : ptBlack, black ? L.MaxBlack : L.MaxWhite);
        if (!run || (Mirror && std::abs(*run - (*Mirror)[i]) > (black ? L.TolBlack : L.TolWhite)))
            return std::nullopt;
        runs[i] = *run;
    }
    return runs;
}

struct TCandidate {
    int Xc;
    int Yc;
    int RadiusX;
    int RadiusY;
    int QuietRadius;
};

// The vertical walk through the whole mark from its outer ring (a1 to a9), then the three
// crossings through the centre; nothing when any run is out of bounds or out of symmetry.
std::optional<TCandidate> VerifyCandidate(TNV_BitMap& Map, int Xc, int Yw, int sy, const TEyeRunLimits& L)
{
    TWalk vertical(Map, Xc, Yw, 0, sy);
    std::array<int, 9> a{};
    const int limits[5] = {L.MaxBlack, L.MaxWhite, L.MaxBlack, L.MaxWhite, 2 * L.MaxBlack};
    for (int i = 0; i < 5; ++i) {
        const std::optional<int> run = vertical.Run(i % 2 == 0 ? ptWhite : ptBlack, limits[i]);
        if (!run)
            return std::nullopt;
        a[size_t(i)] = *run;
    }
    const int Yc = vertical.Y() - sy * (a[4] / 2);
    for (int i = 5; i < 9; ++i) {
        const bool black = i % 2 == 0;
        const std::optional<int> run = vertical.Run(black ? ptWhite : ptBlack, black ? L.MaxBlack : L.MaxWhite);
        if (!run || std::abs(*run - a[size_t(8 - i)]) > (black ? L.TolBlack : L.TolWhite))
            return std::nullopt;
        a[size_t(i)] = *run;
    }

    int quiet = std::max(a[0] + a[1] + a[2] + a[3] + a[4] / 2, a[4] / 2 + a[5] + a[6] + a[7] + a[8]);
    THalfLine d{};
    THalfLine f{};
    const int crossings[3][2] = {{-1, 0}, {-1, -1}, {-1, 1}};
    for (const auto& c : crossings) {
        const std::optional<THalfLine> out = MeasureHalfLine(Map, Xc, Yc, c[0], c[1], L, nullptr);
        if (!out)
            return std::nullopt;
        const std::optional<THalfLine> back = MeasureHalfLine(Map, Xc, Yc, -c[0], -c[1], L, &*out);
        if (!back)
            return std::nullopt;
        quiet = std::max({quiet, Sum(*out), Sum(*back)});
        if (c[1] == -1)
            d = *out;
        else if (c[1] == 1)
            f = *out;
    }
    return TCandidate{Xc, Yc, (d[0] + f[0]) / 2, a[4] / 2, quiet};
}

// Moves the centre to the offset within 5 pixels where the ellipse of the disc's radii is
// blackest. Where several offsets share the best fraction the centre goes to the middle of them:
// taking the first in scan order would pull every centre towards the left and the top, by more
// than a pixel at 150 dpi. When no offset sees black the centre stays.
void RefineCentre(TNV_BitMap& Map, TCandidate& C)
{
    const TEllipse& disc = EllipseOf(C.RadiusX, C.RadiusY);
    double best = 0.0;
    int sumDx = 0, sumDy = 0, ties = 0;
    for (int dx = -5; dx <= 5; ++dx)
        for (int dy = -5; dy <= 5; ++dy) {
            const double fraction = disc.Fraction(Map, C.Xc + dx, C.Yc + dy, ptBlack);
            if (fraction > best) {
                best = fraction;
                sumDx = sumDy = ties = 0;
            }
            if (fraction == best && best > 0) {
                sumDx += dx;
                sumDy += dy;
                ++ties;
            }
        }
    if (ties == 0)
        return;
    C.Xc += Nearest(double(sumDx) / ties);
    C.Yc += Nearest(double(sumDy) / ties);
}

// Rings just outside the mark must be almost all white.
bool HasQuietZone(TNV_BitMap& Map, const TCandidate& C)
{
    for (int k = 5; k <= 9; ++k)
        if (EllipseOf(C.QuietRadius + k, C.QuietRadius + k).Fraction(Map, C.Xc, C.Yc, ptWhite) <= 0.9)
            return false;
    return true;
}

// The row-by-row scan from the outer corner of a map inwards.
class TScan {
public:
    TScan(TNV_BitMap& Map, TNV_LocationPointOrientation Corner)
        : fMap(Map),
          fsx(Corner == lpo_LEFT_TOP || Corner == lpo_LEFT_BOTTOM ? 1 : -1),
          fsy(Corner == lpo_LEFT_TOP || Corner == lpo_RIGHT_TOP ? 1 : -1),
          fOuterX(fsx > 0 ? 0 : Map.Width() - 1),
          X(fOuterX),
          Y(fsy > 0 ? 0 : Map.Height() - 1)
    {
    }

    enum TAdvance { aSameRow, aNextRow, aEnd };

    TAdvance Advance()
    {
        X += fsx;
        if (fsx > 0 ? X < fMap.Width() - 1 : X > 0)
            return aSameRow;
        X = fOuterX;
        Y += fsy;
        return (fsy > 0 ? Y >= fMap.Height() - 1 : Y <= 0) ? aEnd : aNextRow;
    }

    // Moves on along the row (whose classes Row holds) to its next pixel of class Class, or to the
    // last pixel of the row the scan visits: a scan waiting for that class passes the others by.
    void SkipTo(const TNV_PixelType* Row, TNV_PixelType Class)
    {
        if (fsx > 0) {
            const int last = fMap.Width() - 2;
            if (X >= last)
                return;
            const void* found = std::memchr(Row + X, Class, size_t(last - X));
            X = found ? int(static_cast<const TNV_PixelType*>(found) - Row) : last;
        } else {
            const void* found = X > 1 ? memrchr(Row + 1, Class, size_t(X)) : nullptr;
            X = found ? int(static_cast<const TNV_PixelType*>(found) - Row) : std::min(X, 1);
        }
    }

    int sx() const { return fsx; }
    int sy() const { return fsy; }

private:
    TNV_BitMap& fMap;
    int fsx;
    int fsy;
    int fOuterX;

public:
    int X;
    int Y;
};

// The luma below which a share of the histogram's pixels lie.
int Percentile(const std::array<int64_t, 256>& Histogram, int64_t Total, double Share)
{
    int64_t count = 0;
    for (int v = 0; v < 256; ++v)
        if ((count += Histogram[size_t(v)]) > int64_t(double(Total) * Share))
            return v;
    return 255;
}

// The split of a histogram that maximises the variance between its two classes (Otsu's).
int OtsuSplit(const std::array<int64_t, 256>& Histogram, int64_t Total)
{
    double sumAll = 0;
    for (size_t v = 0; v < 256; ++v)
        sumAll += double(v) * double(Histogram[v]);
    double best = -1, sumBelow = 0;
    int64_t below = 0;
    int split = 0;
    for (int v = 0; v < 256; ++v) {
        below += Histogram[size_t(v)];
        sumBelow += double(v) * double(Histogram[size_t(v)]);
        const int64_t above = Total - below;
        if (below == 0 || above == 0)
            continue;
        const double difference = (sumAll - sumBelow) / double(above) - sumBelow / double(below);
        const double between = double(below) * double(above) * difference * difference;
        if (between > best) {
            best = between;
            split = v;
        }
    }
    return split;
}

// The luma threshold (in thousandths) that tells the marks' ink from the paper. The standard one,
// 107.5, whenever it lies well between the ink and the paper that the image's corners show (the
// darkest hundredth of their pixels, which the marks' discs and rings give, and the median);
// otherwise (a dark scan whose paper is no lighter than that, a pale one whose ink is hardly
// darker) the split that parts the corners' pixels best, so that the marks of such scans are
// found as well. The corners are where the marks lie: a fifth of the width and a seventh of the
// height from each, every third pixel of every third row.
int MarkThreshold(const TQuickPixel& Picture)
{
    constexpr int kStep = 3;
    // Counted into four histograms in turn and added up: paper is mostly one grey, and counting
    // it into one bin made every count wait for the one before.
    constexpr size_t kWays = 4;
    std::array<std::array<int64_t, 256>, kWays> ways{};
    int64_t total = 0;
    const int w = Picture.Width(), h = Picture.Height(), cw = w / 5, ch = h / 7;
    for (const QRect corner : {QRect(0, 0, cw, ch), QRect(w - cw, 0, cw, ch), QRect(w - cw, h - ch, cw, ch), QRect(0, h - ch, cw, ch)})
        for (int y = corner.top(); y <= corner.bottom(); y += kStep) {
            const uchar* pixel = Picture.Address(corner.left(), y);
            const std::ptrdiff_t step = kStep * Picture.StepX();
            const int count = (corner.width() + kStep - 1) / kStep;
            total += count;
            // The luma of grey g is g itself.
            if (Picture.IsGrey())
                for (int i = 0; i < count; ++i, pixel += step)
                    ++ways[size_t(i) % kWays][*pixel];
            else
                for (int i = 0; i < count; ++i, pixel += step)
                    ++ways[size_t(i) % kWays][size_t(TNV_BitMap::Luma1000(Picture.Word(pixel)) / 1000)];
        }
    std::array<int64_t, 256> histogram{};
    for (const std::array<int64_t, 256>& way : ways)
        for (size_t v = 0; v < 256; ++v)
            histogram[v] += way[v];
    if (total == 0)
        return TNV_BitMap::kStandardThreshold;
    const double ink = Percentile(histogram, total, 0.01), paper = Percentile(histogram, total, 0.5);
    const double margin = (paper - ink) / 6, standard = TNV_BitMap::kStandardThreshold / 1000.0;
    if (ink + margin <= standard && standard <= paper - margin)
        return TNV_BitMap::kStandardThreshold;
    return OtsuSplit(histogram, total) * 1000 + 500;
}

// The classes of an image's four quadrant maps, kept per thread from one scan to the next: a new
// block for every scan would be memory the system must map in afresh.
class TMarkMapStore {
public:
    TNV_PixelType* Reserve(size_t Count)
    {
        if (Count > fCapacity) {
            fData.reset();
            fData.reset(new TNV_PixelType[Count]);
            fCapacity = Count;
        }
        return fData.get();
    }
    int64_t Bytes() const { return int64_t(fCapacity); }

private:
    std::unique_ptr<TNV_PixelType[]> fData;
    size_t fCapacity = 0;
};

} // namespace

TEyeRunLimits EyeRunLimits(int D, double RingRatio, double GapRatio)
{
    return {Nearest(kTwoSqrt2 * RingRatio * D), Nearest(kTwoSqrt2 * GapRatio * D), Nearest(kSqrt2 * RingRatio * D),
            Nearest(kSqrt2 * GapRatio * D)};
}

std::optional<TNV_FloatPoint2D> FindEye(TNV_BitMap& Map, TNV_LocationPointOrientation Corner, const TEyeOptions& Options)
{
    if (Map.Width() < 3 || Map.Height() < 3)
        return std::nullopt;
    const TEyeRunLimits limits = EyeRunLimits(Options.Portrait ? Map.Height() : Map.Width(), Options.RingRatio, Options.GapRatio);
    TScan scan(Map, Corner);
    Map.SetDebug(false);
    enum { sWaitWhite, sWaitBlack, sMeasure } state = sWaitWhite;
    int n = 0;
    for (;;) {
        if (state != sMeasure)
            scan.SkipTo(Map.Row(scan.Y), state == sWaitWhite ? ptWhite : ptBlack);
        const TNV_PixelType p = Map.GetPixelT(scan.X, scan.Y);
        if (p == ptNone)
            state = sWaitWhite;
        else if (state == sWaitWhite && p == ptWhite)
            state = sWaitBlack;
        else if (state == sWaitBlack && p == ptBlack) {
            state = sMeasure;
            n = 0;
        }
        if (state == sMeasure && p == ptWhite) {
            const int Xw = scan.X;
            const int Yw = scan.Y;
            Map.SetDebug(Options.Trace);
            std::optional<TCandidate> candidate = VerifyCandidate(Map, Xw - scan.sx() * (n / 2), Yw, scan.sy(), limits);
            if (candidate) {
                RefineCentre(Map, *candidate);
                if (HasQuietZone(Map, *candidate)) {
                    Map.SetDebug(false);
                    return FloatPoint2D(Map.Offset().x() + candidate->Xc, Map.Offset().y() + candidate->Yc);
                }
            }
            // Abandoned: go on from the white pixel after the run, which waits for the next black run.
            Map.SetDebug(false);
            scan.X = Xw;
            scan.Y = Yw;
            state = sWaitBlack;
        }
        if (state == sMeasure)
            ++n;
        const TScan::TAdvance advance = scan.Advance();
        if (advance == TScan::aEnd)
            return std::nullopt;
        if (advance != TScan::aNextRow)
            continue;
        if (Options.Cancel && Options.Cancel->Cancelled())
            return std::nullopt;
        if (state == sMeasure)
            state = sWaitWhite; // a run cut by the row end is no candidate
    }
}

void DrawEyeMark(QImage& Bitmap, const TNV_FloatPoint2D& Point)
{
    QPainter painter(&Bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(0xFFFF0000u), 3.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(Point.X - 3, Point.Y - 3, 6, 6));
}

TEyeSearch FindEyes(TQuickPixel& Picture, const TEyeOptions& Options)
{
    const int w = Picture.Width();
    const int h = Picture.Height();
    // The searches read only the rows near the corners, so the maps classify rows as they are
    // first read.
    const QRect quadrants[4] = {QRect(QPoint(0, 0), QPoint(w / 2 - 1, h / 2 - 1)), QRect(QPoint(w / 2, 0), QPoint(w - 1, h / 2 - 1)),
                                QRect(QPoint(w / 2, h / 2), QPoint(w - 1, h - 1)), QRect(QPoint(0, h / 2), QPoint(w / 2 - 1, h - 1))};
    TEyeSearch search;
    search.Threshold = MarkThreshold(Picture);
    TThreadLease<TMarkMapStore> store;
    TNV_PixelType* storage = store->Reserve(size_t(w) * size_t(h));
    for (size_t i = 0; i < 4; ++i) {
        TNV_BitMap map(Picture, quadrants[i], {false, storage, search.Threshold});
        storage += size_t(quadrants[i].width()) * size_t(quadrants[i].height());
        search.Centres[i] = FindEye(map, TNV_LocationPointOrientation(i), Options);
    }
    return search;
}
