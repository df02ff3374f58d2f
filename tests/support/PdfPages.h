#pragma once

#include <QString>
#include <QStringList>

// Renders every page of the PDF file into a PNG picture at Dpi with poppler's pdftoppm, as files
// Prefix-1.png, Prefix-2.png ...; returns their paths in page order. Throws when it cannot.
QStringList RenderPdf(const QString& Pdf, int Dpi, const QString& Prefix);
