// A corpus of filled-in sheets drawn by the program itself and put through what scanners do to
// them; each case tallies what became of its sheets and how many answers read right.

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"
#include "reading/ScanningDriver.h"
#include "support/AnswerSheet.h"
#include "support/Handwriting.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "tools/sample/ScanDistortions.h"
#include "tools/sample/SheetBuilding.h"

#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// What became of a case's sheets, and how many of the answers on sheets filed under their own
// key read right.
struct TTally {
    int Sheets = 0;
    int WrongKeys = 0;
    int Inapt = 0;
    int Unread = 0;
    int Bubbles = 0;
    int BubbleErrors = 0;
    int Digits = 0;
    int DigitErrors = 0;

    static int Differences(const QString& Read, const QString& Expected)
    {
        int errors = 0;
        for (qsizetype i = 0; i < Expected.size(); ++i)
            errors += i >= Read.size() || Read[i] != Expected[i];
        return errors;
    }

    void Print(const char* Case) const
    {
        std::printf("[corpus] %-28s sheets %3d  wrong keys %d  inapt %d  unread %d  bubble errors %d/%d  "
                    "digit errors %d/%d\n",
                    Case, Sheets, WrongKeys, Inapt, Unread, BubbleErrors, Bubbles, DigitErrors, Digits);
    }
};

class ScanCorpus : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Project->AssignName("Exam");
    }

    // A new answer sheet on a page of its own, its sheet code made from Seed.
    TAnswerSheet& NewSheet(unsigned Seed, TPageType Type = ptA4)
    {
        Project->PageContainer()->Clear();
        Project->ScanDataTables()->Clear();
        Sheet = TAnswerSheet::Build(*Project, 0xFF000000u, Type);
        Sheet.Page->ExampleIdentifier()->Setidentifier(QStringLiteral("A1B2C3D4E5F6|%1").arg(Seed * 2654435761u, 16, 16));
        return Sheet;
    }

    // Scans Image, saved as Name, and adds the outcome to Tally.
    void Scan(TTally& Tally, const QImage& Image, const QString& Name, int Quality = 90)
    {
        const QString file = Dir.filePath(Name);
        SaveImage(Image, file, Quality);
        const QString key = "Exam|" + TMiniHash::HashArrayToHex(Sheet.Page->ExampleIdentifier()->IdValue());
        const TDocumentNodeBridge bridge = ScanFile(Quorima, file);
        QFile::remove(file);
        ++Tally.Sheets;
        if (bridge.state == dsUnSuccess) {
            ++Tally.Unread;
            return;
        }
        if (bridge.state == dsInapt) {
            ++Tally.Inapt;
            return;
        }
        if (bridge.identifier != key) {
            ++Tally.WrongKeys;
            return;
        }
        const TScanDataTable& table = *Project->ScanDataTables()->ReadValue(key);
        for (const auto& [link, value] : Sheet.Expected()) {
            const int errors = TTally::Differences(table.ReadValue(link), value);
            const bool digit = link == Sheet.Digit->Link();
            (digit ? Tally.Digits : Tally.Bubbles) += int(value.size());
            (digit ? Tally.DigitErrors : Tally.BubbleErrors) += errors;
        }
    }

    // The middle of a white cell of the sheet code, picked by Random.
    TPointF WhiteCodeCell(std::mt19937& Random) const
    {
        const TVisual2DCODE& code = *Sheet.Page->ExampleIdentifier();
        const TRectF r = code.Rect()->RectF();
        std::uniform_int_distribution<int> cell(0, 63);
        for (;;) {
            const int i = cell(Random) / 8, j = cell(Random) % 8;
            if (!(code.IdValue()[size_t(i)] & (1u << j)))
                return {r.X + (j + 0.5f) * r.Width / 8, r.Y + (i + 0.5f) * r.Height / 8};
        }
    }

    QTemporaryDir Dir;
    TAnswerSheet Sheet;
};

} // namespace

TEST_F(ScanCorpus, ADotInACodeCellNeverFilesASheetUnderAnotherKey)
{
    TTally tally;
    std::mt19937 random(14);
    std::uniform_real_distribution<float> off(-0.25f, 0.25f);
    for (const double dpi : {150.0, 300.0})
        for (const QColor ink : {Pencil(0).Ink, Pen(0).Ink, QColor(Qt::black)})
            for (unsigned seed = 1; seed <= 3; ++seed) {
                NewSheet(seed);
                QImage picture = RenderSheet(*Sheet.Page, dpi);
                const TPointF cell = WhiteCodeCell(random);
                DrawDot(picture, *Sheet.Page, {cell.X + off(random), cell.Y + off(random)}, 1.0, ink);
                Scan(tally, picture, QStringLiteral("dot-%1.png").arg(seed));
            }
    tally.Print("dot in a code cell");
    EXPECT_EQ(tally.WrongKeys, 0);
}

TEST_F(ScanCorpus, BlurredLowResolutionJpegsNeverFileASheetUnderAnotherKey)
{
    TTally tally;
    std::mt19937 random(70);
    std::uniform_real_distribution<double> sigma(0.5, 1.0), skew(-0.7, 0.7);
    for (const double dpi : {70.0, 85.0, 100.0, 120.0})
        for (unsigned seed = 1; seed <= 4; ++seed) {
            NewSheet(seed + unsigned(dpi));
            const QImage picture = Blurred(Skewed(RenderSheet(*Sheet.Page, dpi), skew(random)), sigma(random));
            Scan(tally, picture, QStringLiteral("blur-%1.jpg").arg(seed), 75);
        }
    tally.Print("blur + JPEG, 70-120 dpi");
    EXPECT_EQ(tally.WrongKeys, 0);
}

TEST_F(ScanCorpus, LargePagesAtHighResolutionReadExactly)
{
    TTally tally;
    NewSheet(600);
    Scan(tally, RenderSheet(*Sheet.Page, 600), "a4-600.jpg");
    NewSheet(400, ptA3);
    Scan(tally, RenderSheet(*Sheet.Page, 400), "a3-400.jpg");
    tally.Print("A4 600 dpi, A3 400 dpi");
    EXPECT_EQ(tally.Sheets, 2);
    EXPECT_EQ(tally.Unread + tally.Inapt + tally.WrongKeys, 0);
    EXPECT_EQ(tally.BubbleErrors + tally.DigitErrors, 0);
}

TEST_F(ScanCorpus, DarkLowContrastAndTintedScansReadEveryFirmlyFilledBubble)
{
    // Each with the grain of a real scanner.
    const std::pair<const char*, std::function<QImage(const QImage&)>> tones[] = {
        {"0.6 brightness", [](const QImage& i) { return Noisy(Darkened(i, 0.6), 12); }},
        {"paper 240, ink 100", [](const QImage& i) { return Noisy(WithContrast(i, 240, 100), 12); }},
        {"yellowish paper", [](const QImage& i) { return Noisy(OnTintedPaper(i, QColor(250, 236, 170)), 12); }},
    };
    for (const auto& [name, tone] : tones) {
        TTally tally;
        for (const double dpi : {150.0, 300.0}) {
            NewSheet(unsigned(dpi));
            Scan(tally, tone(RenderSheet(*Sheet.Page, dpi)), "printed.jpg");
            Scan(tally, tone(FillInByHand(Sheet, dpi, Pen(kCarefulWander), unsigned(dpi))), "pen.jpg");
        }
        tally.Print(name);
        EXPECT_EQ(tally.Sheets - tally.Inapt - tally.Unread - tally.WrongKeys, tally.Sheets) << name;
        EXPECT_EQ(tally.BubbleErrors, 0) << name;
    }
}

TEST_F(ScanCorpus, DigitsWrittenOffTheBarsMiddleLinesReadRight)
{
    const std::pair<const char*, TWriter> writers[] = {
        {"careful pen", Pen(kCarefulWander)},
        {"sloppy pen", Pen(kSloppyWander)},
        {"careful pencil", Pencil(kCarefulWander)},
        {"sloppy pencil", Pencil(kSloppyWander)},
    };
    for (const auto& [name, writer] : writers) {
        TTally tally;
        for (const double dpi : {150.0, 300.0})
            for (unsigned seed = 1; seed <= 2; ++seed) {
                NewSheet(seed);
                Scan(tally, FillInByHand(Sheet, dpi, writer, seed + unsigned(dpi)), "digits.png");
            }
        tally.Print(name);
        EXPECT_EQ(tally.Sheets - tally.Inapt - tally.Unread - tally.WrongKeys, tally.Sheets) << name;
        EXPECT_EQ(tally.DigitErrors, 0) << name;
    }
}
