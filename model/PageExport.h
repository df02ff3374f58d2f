#pragma once

#include <QImage>
#include <QString>

#include <cstddef>

class TPage;

// Writing a page to a file: as a picture of the page as printed (with a sheet identifier in its
// sheet code), or as a ZWF file of the page's current values. Every operation returns whether a
// file was written; a cancelled dialog writes nothing. A file that cannot be written raises
// EFileError naming it and the reason, and an existing file of that name stays as it was. File
// names are given without extension.

enum class TPictureFormat { BMP, JPEG, JPG, PNG, TIF, TIFF };

// What a script run asks of a picture export: the memory the export takes is charged before it
// is taken (the picture and the encoder's work; the bytes it makes grow within MemoryLeft), and
// Look is called every few milliseconds while the page is drawn, encoded and written. Whatever
// Charge (past the run's limit) or Look (the user's stop) raises ends the export: nothing is
// written, and an existing file stays as it was. The picture is encoded and written on a thread
// of its own meanwhile; all of the watch is called on the export's thread. Without a watch an
// export charges nothing and runs to its end where it is called.
class TExportWatch {
public:
    virtual ~TExportWatch() = default;
    virtual void Charge(size_t Bytes) = 0;
    virtual void Release(size_t Bytes) = 0;
    virtual size_t MemoryLeft() const = 0;
    virtual void Look() = 0;
};

struct TPictureFormatInfo {
    const char* Mask;   // the extension appended to file names, ".png"
    const char* Format; // the encoder looked for, "PNG"
    const char* Info;   // the file type shown by the save dialog
};
const TPictureFormatInfo& PictureFormatInfo(TPictureFormat Format);

// The file an export of FileName writes: with the extension of Mask (".png") added, unless the
// name already ends with it in any letter case.
QString WithExtension(const QString& FileName, const QString& Mask);

// Through the save dialog, at 10 pixels per millimetre. Cancelled, when given, tells a cancelled
// dialog from a file that could not be written (both return false).
bool exportAs(TPage& Page, TPictureFormat Format, bool* Cancelled = nullptr, TExportWatch* Watch = nullptr);
// Scale: pixels per millimetre of the page.
bool exportDirectAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale,
                    TExportWatch* Watch = nullptr);
// Cropped: by margins (millimetres) inwards from the picture's edges, or, with _auto, from the box
// of the page's visible elements (negative margins widen it).
bool exportDirectExAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale,
                      bool _auto, double margin_left, double margin_top, double margin_right, double margin_bottom,
                      TExportWatch* Watch = nullptr);
bool exportAsZWF(TPage& Page, bool* Cancelled = nullptr);
bool exportDirectAsZWF(TPage& Page, const QString& _file);
// No SVG file is written.
inline bool exportAsSVG(TPage&) { return false; }

// The page as printed at Scale pixels per millimetre on opaque white, through the page rendering
// of its project; a null image for a page outside a project, when Scale is not a positive number
// or when the picture would exceed 32767 pixels a side or the program's picture limit in all.
// With a watch the page is drawn a band of rows at a time, looking between two bands.
QImage exportAsBitmap(TPage& Page, double Scale, TExportWatch* Watch = nullptr);
// The same cropped as exportDirectExAs says; a null image for an empty crop.
QImage exportExAsBitmap(TPage& Page, double Scale, bool _auto, double margin_left, double margin_top,
                        double margin_right, double margin_bottom);
// Writes Bitmap to FileName with the first encoder whose extensions contain _format (upper-cased):
// "JPG" and "JPEG" find the JPEG encoder, "TIF" and "TIFF" the TIFF one. Written atomically; false,
// writing nothing, when no encoder fits.
bool exportBitmapAs(const QString& FileName, const QString& _format, const QImage& Bitmap,
                    TExportWatch* Watch = nullptr);
