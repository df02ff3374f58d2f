#include "model/PageExport.h"

#include "model/AtomicFile.h"
#include "model/BackgroundExecutor.h"
#include "model/DrawingLook.h"
#include "model/EncodedBytes.h"
#include "model/MiniHash.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PictureLimit.h"
#include "model/PngWriter.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"

#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <optional>

namespace {

constexpr int kMaxPictureSide = 32767;
constexpr double kDialogScale = 10;
// The paper is laid a slice of rows at a time, with a look between two: the pages of a large
// picture are taken here.
constexpr size_t kPaperSlice = size_t(32) << 20;
// What an encoder takes besides the picture and the bytes it makes: a few rows, or, in the TIFF
// encoder, slices of the picture copied and converted 16 MB at a time.
constexpr size_t kEncoderWork = size_t(40) << 20;

// The page's sheet code carries a sheet identifier while the page is drawn, and its own text
// again afterwards, however the drawing ends.
class TSheetIdentifierScope {
public:
    explicit TSheetIdentifierScope(TPage& Page) : fCode(*Page.ExampleIdentifier()), fSaved(fCode.identifier())
    {
        fCode.Setidentifier(SheetIdentifier(Page));
    }
    ~TSheetIdentifierScope() { fCode.Setidentifier(fSaved); }
    TSheetIdentifierScope(const TSheetIdentifierScope&) = delete;
    TSheetIdentifierScope& operator=(const TSheetIdentifierScope&) = delete;

    // The locked identifier of the project, or a new one.
    static QString SheetIdentifier(const TPage& Page)
    {
        const TProject* project = Page.Project();
        return project && project->ExampleLock() ? project->ExampleLockIdentifier() : TMiniHash::GetExample();
    }

private:
    TVisual2DCODE& fCode;
    QString fSaved;
};

// Memory charged to a watch for as long as the holder lives; nothing without a watch.
class TChargedMemory {
public:
    explicit TChargedMemory(TExportWatch* Watch) : fWatch(Watch) {}
    ~TChargedMemory()
    {
        if (fWatch)
            fWatch->Release(fCharged);
    }
    TChargedMemory(const TChargedMemory&) = delete;
    TChargedMemory& operator=(const TChargedMemory&) = delete;

    void Charge(size_t Bytes)
    {
        if (!fWatch)
            return;
        fWatch->Charge(Bytes);
        fCharged += Bytes;
    }

private:
    TExportWatch* fWatch;
    size_t fCharged = 0;
};

// The size of the page's picture at Scale pixels per millimetre; an empty size when none is made
// (see exportAsBitmap).
QSize PictureSize(const TPage& Page, double Scale)
{
    const double w = std::trunc(double(Page.Size()->X()) * Scale), h = std::trunc(double(Page.Size()->Y()) * Scale);
    // Scripts choose the scale: a picture beyond the program's limit is refused rather than
    // allocated and drawn.
    if (!(Scale > 0) || !(w >= 1 && w <= kMaxPictureSide) || !(h >= 1 && h <= kMaxPictureSide)
        || !WithinPictureLimit(int64_t(w), int64_t(h)) || !Page.Project())
        return {};
    return QSize(int(w), int(h));
}

// The page drawn as printed into a new picture of Size on white paper, with the watch's look
// between two elements.
QImage DrawnPicture(TPage& Page, const QSize& Size, TExportWatch* Watch)
{
    QImage picture(Size, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    const auto look = [Watch] {
        if (Watch)
            Watch->Look();
    };
    const int sliceRows = int(std::clamp<qsizetype>(qsizetype(kPaperSlice) / picture.bytesPerLine(), 1, Size.height()));
    for (int top = 0; top < Size.height(); top += sliceRows) {
        look();
        std::memset(picture.scanLine(top), 0xFF, size_t(picture.bytesPerLine()) * size_t(std::min(sliceRows, Size.height() - top)));
    }
    TSheetIdentifierScope sheet(Page);
    const TDrawingLook drawing(look);
    {
        QPainter g(&picture);
        Page.Project()->DrawPageOnPrinter(&Page, g, Size.width(), Size.height());
    }
    drawing.RaiseFailure();
    return picture;
}

// The memory a picture of Size takes, with what its encoder takes besides (the bytes it makes
// keep within what the run has left then).
size_t PictureMemory(const QSize& Size)
{
    const size_t picture = size_t(Size.width()) * size_t(Size.height()) * 4;
    return picture + std::min(picture, kEncoderWork);
}

// The encoding's end of a save that the user stopped.
struct TSaveAbandoned {};

// Encodes Picture with the image writer Writer and saves it to FileName, atomically. Encoded whole
// in memory first: an encoder may seek (TIFF) and need not look at what its writes return (libtiff
// reports a failed write only on its own error channel), while bytes in memory are all there, and
// the save counts each one that reaches the disk. The encoded bytes keep within Budget; beyond
// it nothing is written and the room asked for is given back. Abandon ends the work where it is.
size_t EncodeAndSave(const QString& FileName, const char* Writer, const QImage& Picture, size_t Budget,
                     const std::atomic<bool>& Abandon)
{
    TEncodedBytes encoded(Budget, Abandon);
    QImageWriter writer(&encoded, Writer);
    const bool ownPng = std::strcmp(Writer, "png") == 0 && IsPngWritable(Picture);
    if (!(ownPng ? WritePng(encoded, Picture) : writer.write(Picture))) {
        if (Abandon.load() || encoded.Wanted() > 0)
            return encoded.Wanted();
        throw CannotWriteError(FileName, ownPng ? encoded.errorString() : writer.errorString());
    }
    SaveFileAtomically(FileName, encoded.Bytes(), [&Abandon] {
        if (Abandon.load())
            throw TSaveAbandoned();
    });
    return 0;
}

// EncodeAndSave, with a watch on a thread of its own, while this thread looks at the stop window
// every few milliseconds: encoders work long between two writes (PNG compresses megabytes for
// each block it writes), and a save waits for the disk. The user's stop ends the work at its next
// write; encoded bytes beyond what the run has left end it with the watch's refusal of that memory.
void SaveEncoded(const QString& FileName, const char* Writer, const QImage& Picture, TExportWatch* Watch)
{
    std::atomic<bool> abandon{false};
    if (!Watch) {
        EncodeAndSave(FileName, Writer, Picture, std::numeric_limits<size_t>::max(), abandon);
        return;
    }
    constexpr std::chrono::milliseconds kLookStep{10};
    const size_t budget = Watch->MemoryLeft();
    std::packaged_task<size_t()> work([&] { return EncodeAndSave(FileName, Writer, Picture, budget, abandon); });
    std::future<size_t> wanted = work.get_future();
    std::exception_ptr stop;
    {
        const TOwnedTask encoding([&work] { work(); });
        while (wanted.wait_for(kLookStep) != std::future_status::ready) {
            try {
                Watch->Look();
            } catch (...) {
                if (!stop)
                    stop = std::current_exception();
                abandon.store(true);
            }
        }
    }
    if (stop)
        std::rethrow_exception(stop);
    if (const size_t room = wanted.get(); room > 0) {
        // Past the run's limit: the watch refuses the memory ("Not enough memory.").
        Watch->Charge(room);
        Watch->Release(room);
        throw CannotWriteError(FileName, QString());
    }
}

} // namespace

// FileName with Mask appended unless it ends with it already.
QString WithExtension(const QString& FileName, const QString& Mask)
{
    return FileName.endsWith(Mask, Qt::CaseInsensitive) ? FileName : FileName + Mask;
}

namespace {

// The crop of a picture drawn with the page's current view set-up, clamped to the picture.
QRect CropRect(const TPage& Page, const QSize& Picture, double Scale, bool _auto, double ml, double mt, double mr,
               double mb)
{
    const auto nearest = [](double v) { return int(std::clamp(std::nearbyint(v), -1e9, 1e9)); };
    QRect crop;
    if (_auto) {
        if (!Page.HasBounds(true))
            return {};
        // The elements' box through the transform that drew them.
        const double s = Page.ActualScale();
        const TPointF t = Page.ActualTranslate();
        const double vx = Page.Actual_Visible_X(), vy = Page.Actual_Visible_Y();
        crop.setCoords(nearest((vx + ml + t.X) * s), nearest((vy + mt + t.Y) * s),
                       nearest((vx + Page.Actual_Visible_Width() - mr + t.X) * s) - 1,
                       nearest((vy + Page.Actual_Visible_Height() - mb + t.Y) * s) - 1);
    } else {
        const double w = Page.Size()->X(), h = Page.Size()->Y();
        crop.setCoords(nearest(Scale * ml), nearest(Scale * mt), nearest(Scale * (w - mr)) - 1,
                       nearest(Scale * (h - mb)) - 1);
    }
    // Margins that cross each other leave nothing (QRect would turn such a box around).
    return crop.isValid() ? crop.intersected(QRect(QPoint(0, 0), Picture)) : QRect();
}

// The part Crop of Picture in the picture's own memory, which must outlive it; a null image for
// an empty crop.
QImage PartOf(const QImage& Picture, const QRect& Crop)
{
    if (Crop.isEmpty())
        return {};
    return QImage(Picture.constScanLine(Crop.top()) + qsizetype(Crop.left()) * (Picture.depth() / 8), Crop.width(),
                  Crop.height(), Picture.bytesPerLine(), Picture.format());
}

// The crop of exportDirectExAs: relative to the drawn elements or to the picture's edges, and the
// four margins in millimetres.
struct TCrop {
    bool Auto;
    double Left;
    double Top;
    double Right;
    double Bottom;
};

// The page at Scale, cropped when asked, written in Format to _file with the format's extension;
// false, writing nothing, when no picture is made. A watch is charged the picture and its
// encoding before they are made.
bool WritePicture(TPage& Page, TPictureFormat Format, const QString& _file, double Scale,
                  const std::optional<TCrop>& Crop, TExportWatch* Watch)
{
    const QSize size = PictureSize(Page, Scale);
    if (size.isEmpty())
        return false;
    TChargedMemory memory(Watch);
    memory.Charge(PictureMemory(size));
    const QImage full = DrawnPicture(Page, size, Watch);
    const QImage picture =
        Crop && !full.isNull()
            ? PartOf(full, CropRect(Page, full.size(), Scale, Crop->Auto, Crop->Left, Crop->Top, Crop->Right, Crop->Bottom))
            : full;
    const TPictureFormatInfo& info = PictureFormatInfo(Format);
    return !picture.isNull()
        && exportBitmapAs(WithExtension(_file, QString::fromLatin1(info.Mask)), QString::fromLatin1(info.Format),
                          picture, Watch);
}

// The file the user chose in the save dialog for a file of Extension (".png"); empty, with
// Cancelled set, when the user cancelled.
QString SaveDialogFileName(const QString& FileTypeName, const QString& Extension, bool* Cancelled)
{
    const auto completed = [Extension](const QString& FileName) { return WithExtension(FileName, Extension); };
    QString file = ModalWindows().ExecuteSaveDialog(FileTypeName, QLatin1Char('*') + Extension, completed);
    if (Cancelled)
        *Cancelled = file.isEmpty();
    return file;
}

} // namespace

const TPictureFormatInfo& PictureFormatInfo(TPictureFormat Format)
{
    static const TPictureFormatInfo kFormats[] = {
        {".bmp", "BMP", "Windows Bitmap"},
        {".jpeg", "JPEG", "Joint Photographic Experts Group"},
        {".jpg", "JPG", "Joint Photographic Experts Group"},
        {".png", "PNG", "Portable Network Graphics"},
        {".tif", "TIF", "Tagged Image File Format"},
        {".tiff", "TIFF", "Tagged Image File Format"},
    };
    return kFormats[int(Format)];
}

QImage exportAsBitmap(TPage& Page, double Scale, TExportWatch* Watch)
{
    const QSize size = PictureSize(Page, Scale);
    return size.isEmpty() ? QImage() : DrawnPicture(Page, size, Watch);
}

QImage exportExAsBitmap(TPage& Page, double Scale, bool _auto, double margin_left, double margin_top,
                        double margin_right, double margin_bottom)
{
    const QImage full = exportAsBitmap(Page, Scale);
    if (full.isNull())
        return {};
    const QRect crop = CropRect(Page, full.size(), Scale, _auto, margin_left, margin_top, margin_right, margin_bottom);
    return crop.isEmpty() ? QImage() : full.copy(crop);
}

bool exportBitmapAs(const QString& FileName, const QString& _format, const QImage& Bitmap, TExportWatch* Watch)
{
    // The encoders in the order the original platform lists them, with their extensions.
    static const struct { const char* Extensions; const char* Writer; } kEncoders[] = {
        {"*.BMP;*.DIB;*.RLE", "bmp"}, {"*.JPG;*.JPEG;*.JPE;*.JFIF", "jpeg"}, {"*.GIF", "gif"},
        {"*.TIF;*.TIFF", "tiff"}, {"*.PNG", "png"},
    };
    const QString format = _format.toUpper();
    for (const auto& encoder : kEncoders) {
        if (QString::fromLatin1(encoder.Extensions).contains(format)) {
            SaveEncoded(FileName, encoder.Writer, Bitmap, Watch);
            return true;
        }
    }
    return false;
}

bool exportAs(TPage& Page, TPictureFormat Format, bool* Cancelled, TExportWatch* Watch)
{
    const TPictureFormatInfo& info = PictureFormatInfo(Format);
    const QString file = SaveDialogFileName(QString::fromLatin1(info.Info), QString::fromLatin1(info.Mask), Cancelled);
    if (file.isEmpty())
        return false;
    return WritePicture(Page, Format, file, kDialogScale, std::nullopt, Watch);
}

bool exportDirectAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale, TExportWatch* Watch)
{
    return WritePicture(Page, Format, _file, Scale, std::nullopt, Watch);
}

bool exportDirectExAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale,
                      bool _auto, double margin_left, double margin_top, double margin_right, double margin_bottom,
                      TExportWatch* Watch)
{
    return WritePicture(Page, Format, _file, Scale, TCrop{_auto, margin_left, margin_top, margin_right, margin_bottom},
                        Watch);
}

bool exportDirectAsZWF(TPage& Page, const QString& _file)
{
    const QString identifier = QStringLiteral("%1|%2").arg(Page.ProjectPageIdentifier()->identifier(),
                                                            TSheetIdentifierScope::SheetIdentifier(Page));
    TScanDataTable table;
    Page.WriteValuesToScanDataTable(table);
    table.SaveToFile(WithExtension(_file, QStringLiteral(".zwf")), identifier);
    return true;
}

bool exportAsZWF(TPage& Page, bool* Cancelled)
{
    const QString file = SaveDialogFileName(QStringLiteral("Quorima Debug Format"), QStringLiteral(".zwf"), Cancelled);
    return !file.isEmpty() && exportDirectAsZWF(Page, file);
}
