/*
 * Tests the digit-box element at two levels. Free functions map a rectangle to character cells,
 * and map each cell to segment polygons, template points and corner squares. Pattern and type
 * tables decide which segments a character lights and which characters a type accepts.
 * TVisualDigit itself is then tested through the element fixture: its stored record, round trips
 * and damaged records, how setters filter the value by type and count, clones, and drawing. The
 * drawing tests check that pixels inside each segment match the pattern bits.
 */
#include "model/Errors.h"
#include "model/VisualDigit.h"
#include "support/ElementFixture.h"
#include "support/Hex.h"

#include <climits>

namespace {

class VisualDigits : public TElementFixture {};

// A point well inside each segment, in template units; the bottom bar's avoids the decimal point
// that lies inside it.
constexpr TPointF kInsideSegment[kDigitSegmentCount] = {
    {12, 4}, {3, 14}, {12, 14}, {21, 14}, {12, 24}, {3, 34}, {12, 34}, {21, 34}, {7, 44}, {12, 44},
};

} // namespace

// Nine cells are asked for but only four fit. Each cell is 14 wide, and consecutive cells are 16
// apart, half of the height 32, so cells[3] starts at 16 + 3 × 16 = 64.
TEST(DigitGeometry, CellsFollowThePitchOfHalfTheHeight)
{
    const std::vector<TRectF> cells = DigitCells({{10, 5, 70, 32}, 5, 2}, 9);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (TRectF{16, 6, 14, 30}));
    EXPECT_EQ(cells[3], (TRectF{64, 6, 14, 30}));
    EXPECT_TRUE(DigitCells({{0, 0, 16, 32}, 0, 0}, 0).empty());
    // A width just under one pitch of 16 leaves room for no cell, and a count of zero gives none
    // either.
    EXPECT_TRUE(DigitCells({{0, 0, 15.9f, 32}, 0, 0}, 1).empty());
}

TEST(DigitGeometry, SegmentsAndCornerSquaresScaleWithTheCell)
{
    // Segment numbers start at 1. Out-of-range number 11 gives an empty polygon, not an error.
    const TDigitSegmentPolygon middle = DigitSegmentPolygon({0, 0, 24, 96}, 5);
    ASSERT_EQ(middle.Count, 6);
    EXPECT_EQ(middle.Corners[2], (TPointF{20, 48}));
    EXPECT_EQ(DigitSegmentPolygon({0, 0, 24, 48}, 1).Count, 4);
    EXPECT_EQ(DigitSegmentPolygon({0, 0, 24, 48}, 11).Count, 0);
    // The template point scales with the cell. With half-size scaling here, 10 + 12 / 2 = 16 and
    // 20 + 24 / 2 = 32.
    EXPECT_EQ(DigitTemplatePoint({10, 20, 12, 24}, 12, 24), (TPointF{16, 32}));

    // Four 2 × 2 squares sit in the corners in the order top-left, top-right, bottom-left,
    // bottom-right. The right ones start at -10 + 40 - 2 = 28, and the bottom ones at 48 - 2 = 46.
    const std::array<TRectF, 4> squares = DigitCornerSquares({-10, 0, 40, 48});
    EXPECT_EQ(squares[0], (TRectF{-10, 0, 2, 2}));
    EXPECT_EQ(squares[1], (TRectF{28, 0, 2, 2}));
    EXPECT_EQ(squares[2], (TRectF{-10, 46, 2, 2}));
    EXPECT_EQ(squares[3], (TRectF{28, 46, 2, 2}));
}

TEST(DigitGeometry, PatternsAndTypes)
{
    EXPECT_EQ(DigitPatternRow(u'0'), 0);
    EXPECT_EQ(DigitPatternRow(u'-'), 12);
    // A space and any unknown character share the last pattern row.
    EXPECT_EQ(DigitPatternRow(u' '), 13);
    EXPECT_EQ(DigitPatternRow(u'x'), 13);
    EXPECT_STREQ(kDigitPatterns[8], "1101110111");

    EXPECT_FALSE(DigitSegmentShown(vdtDigit, 3));
    EXPECT_FALSE(DigitSegmentShown(vdtDigit, 10));
    EXPECT_TRUE(DigitSegmentShown(vdtTime, 7));
    EXPECT_FALSE(DigitSegmentShown(vdtTime, 10));
    EXPECT_TRUE(DigitSegmentShown(vdtFloat, 10));
    EXPECT_TRUE(DigitSegmentShown(vdtAll, 3));
    EXPECT_FALSE(DigitSegmentShown(vdtAll, 0));

    EXPECT_TRUE(DigitTypeAllows(vdtDate, u'-'));
    EXPECT_FALSE(DigitTypeAllows(vdtTime, u'-'));
    EXPECT_TRUE(DigitTypeAllows(vdtDateTime, u':'));
    EXPECT_FALSE(DigitTypeAllows(vdtAll, u','));
    // An Arabic-Indic zero is rejected, so digit checks accept ASCII digits only.
    EXPECT_FALSE(DigitTypeAllows(vdtAll, QChar(0x0660)));
}

// The default record is compared whole, so changing a default or the field order shows up here.
TEST_F(VisualDigits, DefaultRecordMatchesItsStoredForm)
{
    auto* digit = NewElement<TVisualDigit>();
    EXPECT_EQ(digit->Count(), 1);
    EXPECT_EQ(ToHex(RecordOf(*digit)),
              ToHex(HexBytes("01 08 00 04 00 01 06 06 \"Digit1\" 09 00 01 08 08 09 12 00 00 00 00 00 "
                             "01 00 00 00 00 00 00 00 00 00 00 80 41 00 00 00 42 00 "
                             "01 00 0F CD CC CC 3D 0F CD CC CC 3D 0F 00 00 00 00 06 01 20 09 0F 00 00 00 00 00 "
                             "01 00 12 00 00 00 00 00 01 01 12 00 00 00 00 00 "
                             "01 00 12 00 00 00 00 00 01 01 12 00 00 00 00 00")));
}

TEST_F(VisualDigits, RecordsRoundTripValuesAsStored)
{
    auto* digit = NewElement<TVisualDigit>();
    digit->SetVisualDigitType(vdtDateTime);
    digit->SetFillingValue("12:3-");
    digit->SetStartInterval(2.5f);
    digit->SetIntermediate(1);
    digit->SetOutLine(false);
    QByteArray record = RecordOf(*digit);
    auto* copy = ReadNew<TVisualDigit>(record);
    EXPECT_EQ(copy->FillingValue(), "12:3-");
    EXPECT_EQ(ToHex(RecordOf(*copy)), ToHex(record));
    // Writing with version v1_0 gives the same bytes, so this record does not depend on the file
    // version.
    EXPECT_EQ(ToHex(RecordOf(*digit, TFileVersion::v1_0)), ToHex(record));

    // A stored value is taken without the type's filter.
    record.replace(HexBytes("\"12:3-\""), HexBytes("\"ab:.,\""));
    EXPECT_EQ(ReadNew<TVisualDigit>(record)->FillingValue(), "ab:.,");
}

TEST_F(VisualDigits, DamagedRecordsRaiseReadErrors)
{
    auto* digit = NewElement<TVisualDigit>();
    digit->SetCount(3);
    const QByteArray record = RecordOf(*digit);
    ExpectDamageRaisesReadErrors<TVisualDigit>(record);

    QByteArray badType = record;
    // The type byte sits two bytes into this sequence. Setting it one past vdtAll must fail as an
    // enumeration out of range.
    const qsizetype at = record.indexOf(HexBytes("00 01 00 0F"));
    ASSERT_GT(at, 0);
    badType[at + 2] = char(vdtAll + 1);
    EXPECT_THROW(ReadNew<TVisualDigit>(badType), EReadError);
}

TEST_F(VisualDigits, SettersFollowTheType)
{
    auto* digit = NewElement<TVisualDigit>();
    // The default type turns ':' into a space.
    digit->SetFillingValue("1:2");
    EXPECT_EQ(digit->FillingValue(), "1 2");
    // Changing the type resets the count to zero. SetCount then pads with spaces or cuts the value
    // to fit, while setting the same type again keeps it.
    digit->SetVisualDigitType(vdtTime);
    EXPECT_EQ(digit->Count(), 0);
    digit->SetCount(4);
    EXPECT_EQ(digit->FillingValue(), "    ");
    digit->SetFillingValue("1:2.");
    EXPECT_EQ(digit->FillingValue(), "1:2 ");
    digit->SetCount(2);
    EXPECT_EQ(digit->FillingValue(), "1:");
    digit->SetVisualDigitType(vdtTime);
    EXPECT_EQ(digit->FillingValue(), "1:");
    digit->SetCount(-3);
    EXPECT_EQ(digit->Count(), 0);
    // A count from a script is capped: no allocation of billions of cells.
    digit->SetCount(INT_MAX);
    EXPECT_EQ(digit->Count(), TVisualDigit::kMaxCount);
}

TEST_F(VisualDigits, ClonesKeepTypeStartAndValue)
{
    auto* digit = NewElement<TVisualDigit>();
    digit->SetVisualDigitType(vdtTime);
    digit->SetFillingValue("12:30");
    digit->SetStartInterval(4);
    auto* clone = dynamic_cast<TVisualDigit*>(digit->CloneInto(Page));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->VisualDigitType(), vdtTime);
    EXPECT_EQ(clone->StartInterval(), 4);
    EXPECT_EQ(clone->FillingValue(), "12:30");
    clone->AssignName(digit->Name());
    EXPECT_EQ(ToHex(RecordOf(*clone)), ToHex(RecordOf(*digit)));
}

TEST_F(VisualDigits, EveryCharacterFillsExactlyItsPatternsSegments)
{
    const QString characters = "0123456789.:-";
    auto* digit = NewElement<TVisualDigit>();
    digit->SetVisualDigitType(vdtAll);
    digit->SetFillingValue(characters);
    // Each cell is 16 units wide at height 32, so the box holds exactly one cell per character.
    digit->Rect()->Assign({0, 0, 16.0f * characters.size(), 32});
    const QImage paper = Drawn(*digit, 16.0f * characters.size(), 32, true);
    const std::vector<TRectF> cells = digit->Cells();
    ASSERT_EQ(cells.size(), size_t(characters.size()));
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char* pattern = kDigitPatterns[size_t(DigitPatternRow(characters[i]))];
        for (int k = 1; k <= kDigitSegmentCount; ++k) {
            // Segments are numbered from 1, while the inside points and the pattern characters are
            // indexed from 0.
            const TPointF p = DigitTemplatePoint(cells[size_t(i)], kInsideSegment[k - 1].X, kInsideSegment[k - 1].Y);
            EXPECT_EQ(IsBlack(At(paper, p.X, p.Y)), pattern[k - 1] == '1')
                << "character " << characters[i].toLatin1() << " segment " << k;
        }
    }
}

TEST_F(VisualDigits, OptionalSegmentsAndCornerSquares)
{
    auto* digit = NewElement<TVisualDigit>();
    digit->Rect()->Assign({0, 0, 16, 32});
    digit->SetFillingValue("0");
    const QImage paper = Drawn(*digit, 16, 32, true);
    const TRectF cell = digit->Cells()[0];
    // The point's pattern bit is set for '0', but a plain digit box has no point: the bottom bar
    // under it is filled all the same.
    const TPointF point = DigitTemplatePoint(cell, 12, 44);
    EXPECT_TRUE(IsBlack(At(paper, point.X, point.Y)));
    const TPointF colon = DigitTemplatePoint(cell, 12, 14);
    EXPECT_EQ(At(paper, colon.X, colon.Y), QColor(Qt::white).rgba());

    for (const TRectF& square : DigitCornerSquares(digit->Rect()->RectF()))
        EXPECT_TRUE(IsBlack(At(paper, square.X + square.Width / 2, square.Y + square.Height / 2)));
    // Drawing with the last argument false checks that a corner square is not drawn there, and
    // clearing OutLine removes it on paper as well.
    const QImage screen = Drawn(*digit, 16, 32, false);
    const TRectF square = DigitCornerSquares(digit->Rect()->RectF())[3];
    EXPECT_FALSE(IsBlack(At(screen, square.X + square.Width / 2, square.Y + square.Height / 2)));
    digit->SetOutLine(false);
    const QImage bare = Drawn(*digit, 16, 32, true);
    EXPECT_FALSE(IsBlack(At(bare, square.X + square.Width / 2, square.Y + square.Height / 2)));
}
