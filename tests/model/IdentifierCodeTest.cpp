#include "model/DateTime.h"
#include "model/HostIdentity.h"
#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Visual2DCODE.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>

// Codes printed on sheets are recomputed from their texts when the sheets are read, so these
// values must never change. They were computed apart from the program.
TEST(MiniHash, CodesOfTextsStayFixed)
{
    const struct { const char* text; const char* hex; } cases[] = {
        {"", "07693BDF7933FD89"},          // padded with the whole key
        {"1234567", "2A5C461967452B71"},   // one key character
        {"12345678", "DC3F12B7520DD865"},  // a multiple of eight: the whole key again
        {"Exam|Math", "96C9CC93C1BC92D0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMiniHash::GetHashHex(c.text), c.hex) << c.text;
        EXPECT_EQ(TMiniHash::HashArrayToHex(TMiniHash::GetHashArray(c.text)), c.hex) << c.text;
        EXPECT_EQ(TMiniHash::GetHash(c.text), QString(c.hex).toULongLong(nullptr, 16)) << c.text;
    }
}

TEST(MiniHash, OnlyTheLowByteOfACharacterCounts)
{
    // U+0141 and "A" share the low byte 0x41.
    EXPECT_EQ(TMiniHash::GetHashArray(QString::fromUtf16(u"x\u0141y")), TMiniHash::GetHashArray("xAy"));
    EXPECT_NE(TMiniHash::GetHashArray("xBy"), TMiniHash::GetHashArray("xAy"));
}

TEST(MiniHash, HexAndNumberPutByteZeroFirst)
{
    EXPECT_EQ(TMiniHash::HashArrayToHex({1, 2, 3, 4, 5, 6, 7, 8}), "0102030405060708");
    EXPECT_EQ(TMiniHash::HashArrayToHex({0xAB, 0, 0, 0, 0, 0, 0, 0xFF}), "AB000000000000FF");
    const THashArray code = TMiniHash::GetHashArray("Exam|Page1");
    const uint64_t hash = TMiniHash::GetHash("Exam|Page1");
    EXPECT_EQ(hash >> 56, code[0]);
    EXPECT_EQ(hash & 0xFF, code[7]);
}

TEST(MiniHash, SheetIdentifiersAreWellFormedAndNeverRepeat)
{
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{12}\\|[0-9A-F]{16}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = TMiniHash::GetExample();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000); // many fall within one tick of the clock

    // The second part is the time: the bits of a date near now.
    const double stamp = std::bit_cast<double>(TMiniHash::GetExample().mid(13).toULongLong(nullptr, 16));
    EXPECT_LT(std::fabs(stamp - NowDays()), 1.0 / 24);
}

TEST(MiniHash, SheetIdentifiersStartWithTheHostAddressOrZeros)
{
    SetHostMacProvider([](int& ErrorCode) {
        ErrorCode = 0;
        return QStringLiteral("00155D0A1B2C");
    });
    EXPECT_TRUE(TMiniHash::GetExample().startsWith(QStringLiteral("00155D0A1B2C|")));
    SetHostMacProvider([](int& ErrorCode) {
        ErrorCode = HostMacNoAdapter;
        return QStringLiteral("00155D0A1B2C"); // not to be used after a failure
    });
    EXPECT_TRUE(TMiniHash::GetExample().startsWith(QStringLiteral("000000000000|")));
    SetHostMacProvider({});
    EXPECT_TRUE(TMiniHash::GetExample().startsWith(QStringLiteral("000000000000|")));
}

namespace {

int BlackCells(const THashArray& Code)
{
    int black = 0;
    for (const uint8_t b : Code)
        black += std::popcount(b);
    return black;
}

} // namespace

// A sheet whose code reads with too few cells of either colour is set aside, so every code a
// sheet identifier can have must keep clear of that bound: those of every form of address (none
// found, repeated digits, any other) and of times from 1990 to 2200 at any time of day, and the
// sparsest and fullest codes of any identifier.
TEST(MiniHash, TheCodeOfEverySheetIdentifierShowsPrint)
{
    QStringList addresses{QStringLiteral("000000000000")};
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        addresses << QString(12, digit);
    std::mt19937_64 random(36);
    for (int i = 0; i < 64; ++i)
        addresses << QString::number(random() >> 16, 16).toUpper().rightJustified(12, u'0');
    const QDateTime first(QDate(1990, 1, 1), QTime(0, 0)), last(QDate(2200, 1, 1), QTime(0, 0));
    std::vector<double> times{DateTimeToDays(first), DateTimeToDays(last), NowDays()};
    std::uniform_int_distribution<qint64> instant(0, first.secsTo(last));
    for (int i = 0; i < 2000; ++i)
        times.push_back(DateTimeToDays(first.addMSecs(instant(random) * 1000 + qint64(random() % 1000))));
    int fewest = 64, most = 0;
    for (const QString& address : addresses)
        for (const double time : times) {
            const QString id = address + u'|'
                + QString::number(std::bit_cast<uint64_t>(time), 16).toUpper().rightJustified(16, u'0');
            const THashArray code = TMiniHash::GetHashArray(id);
            ASSERT_TRUE(TMiniHash::MayBeExampleCode(code)) << id.toStdString();
            fewest = std::min(fewest, BlackCells(code));
            most = std::max(most, BlackCells(code));
        }
    std::printf("[codes] %lld identifiers: %d to %d black cells\n", qint64(addresses.size()) * qint64(times.size()),
                fewest, most);
    // And those the program makes, on hosts of many addresses.
    for (int i = 0; i < 1000; ++i) {
        SetHostMacProvider([&](int& ErrorCode) {
            ErrorCode = 0;
            return addresses[i % addresses.size()];
        });
        const QString id = TMiniHash::GetExample();
        ASSERT_TRUE(TMiniHash::MayBeExampleCode(TMiniHash::GetHashArray(id))) << id.toStdString();
    }
    SetHostMacProvider({});

    const struct { const char* Identifier; int Black; } extremes[] = {
        {"A00A0560A09C|40E68FF0F35D33F7", 3},
        {"10052006F00F|40E603FFB0FF2FFF", 61},
    };
    for (const auto& e : extremes) {
        const THashArray code = TMiniHash::GetHashArray(e.Identifier);
        EXPECT_EQ(BlackCells(code), e.Black) << e.Identifier;
        EXPECT_TRUE(TMiniHash::MayBeExampleCode(code)) << e.Identifier;
    }
}

TEST(MiniHash, ANearlyBlankOrNearlyFullCodeIsNoSheetIdentifiersCode)
{
    const struct { THashArray Code; bool Taken; } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0, 0, 0, 0x80, 0, 0, 0, 0}, false},
        {{0x01, 0, 0, 0, 0, 0, 0, 0x80}, false},
        {{0x01, 0, 0, 0, 0x10, 0, 0, 0x80}, true},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, false},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0x7F}, true},
        {{0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMiniHash::MayBeExampleCode(c.Code), c.Taken) << TMiniHash::HashArrayToHex(c.Code).toStdString();
}

namespace {

class IdentifierCodes : public TModelFixture {};

} // namespace

TEST_F(IdentifierCodes, IdentifierSetterKeepsTheCodeInStep)
{
    TVisual2DCODE code(&Quorima, nullptr);
    EXPECT_EQ(code.IdValue(), TMiniHash::GetHashArray(""));
    EXPECT_EQ(code.Rect()->RectF(), (TRectF{0, 0, 10, 10}));
    Quorima.SetChanged(false);
    code.Setidentifier("Exam|Math");
    EXPECT_EQ(code.IdValue(), TMiniHash::GetHashArray("Exam|Math"));
    EXPECT_FALSE(Quorima.Changed()); // printing swaps texts in and out
}

TEST_F(IdentifierCodes, RecordCarriesHeaderTextAndRectangle)
{
    TVisual2DCODE code(&Quorima, nullptr);
    code.Setidentifier("AB");
    code.Rect()->Assign({1, 2, 3, 4});
    const QByteArray expected = HexBytes("01 00 00 00 00  01 12 00 00 00 00 09 00  01 06 02 \"AB\""
                                         " 01 00 00 80 3F 00 00 00 40 00 00 40 40 00 00 80 40 00  00");
    EXPECT_EQ(ToHex(RecordOf(code)), ToHex(expected));

    TVisual2DCODE back(&Quorima, nullptr);
    TValueReader reader(expected);
    back.ReadDataFromStream(false, reader, TFileVersion::v2_0); // the tag group is read regardless
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.identifier(), "AB");
    EXPECT_EQ(back.IdValue(), TMiniHash::GetHashArray("AB"));
    EXPECT_EQ(back.Rect()->RectF(), (TRectF{1, 2, 3, 4}));

    QByteArray otherKind = expected;
    otherKind[1] = char(ectPage);
    TValueReader wrong(otherKind);
    EXPECT_THROW(back.ReadDataFromStream(true, wrong, TFileVersion::v2_0), EReadError);
}

TEST_F(IdentifierCodes, SvgHasOneSquarePerSetBitAndFollowsTheViewSwitch)
{
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    TVisual2DCODE* code = page->ExampleIdentifier();
    code->Setidentifier("Exam|Math");
    code->Rect()->Assign({10, 20, 8, 4});

    QString svg;
    code->Draw_JS(svg, false);
    int setBits = 0;
    for (const uint8_t b : code->IdValue())
        setBits += std::popcount(b);
    EXPECT_EQ(svg.count(QStringLiteral("\r\n")), setBits);
    // Byte 0 is 0x96: bits 1, 2, 4 and 7; the first square is row 0, column 1.
    EXPECT_TRUE(svg.startsWith(QStringLiteral(
        "<rect x = \"11.00\" y=\"20.00\" width=\"1.00\" height=\"0.50\" style=\"fill:black;stroke-width:0\"/>\r\n")))
        << svg.left(120).toStdString();

    page->SetShowIdentifiers(false);
    QString hidden;
    code->Draw_JS(hidden, false);
    EXPECT_EQ(hidden, "");
    QString printed;
    code->Draw_JS(printed, true);
    EXPECT_EQ(printed, svg);
}

// Every pixel of the sample, also where a cell's edge falls between pixels: black exactly in the
// cells of set bits, white everywhere else on the canvas, whatever was there before.
TEST_F(IdentifierCodes, ExampleShowsTheCodeAloneOnAWhiteCanvas)
{
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    TVisual2DCODE* code = page->ExampleIdentifier();
    code->Setidentifier(QString::fromUtf8("Exam|İmtahan ı ə Ж"));
    code->Rect()->Assign({30, 40, 5, 5}); // neither the place on the page nor the view switch counts
    page->SetShowIdentifiers(false);
    for (const QSize area : {QSize(64, 64), QSize(83, 29), QSize(7, 13), QSize(1, 1)}) {
        QImage canvas(100, 70, QImage::Format_ARGB32);
        canvas.fill(0xFF336699u);
        {
            QPainter painter(&canvas);
            code->DrawExample(painter, area.width(), area.height());
        }
        // A pixel belongs to the cell its centre lies in; one whose centre lies on the edge
        // between two cells, to either.
        const auto cellsAt = [](int Pixel, int Size) {
            const int twice = (2 * Pixel + 1) * 8, cell = twice / (2 * Size);
            return twice % (2 * Size) == 0 && cell > 0 ? std::vector<int>{cell - 1, cell} : std::vector<int>{cell};
        };
        const auto black = [&](int Row, int Column) {
            return Row < 8 && Column < 8 && (code->IdValue()[size_t(Row)] & (1u << Column));
        };
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                std::vector<uint32_t> colours;
                for (const int row : cellsAt(y, area.height()))
                    for (const int column : cellsAt(x, area.width()))
                        colours.push_back(black(row, column) ? 0xFF000000u : 0xFFFFFFFFu);
                ASSERT_NE(std::find(colours.begin(), colours.end(), canvas.pixel(x, y)), colours.end())
                    << area.width() << "x" << area.height() << " at " << x << "," << y;
            }
    }
}

TEST_F(IdentifierCodes, AnExampleOfNoSizeOnlyClearsTheCanvas)
{
    TVisual2DCODE code(&Quorima, nullptr);
    code.Setidentifier("Exam|Math");
    for (const QSize area : {QSize(0, 40), QSize(40, 0), QSize(-16, 16), QSize(16, -16), QSize(-8, -8)}) {
        QImage canvas(32, 32, QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            code.DrawExample(painter, area.width(), area.height());
        }
        QImage white(canvas.size(), QImage::Format_ARGB32);
        white.fill(0xFFFFFFFFu);
        EXPECT_EQ(canvas, white) << area.width() << "x" << area.height();
    }
}
