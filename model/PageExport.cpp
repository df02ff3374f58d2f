#include "model/PageExport.h"

#include "model/AtomicFile.h"
#include "model/MiniHash.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PictureLimit.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxPictureSide = 32767;
constexpr double kDialogScale = 10;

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

// FileName with Mask appended unless it ends with it already.
} // namespace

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

bool WritePicture(TPictureFormat Format, const QString& _file, const QImage& Picture)
{
    const TPictureFormatInfo& info = PictureFormatInfo(Format);
    return !Picture.isNull()
        && exportBitmapAs(WithExtension(_file, QString::fromLatin1(info.Mask)), QString::fromLatin1(info.Format), Picture);
}

// The file the user chose in the save dialog; empty, with Cancelled set, when the user cancelled.
QString SaveDialogFileName(const QString& FileTypeName, const QString& Mask, bool* Cancelled)
{
    QString file = ModalWindows().ExecuteSaveDialog(FileTypeName, Mask);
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

QImage exportAsBitmap(TPage& Page, double Scale)
{
    const double w = std::trunc(double(Page.Size()->X()) * Scale), h = std::trunc(double(Page.Size()->Y()) * Scale);
    // Scripts choose the scale: a picture beyond the program's limit is refused rather than
    // allocated and drawn.
    if (!(Scale > 0) || !(w >= 1 && w <= kMaxPictureSide) || !(h >= 1 && h <= kMaxPictureSide)
        || !WithinPictureLimit(int64_t(w), int64_t(h)))
        return {};
    const TProject* project = Page.Project();
    if (!project)
        return {};
    QImage picture(int(w), int(h), QImage::Format_RGB32);
    picture.fill(Qt::white);
    TSheetIdentifierScope sheet(Page);
    QPainter g(&picture);
    project->DrawPage(&Page, g, nullptr, picture.width(), picture.height(), true, true, false);
    return picture;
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

bool exportBitmapAs(const QString& FileName, const QString& _format, const QImage& Bitmap)
{
    // The encoders in the order the original platform lists them, with their extensions.
    static const struct { const char* Extensions; const char* Writer; } kEncoders[] = {
        {"*.BMP;*.DIB;*.RLE", "bmp"}, {"*.JPG;*.JPEG;*.JPE;*.JFIF", "jpeg"}, {"*.GIF", "gif"},
        {"*.TIF;*.TIFF", "tiff"}, {"*.PNG", "png"},
    };
    const QString format = _format.toUpper();
    for (const auto& encoder : kEncoders) {
        if (!QString::fromLatin1(encoder.Extensions).contains(format))
            continue;
        // Encoded whole in memory first: an encoder may seek (TIFF) and need not look at what its
        // writes return (libtiff reports a failed write only on its own error channel), while
        // bytes in memory are all there, and the save counts each one that reaches the disk.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, encoder.Writer);
        if (!writer.write(Bitmap))
            throw CannotWriteError(FileName, writer.errorString());
        SaveFileAtomically(FileName, encoded);
        return true;
    }
    return false;
}

bool exportAs(TPage& Page, TPictureFormat Format, bool* Cancelled)
{
    const TPictureFormatInfo& info = PictureFormatInfo(Format);
    const QString file = SaveDialogFileName(QString::fromLatin1(info.Info),
                                            QStringLiteral("*") + QString::fromLatin1(info.Mask), Cancelled);
    if (file.isEmpty())
        return false;
    return WritePicture(Format, file, exportAsBitmap(Page, kDialogScale));
}

bool exportDirectAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale)
{
    return WritePicture(Format, _file, exportAsBitmap(Page, Scale));
}

bool exportDirectExAs(TPage& Page, TPictureFormat Format, const QString& _file, double Scale,
                      bool _auto, double margin_left, double margin_top, double margin_right, double margin_bottom)
{
    return WritePicture(Format, _file,
                        exportExAsBitmap(Page, Scale, _auto, margin_left, margin_top, margin_right, margin_bottom));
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
    const QString file = SaveDialogFileName(QStringLiteral("Quorima Debug Format"), QStringLiteral("*.zwf"), Cancelled);
    return !file.isEmpty() && exportDirectAsZWF(Page, file);
}
