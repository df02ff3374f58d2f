#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "model/Page.h"

class TProject;
class TVisualDigit;
class TVisualSet;

// An answer sheet built in code: an A4 input page holding an unfilled calibration set, bubble
// sets of circles in both orientations and directions, and a digit box, with known answers
// filled in so that drawing the page shows a completed sheet.
struct TAnswerSheet {
    TPage* Page = nullptr;
    TVisualSet* Calibration = nullptr;
    std::vector<TVisualSet*> Sets;
    TVisualDigit* Digit = nullptr;

    // Builds the page at the end of the project's pages, with its codes set. The form (outlines,
    // labels, segment templates) is printed in Ink; the answers are filled in black.
    static TAnswerSheet Build(TProject& Project, uint32_t Ink = 0xFF000000u, TPageType Type = ptA4);
    // The readings a scan of the drawn sheet must give: element link -> value.
    std::vector<std::pair<QString, QString>> Expected() const;
};
