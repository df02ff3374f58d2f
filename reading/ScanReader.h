#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class TCancellation;

// One of the program's own readers of a form of scanned file (JPEG, PNG, TIFF of the forms Qt
// holds in another form first), which decodes it with the form's library straight into the
// readers' form (model/QuickPixel.h). The header is read first, so that the memory the picture
// takes is known before any of it is decoded; a reader that does not take the file leaves it to
// Qt's decoding.
class TScanReader {
public:
    TScanReader() = default;
    virtual ~TScanReader() = default;
    TScanReader(const TScanReader&) = delete;
    TScanReader& operator=(const TScanReader&) = delete;

    // Reads the header: true for a picture of a form this reader takes. Size and Format tell it
    // then.
    virtual bool ReadHeader() = 0;
    // When ReadHeader is false for a picture whose samples lie in a layout that no decoder of the
    // program reads right: that layout, as the header tells it. The file is then refused, never
    // left to a decoder that would read it wrong. Empty for every other file.
    QString UnreadableLayout() const { return fUnreadableLayout; }
    QSize Size() const { return fSize; }
    QImage::Format Format() const { return fFormat; }
    // The memory the decoding holds besides the picture.
    virtual int64_t DecoderBytes() const = 0;

    // Decodes into Picture, whose memory is used again when its size and form fit; false for a
    // damaged file and when Cancel is set meanwhile.
    bool Read(QImage& Picture, const TCancellation& Cancel);

protected:
    // Decodes into Picture, of the header's size and form.
    virtual bool Decode(QImage& Picture, const TCancellation& Cancel) = 0;

    QSize fSize;
    QImage::Format fFormat = QImage::Format_Invalid;
    QString fUnreadableLayout;
};
