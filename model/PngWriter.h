#pragma once

#include <QImage>

class QIODevice;

// Writes the 32-bit pictures of page exports as PNG through the system's libpng, in the chunks and
// with the settings of Qt's own PNG writer (IHDR, pHYs, IDAT, IEND; 8-bit RGB, or RGBA for a
// picture with alpha), so the files are the bytes Qt would write. Qt's writer loses its row table
// when a write fails halfway, and an export that the user stops, or that runs past its memory,
// ends exactly so: here a failed write only ends the encoding.
bool IsPngWritable(const QImage& Picture);
// Picture must be IsPngWritable; false when a write to Device failed.
bool WritePng(QIODevice& Device, const QImage& Picture);
