#pragma once

#include <QImage>
#include <QString>
#include <QTransform>
#include <cstdint>

#include "model/ModelTypes.h"
#include "model/Page.h"
#include "model/VisualDigit.h"
#include "model/VisualSet.h"

class TColorStyle;
class TFontStyle;
class TProject;
class TStringStyle;

// Answer sheets built in code, for the sample exam that ships with the program and for the tests
// that scan drawn sheets.

// The styles a form is printed with: lines and labels in one ink on white paper, labels 3 mm high
// and centred in their cells.
struct TFormStyles {
    TColorStyle* Ink = nullptr;
    TColorStyle* Paper = nullptr;
    TFontStyle* Font = nullptr;
    TStringStyle* Layout = nullptr;

    // New styles of these kinds at the end of the project's style containers.
    static TFormStyles Make(TProject& Project, uint32_t Ink);
};

// A new portrait input page of the paper size at the end of the project's pages, its page code set.
TPage* NewPage(TProject& Project, TPageType Type);
// A new A4 portrait input page at the end of the project's pages, its page code set.
TPage* NewA4Page(TProject& Project);

// A set of circles with a 1.5 mm gap between them and its first slot 1 mm in, on the page's
// layer: one cell per character of Labels, the cells of Filled marked '1' filled in.
TVisualSet* NewBubbleSet(TPage& Page, const TFormStyles& Styles, TRectF Rect, TSetOrientation Orientation,
                         TSetDirection Direction, const QString& Labels, const QString& Filled);

// A digit box of Type with a 1 mm gap between its cells and its first cell 1 mm in, showing
// Value (one cell per character) as filled segments.
TVisualDigit* NewDigitBox(TPage& Page, const TFormStyles& Styles, TRectF Rect, TVisualDigitType Type,
                          const QString& Value);

// The page drawn as printed, on white paper at Dpi, the page's centre at the image's centre.
QImage RenderSheet(TPage& Page, double Dpi);

// Page millimetres to the pixels of a picture that RenderSheet drew of the page.
QTransform PageToPicture(const TPage& Page);

// Encodes Image into the file in the format its extension names (JPEG at Quality); raises
// std::runtime_error when the file cannot be written.
void SaveImage(const QImage& Image, const QString& FileName, int Quality = 90);
