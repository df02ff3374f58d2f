/*
 * Tests the picture element. A fixture helper adds an image style holding a PNG of a chosen size
 * and colour, and another counts pixels of one exact colour. The tests cover the default and
 * round-tripped records, rejection of damaged ones, the aspect resize when a proportional mode is
 * set, the guard when the picture has no size, and drawing. An empty picture draws a grey
 * checkerboard on screen and only its outline on paper, and both the picture and its outline turn
 * about the rectangle's centre.
 */
#include "model/Errors.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/VisualImage.h"
#include "support/ElementFixture.h"
#include "support/Hex.h"
#include "support/Pictures.h"

#include <cmath>

namespace {

class VisualImages : public TElementFixture {
protected:
    // An image style in the project holding a PNG of the given size, filled with Color.
    TImageStyle* PictureStyle(int Width, int Height, QRgb Color = 0xFF0000FFu)
    {
        auto* style = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
        style->LoadFromBytes(PngBytes(Width, Height, Color));
        return style;
    }

    static int CountOf(const QImage& Image, QRgb Color)
    {
        int count = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                count += Image.pixel(x, y) == Color;
        return count;
    }
};

} // namespace

TEST_F(VisualImages, DefaultRecordMatchesItsStoredForm)
{
    auto* image = NewElement<TVisualImage>();
    EXPECT_TRUE(image->ImageStyleBridge()->IsPageBridge());
    EXPECT_EQ(ToHex(RecordOf(*image)),
              ToHex(HexBytes("01 08 00 05 00 01 06 06 \"Image1\" 09 00 01 08 08 09 12 00 00 00 00 00 "
                             "01 00 00 00 00 00 00 00 00 00 00 20 41 00 00 20 41 00 "
                             "01 00 0F 00 00 00 00 0F CD CC CC 3D 09 00 "
                             "01 09 12 00 00 00 00 00 01 00 12 00 00 00 00 00")));
}

TEST_F(VisualImages, RecordsRoundTripAndDamageRaisesReadErrors)
{
    auto* picture = PictureStyle(4, 2);
    auto* image = NewElement<TVisualImage>();
    image->ImageStyleBridge()->SetImageStyle(picture);
    image->SetProportional(vipProportionalX);
    image->SetRotationAngle(12.5f);
    image->SetOutLine(false);
    const QByteArray record = RecordOf(*image);
    auto* copy = ReadNew<TVisualImage>(record);
    EXPECT_EQ(copy->ImageStyleBridge()->ImageStyle(), picture);
    EXPECT_EQ(copy->Proportional(), vipProportionalX);
    EXPECT_EQ(ToHex(RecordOf(*copy)), ToHex(record));
    EXPECT_EQ(ToHex(RecordOf(*image, TFileVersion::v1_0)), ToHex(record));
    ExpectDamageRaisesReadErrors<TVisualImage>(record);

    // Puts one past the last proportional value into the mode byte, which sits two bytes into this
    // sequence.
    ExpectByteRejected<TVisualImage>(record, HexBytes("00 01 01 0F"), 2, char(vipProportionalY + 1));

    auto* clone = dynamic_cast<TVisualImage*>(image->CloneInto(Page));
    ASSERT_NE(clone, nullptr);
    clone->AssignName(image->Name());
    EXPECT_EQ(ToHex(RecordOf(*clone)), ToHex(record));
}

TEST_F(VisualImages, ProportionalFollowsThePictureOnce)
{
    auto* image = NewElement<TVisualImage>();
    image->ImageStyleBridge()->SetImageStyle(PictureStyle(200, 100));
    // The picture is 2:1. With X proportional the width 40 is kept and the height becomes 40 / 2 =
    // 20. With Y proportional, later, the height 30 is kept and the width becomes 2 × 30 = 60.
    image->Rect()->Assign({0, 0, 40, 10});
    image->SetProportional(vipProportionalX);
    EXPECT_EQ(image->Rect()->Height(), 20);
    image->Rect()->Assign({0, 0, 10, 30});
    image->SetProportional(vipProportionalY);
    EXPECT_EQ(image->Rect()->RectF(), (TRectF{0, 0, 60, 30}));
    EXPECT_EQ(image->Proportional(), vipProportionalY);
    // Going back to vipNone leaves the resized rectangle as it is.
    image->SetProportional(vipNone);
    EXPECT_EQ(image->Rect()->RectF(), (TRectF{0, 0, 60, 30}));
}

TEST_F(VisualImages, ProportionalNeedsAPictureWithASize)
{
    auto* image = NewElement<TVisualImage>();
    image->SetProportional(vipProportionalX);
    // With no picture the mode stays vipNone and the rectangle is not touched.
    EXPECT_EQ(image->Proportional(), vipNone);

    // Bytes that decode to nothing have no size: no division by zero reaches the rectangle.
    auto* broken = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    broken->LoadFromBytes("not a picture");
    image->ImageStyleBridge()->SetImageStyle(broken);
    image->SetProportional(vipProportionalY);
    EXPECT_EQ(image->Proportional(), vipNone);
    EXPECT_EQ(image->Rect()->RectF(), (TRectF{0, 0, 10, 10}));
}

TEST_F(VisualImages, EmptyPictureIsACheckerboardOnScreenAndNothingOnPaper)
{
    auto* image = NewElement<TVisualImage>();
    image->Rect()->Assign({1, 1, 8, 8});
    // The 8 × 8 box is placed one unit inside a 10 × 10 drawing, so the outline at x = 1 can be
    // told apart from the background.
    const QImage screen = Drawn(*image, 10, 10, false);
    EXPECT_GT(CountOf(screen, 0xFFBFBFBFu), 1000);
    const QImage paper = Drawn(*image, 10, 10, true);
    EXPECT_EQ(CountOf(paper, 0xFFBFBFBFu), 0);
    EXPECT_TRUE(IsBlack(At(paper, 1, 5)));
    EXPECT_EQ(At(paper, 5, 5), QColor(Qt::white).rgba());
}

TEST_F(VisualImages, PictureAndOutlineTurnAboutTheCentre)
{
    auto* image = NewElement<TVisualImage>();
    image->ImageStyleBridge()->SetImageStyle(PictureStyle(4, 1));
    // The 40 × 10 box is centred on (20, 20). Before turning, (5, 20) lies inside and (20, 5)
    // outside. A 90-degree turn about the centre swaps them.
    image->Rect()->Assign({0, 15, 40, 10});
    const QImage flat = Drawn(*image, 40, 40, true);
    EXPECT_EQ(At(flat, 5, 20), 0xFF0000FFu);
    EXPECT_EQ(At(flat, 20, 5), QColor(Qt::white).rgba());

    image->SetRotationAngle(90);
    const QImage turned = Drawn(*image, 40, 40, true);
    EXPECT_EQ(At(turned, 5, 20), QColor(Qt::white).rgba());
    EXPECT_EQ(At(turned, 20, 5), 0xFF0000FFu);
    // The outline turns with it: the short edge now lies across the top.
    EXPECT_TRUE(IsBlack(At(turned, 20, 0.02f)));
}
