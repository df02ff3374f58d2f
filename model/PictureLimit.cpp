#include "model/PictureLimit.h"

#include <QImage>
#include <QImageReader>

namespace {

// The decoders' own limit (in megabytes of the decoded picture) stands at 128 MB unless raised:
// below an A4 page at 600 dpi. Raised once for the whole program to the limit at 8 bytes a pixel,
// the widest format a decoder produces; the header check holds the pixels to the limit.
void RaiseDecoderLimit()
{
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(kMaxPicturePixels * 8 >> 20));
        return true;
    }();
    (void)raised;
}

} // namespace

bool WithinPictureLimit(int64_t Width, int64_t Height)
{
    return Width > 0 && Height > 0 && Width <= kMaxPicturePixels / Height;
}

bool ReadPicture(QImageReader& Reader, QImage& Image)
{
    RaiseDecoderLimit();
    const QSize announced = Reader.size();
    if (announced.isValid() && !WithinPictureLimit(announced.width(), announced.height()))
        return false;
    return Reader.read(&Image) && WithinPictureLimit(Image.width(), Image.height());
}
