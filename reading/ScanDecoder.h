#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class TCancellation;
class TScanReader;
struct TScanFilePage;

// Decodes a scanned file into the form the readers take (model/QuickPixel.h): 8-bit grey stays
// 8-bit grey, a JPEG, a PNG and a TIFF of 16-bit samples, 8-bit indexes or separate planes are
// decoded straight into that form (reading/PngReader.h, reading/TiffReader.h), a TIFF whose samples
// no decoder of the program reads right is refused, any other picture is decoded by Qt and,
// unless it is grey or 32-bit already, converted to 32 bits (a grey palette to 8-bit grey), within
// its own memory where its form allows (indexes, premultiplied words). No picture holds more than
// its form for the readers while it is decoded, but for a few rows and a picture of bits. The
// pixels are those Qt's decoding and conversion to 32 bits give. The header is read when the
// decoder is made, so that the memory a picture takes is known before any of it is decoded.
class TScanDecoder {
public:
    // Cancel abandons the decoding from another thread: Read then fails, and nothing is written
    // on the standard error; a JPEG or PNG decoding ends soon, one of Qt's runs to its end.
    TScanDecoder(const QString& FileName, const TCancellation& Cancel);
    // One page of a file of several pictures (reading/ScanPages.h); a page the file does not hold
    // cannot be read.
    TScanDecoder(const TScanFilePage& Page, const TCancellation& Cancel);
    ~TScanDecoder();
    TScanDecoder(const TScanDecoder&) = delete;
    TScanDecoder& operator=(const TScanDecoder&) = delete;

    // Whether the file is a picture a decoder takes: nothing else is worth its memory.
    bool CanRead() const { return fReadable; }
    // A picture whose samples lie in a layout no decoder of the program reads right, which is
    // refused: that layout, as its header tells it; empty for every other file.
    QString UnreadableLayout() const { return fUnreadableLayout; }
    // The picture's size as its header tells it; invalid when it tells none.
    QSize Size() const { return fSize; }
    // The most memory the decoded picture takes, with what its decoding and conversion need
    // besides: from the picture limit when the header tells no size.
    int64_t Bytes() const;

    // Decodes into Picture, whose memory is used again when its size and form fit; Scratch holds
    // Qt's decoding where it is converted (and is used again the same way). False for a file that
    // cannot be read or decoded, a picture beyond the program's picture limit or smaller than
    // 2 x 2 pixels, and when cancelled; Picture is then in no defined state.
    bool Read(QImage& Picture, QImage& Scratch);

private:
    class TScanFile;
    // Reads the header with one of the program's own readers: false, the file read from its start
    // again, when that reader neither takes it nor knows it for one no decoder reads right.
    bool TakeHeader(std::unique_ptr<TScanReader> Reader);
    bool ReadWithQt(QImage& Picture, QImage& Scratch);

    const TCancellation& fCancel;
    std::unique_ptr<TScanFile> fFile;
    // The program's own reader of the file, when one takes it.
    std::unique_ptr<TScanReader> fReader;
    bool fReadable = false;
    QString fUnreadableLayout;
    QSize fSize;
    QImage::Format fFormat = QImage::Format_Invalid;
    int64_t fDecoderBytes = 0;
};
