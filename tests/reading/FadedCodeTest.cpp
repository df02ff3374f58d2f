// A worn drum prints a band of the page, along the paper's way or across it, with too little
// toner. Over the sheet code such a band fades whole columns (or rows) of it: read as plain cells,
// the sheet would be filed under a key never printed. Sheets drawn by the program, faded at every
// place and width over the code, scanned at several resolutions in grey and in colour.

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Visual2DCODE.h"
#include "reading/ScanningDriver.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "support/Sanitizers.h"
#include "tools/sample/ScanDistortions.h"
#include "tools/sample/SheetBuilding.h"

#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTenthsStep = UnderSanitizer ? 5 : 1;

// A band over the page, from From to To millimetres across (X for a band along the paper's way,
// Vertical, else Y), where the print keeps Keep of its darkness.
struct TFadedBand {
    bool Vertical = true;
    double From = 0;
    double To = 0;
    double Keep = 0;
};

// The picture with the band faded into it: each pixel's darkness (255 less each channel) kept in
// full outside the band, Keep of it inside, and in proportion where the band's edge crosses it.
QImage WithFadedBand(const QImage& Picture, const TPage& Page, const TFadedBand& Band)
{
    QImage faded = Picture.convertToFormat(QImage::Format_RGB32);
    const QTransform toPicture = PageToPicture(Page);
    const auto across = [&](double Mm) {
        return Band.Vertical ? toPicture.map(QPointF(Mm, 0)).x() : toPicture.map(QPointF(0, Mm)).y();
    };
    const int size = Band.Vertical ? faded.width() : faded.height();
    const double from = std::clamp(across(Band.From), 0.0, double(size)), to = std::clamp(across(Band.To), 0.0, double(size));
    // The lines of pixels the band reaches, with the share of their darkness each keeps.
    const int first = int(std::floor(from)), last = int(std::ceil(to));
    std::vector<double> kept;
    for (int i = first; i < last; ++i)
        kept.push_back(1 - (std::min(to, i + 1.0) - std::max(from, double(i))) * (1 - Band.Keep));
    const auto fade = [](QRgb& Pixel, double Kept) {
        const auto channel = [Kept](int Value) { return int(std::nearbyint(255 - (255 - Value) * Kept)); };
        Pixel = qRgb(channel(qRed(Pixel)), channel(qGreen(Pixel)), channel(qBlue(Pixel)));
    };
    for (int y = Band.Vertical ? 0 : first; y < (Band.Vertical ? faded.height() : last); ++y) {
        auto* row = reinterpret_cast<QRgb*>(faded.scanLine(y));
        if (Band.Vertical)
            for (int x = first; x < last; ++x)
                fade(row[x], kept[size_t(x - first)]);
        else
            for (int x = 0; x < faded.width(); ++x)
                fade(row[x], kept[size_t(y - first)]);
    }
    return faded;
}

// Whether the band leaves on the code a trace that tells it from print: some of the faded ink
// (a tenth of its darkness or more), or an edge that crosses printed cells a tenth of a cell or
// more inside them. A band that keeps nothing and whose edges meet the cells' edges, or cross only
// white ones, takes cells away as cleanly as if they had never been printed.
bool LeavesATrace(const TVisual2DCODE& Code, const TFadedBand& Band)
{
    if (Band.Keep >= 0.1)
        return true;
    const TRectF r = Code.Rect()->RectF();
    const double origin = Band.Vertical ? r.X : r.Y, cell = (Band.Vertical ? r.Width : r.Height) / 8;
    for (const double edge : {Band.From, Band.To}) {
        const double at = (edge - origin) / cell;
        const int line = int(std::floor(at));
        const double inside = at - line;
        if (line < 0 || line > 7 || inside < 0.1 || inside > 0.9)
            continue;
        for (int other = 0; other < 8; ++other) {
            const int row = Band.Vertical ? other : line, column = Band.Vertical ? line : other;
            if (Code.IdValue()[size_t(row)] & (1u << column))
                return true;
        }
    }
    return false;
}

// What a scanner does at Dpi: optics that blur over a pixel or 0.04 mm, whichever is more, and
// grain; the picture saved in grey or in colour, as a BMP or a JPEG file.
struct TScanner {
    double Dpi = 300;
    bool Grey = false;
    const char* Format = "bmp";
};

struct TTally {
    int Sheets = 0;
    int Right = 0;
    int Inapt = 0;
    int Unread = 0;
    int WrongKeys = 0;
    // Of bands that leave no trace.
    int Traceless = 0;
    int TracelessWrongKeys = 0;

    void Print(const char* Case) const
    {
        std::printf("[faded] %-34s sheets %3d  right %3d  inapt %3d  unread %d  wrong keys %d  "
                    "(traceless bands %d, their wrong keys %d)\n",
                    Case, Sheets, Right, Inapt, Unread, WrongKeys, Traceless, TracelessWrongKeys);
    }
};

class FadedCode : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Project->AssignName("Exam");
        // A small input page: the marks and the two codes, which are all a sheet's key needs.
        Page = NewPage(*Project, ptA4);
        Page->Size()->SetSizeValue(0, 60);
        Page->Size()->SetSizeValue(1, 80);
    }

    // Prints a sheet of a new code (from Seed), fades Band into it, scans it and adds the outcome.
    void Scan(TTally& Tally, const TScanner& Scanner, unsigned Seed, const std::optional<TFadedBand>& Band)
    {
        Page->ExampleIdentifier()->Setidentifier(QStringLiteral("A1B2C3D4E5F6|%1").arg(Seed * 2654435761u, 16, 16));
        QImage picture = RenderSheet(*Page, Scanner.Dpi);
        if (Band)
            picture = WithFadedBand(picture, *Page, *Band);
        picture = Scanned(picture, Scanner, Seed);
        const QString file = Dir.filePath(QStringLiteral("sheet.%1").arg(Scanner.Format));
        SaveImage(picture, file, 85);
        Project->ScanDataTables()->Clear();
        const TDocumentNodeBridge bridge = ScanFile(Quorima, file);
        const bool trace = !Band || LeavesATrace(*Page->ExampleIdentifier(), *Band);
        ++Tally.Sheets;
        Tally.Traceless += !trace;
        if (bridge.state == dsUnSuccess)
            ++Tally.Unread;
        else if (bridge.state == dsInapt)
            ++Tally.Inapt;
        else if (bridge.identifier == "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue()))
            ++Tally.Right;
        else {
            ++(trace ? Tally.WrongKeys : Tally.TracelessWrongKeys);
            if (trace)
                std::printf("[faded] wrong key: seed %u, band %s from %.2f to %.2f mm keeping %.2f\n", Seed,
                            Band->Vertical ? "down" : "across", Band->From, Band->To, Band->Keep);
        }
    }

    // The scanner's blur and grain, over the codes and the paper around them.
    QImage Scanned(QImage Picture, const TScanner& Scanner, unsigned Seed) const
    {
        const TRectF codes = Page->ProjectPageIdentifier()->Rect()->RectF();
        const QRect area = PageToPicture(*Page).mapRect(QRectF(codes.X - 3, codes.Y - 3, 30, 14)).toAlignedRect();
        const double blur = std::max(0.6, 0.04 * Scanner.Dpi / 25.4);
        QPainter painter(&Picture);
        painter.drawImage(area.topLeft(), Noisy(Blurred(Picture.copy(area), blur), 8, Seed));
        painter.end();
        return Scanner.Grey ? Picture.convertToFormat(QImage::Format_Grayscale8) : Picture;
    }

    // Bands of each width keeping each share of the print, starting at every tenth of a cell from
    // a cell before the code to its last column (row), on sheets of new codes; and, scanned
    // alike, ten sheets of new codes without a band. Under the sanitizers, which check the reading
    // rather than the sweep, every fifth tenth is enough.
    struct TSweep {
        TTally Faded;
        TTally Clean;
    };
    TSweep Sweep(const TScanner& Scanner, bool Vertical, std::initializer_list<double> Keeps,
                 std::initializer_list<double> Widths)
    {
        const TRectF code = Page->ExampleIdentifier()->Rect()->RectF();
        const double origin = Vertical ? code.X : code.Y, cell = (Vertical ? code.Width : code.Height) / 8;
        TSweep sweep;
        unsigned seed = Vertical ? 0 : 50000;
        for (const double keep : Keeps)
            for (const double width : Widths)
                for (int tenth = 0; tenth < 10; tenth += kTenthsStep) {
                    ++seed;
                    const double from = origin + (double(seed % 9) - 1 + tenth / 10.0) * cell;
                    Scan(sweep.Faded, Scanner, seed, TFadedBand{Vertical, from, from + width, keep});
                }
        for (int clean = 0; clean < 10; ++clean)
            Scan(sweep.Clean, Scanner, ++seed, std::nullopt);
        return sweep;
    }

    QTemporaryDir Dir;
    TPage* Page = nullptr;
};

} // namespace

TEST_F(FadedCode, ABandOfMissingTonerOverTheSheetCodeNeverFilesASheetUnderAnotherKey)
{
    // Bands 0.5 to 4 mm wide keeping none, a ninth or a fifth of the print's darkness (the less
    // kept, the less a band shows): every width at 300 dpi, some at the other resolutions.
    const struct {
        const char* Name;
        TScanner Scanner;
        bool Vertical;
        std::initializer_list<double> Keeps;
        std::initializer_list<double> Widths;
    } cases[] = {
        {"300 dpi, colour, along the way", {300}, true, {0, 0.11},
         {0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4}},
        {"150 dpi, grey JPEG, along the way", {150, true, "jpg"}, true, {0, 0.11, 0.22}, {0.5, 1, 1.5, 2.5, 4}},
        {"600 dpi, grey, along the way", {600, true}, true, {0, 0.11}, {0.75, 2.25}},
        {"1200 dpi, colour JPEG, along the way", {1200, false, "jpg"}, true, {0, 0.11}, {1.25}},
        {"300 dpi, colour JPEG, across", {300, false, "jpg"}, false, {0, 0.22}, {0.5, 1.25, 4}},
    };
    for (const auto& c : cases) {
        const TSweep sweep = Sweep(c.Scanner, c.Vertical, c.Keeps, c.Widths);
        sweep.Faded.Print(c.Name);
        sweep.Clean.Print("  the same, no band");
        EXPECT_EQ(sweep.Faded.WrongKeys, 0) << c.Name;
        EXPECT_EQ(sweep.Clean.Right, sweep.Clean.Sheets) << c.Name;
    }
}
