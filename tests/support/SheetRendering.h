#pragma once

#include <QImage>
#include <QString>
#include <QTransform>

#include "model/Page.h"

class TProject;

// A new portrait input page of the paper size at the end of the project's pages, its page code set.
TPage* NewPage(TProject& Project, TPageType Type);
// A new A4 portrait input page at the end of the project's pages, its page code set.
TPage* NewA4Page(TProject& Project);

// The page drawn as printed, on white paper at Dpi, the page's centre at the image's centre.
QImage RenderSheet(TPage& Page, double Dpi);

// Page millimetres to the pixels of a picture that RenderSheet drew of the page.
QTransform PageToPicture(const TPage& Page);

// Encodes Image into the file in the format its extension names (JPEG at Quality).
void SaveImage(const QImage& Image, const QString& FileName, int Quality = 90);
