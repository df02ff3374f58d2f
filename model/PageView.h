#pragma once

#include <cstdint>

#include "model/ModelTypes.h"

class QPainter;
class TValueReader;
class TValueWriter;

// The modifier keys and mouse buttons held during a mouse event of the page view.
enum TShiftStateFlag : uint16_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint16_t;

// Cursor numbers of the page view, as registered at start-up: the resize cursors over the
// selection handles, the move cursor over a selection's centre, and the plain selection cursor.
enum TViewCursor : int16_t {
    crSizeDiagonalDown = 1, crSizeDiagonalUp = 2, crSizeHorizontal = 3, crSizeVertical = 4,
    crMoveSelection = 5, crSelect = 6
};

// The cursor over the page view and the handle it stands for: IsNormalDirection tells the
// top-left from the bottom-right corner, the top-right from the bottom-left corner, the left from
// the right edge and the top from the bottom edge.
struct TGraphicCursor {
    int16_t Cursor = 0;
    bool IsNormalDirection = false;
    friend bool operator==(const TGraphicCursor&, const TGraphicCursor&) = default;

    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);
};

// The one graphic cursor of the process, by which the selection is moved and resized; {0, false}
// until the view that starts a drag sets it.
const TGraphicCursor& CurrentGraphicCursor();
void SetCurrentGraphicCursor(const TGraphicCursor& Value);

// A dotted outline in display pixels (the painter's transform is ignored), drawn not-xor so that
// drawing it again at the same place removes it: the rubber band and the move preview of the
// designer. It covers the pixels from Left to Right - 1 and Top to Bottom - 1; an empty
// rectangle has none.
void DrawXorFrame(QPainter& Canvas, const TRect& Rect);
