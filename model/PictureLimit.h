#pragma once

#include <cstdint>

class QImage;
class QImageReader;

// The one limit on the size of every picture the program makes or decodes: 2^28 pixels, a
// gibibyte of 32-bit pixels. A scan of the largest page the program prints (A2) at 600 dpi has
// 139 million; a page picture a script asks for at any scale must fit as well.
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// Whether a picture of Width x Height pixels has any pixels and stays within the limit.
bool WithinPictureLimit(int64_t Width, int64_t Height);

// Decodes the picture Reader reads into Image, whose memory is used again when its size and
// format fit. A picture whose header announces more pixels than the limit is refused before
// anything is decoded; the decoders themselves refuse to allocate beyond it (for formats whose
// header tells no size). False, with Image in no defined state, when nothing usable was decoded.
bool ReadPicture(QImageReader& Reader, QImage& Image);
