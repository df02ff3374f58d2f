// Scanned files from users' folders, and the pages of a TIFF of several: whatever the bytes,
// reading ends in one of the three states.

#include "fuzz/FuzzTarget.h"

#include "model/Page.h"
#include "model/PageExport.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "reading/ScanPages.h"
#include "reading/ScanningDriver.h"
#include "support/AnswerSheet.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const char* const kSuffixes[] = {".png", ".jpg", ".bmp", ".tif", ".zwf"};

struct TScene {
    TQuorima Quorima;
    QTemporaryDir Dir;
    TPage* Page;

    TScene()
    {
        EnsureQtApplication();
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        Quorima.Project()->AssignName("Exam");
        Page = TAnswerSheet::Build(*Quorima.Project()).Page;
    }
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    TScene& scene = Scene();
    // The first byte picks the kind of file the rest is named as.
    const QString file = scene.Dir.filePath(QStringLiteral("input") + QString::fromLatin1(kSuffixes[Data[0] % 5]));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    out.write(reinterpret_cast<const char*>(Data + 1), qint64(Size - 1));
    out.close();
    // A TIFF of several pictures is read page by page: the first pages and the last.
    const QStringList pages = ScanPagesOf(file);
    for (qsizetype i = 0; i < pages.size(); i = i < 2 ? i + 1 : std::max(i + 1, pages.size() - 1)) {
        const TDocumentState state = ScanFile(scene.Quorima, pages[i]).state;
        if (state != dsSuccess && state != dsUnSuccess && state != dsInapt)
            __builtin_trap();
    }
    scene.Quorima.Project()->ScanDataTables()->Clear();
    return 0;
}

std::vector<QByteArray> FuzzSeeds()
{
    TScene& scene = Scene();
    const QImage sheet = RenderSheet(*scene.Page, 60);
    std::vector<QByteArray> seeds;
    const char* formats[] = {"PNG", "JPEG", "BMP", "TIFF"};
    for (int kind = 0; kind < 4; ++kind) {
        QByteArray bytes(1, char(kind));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::Append);
        sheet.save(&buffer, formats[kind]);
        seeds.push_back(bytes);
    }
    // PNG and TIFF in the forms the program's readers turn into the readers' form: 16-bit grey and
    // colour, indexes.
    for (const int kind : {0, 3}) {
        for (const QImage::Format form : {QImage::Format_Grayscale16, QImage::Format_RGBX64, QImage::Format_RGBA64, QImage::Format_Indexed8}) {
            QByteArray bytes(1, char(kind));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::Append);
            sheet.convertToFormat(form).save(&buffer, formats[kind]);
            seeds.push_back(bytes);
        }
    }
    // PNG of a chunk the picture is not made of that announces 2 GiB, before the picture's data
    // and after it.
    const QByteArray png = seeds[0].mid(1);
    QByteArray announcing("\x7F\xFF\xFF\xFFtEXtComment\0", 16);
    const qsizetype afterHeader = 8 + 25, beforeEnd = png.size() - 12;
    seeds.push_back(QByteArray(1, char(0)) + png.left(afterHeader) + announcing + png.mid(afterHeader));
    seeds.push_back(QByteArray(1, char(0)) + png.left(beforeEnd) + announcing + png.mid(beforeEnd));
    // TIFF of colour in separate planes, of 8 and 16 bits, in strips and in tiles.
    for (const uint16_t bits : {8, 16}) {
        for (const uint32_t tile : {0u, 64u}) {
            const TTiffForm form{.What = "sheet", .Photometric = PHOTOMETRIC_RGB, .Samples = 3, .Compression = COMPRESSION_ADOBE_DEFLATE,
                                 .Tile = tile, .Bits = bits, .Separate = true};
            const auto sample = [&sheet, bits](uint32_t X, uint32_t Y, uint16_t C) {
                const QRgb pixel = sheet.pixel(int(X), int(Y));
                const uint32_t value = uint32_t(C == 0 ? qRed(pixel) : C == 1 ? qGreen(pixel) : qBlue(pixel));
                return bits == 16 ? value * 257 : value;
            };
            seeds.push_back(QByteArray(1, char(3)) + TiffFile(form, uint32_t(sheet.width()), uint32_t(sheet.height()), sample));
        }
    }
    // A batch: the sheet, a blank page, the sheet turned.
    QImage blank(sheet.size(), QImage::Format_Grayscale8);
    blank.fill(255);
    const TTiffLayout layouts[] = {{false, false}, {true, true}};
    for (const TTiffLayout& layout : layouts)
        seeds.push_back(QByteArray(1, char(3)) + MultiPageTiffBytes({sheet, blank, sheet.mirrored(true, true)}, layout));
    const QString zwf = scene.Dir.filePath("seed");
    exportDirectAsZWF(*scene.Page, zwf);
    QFile file(zwf + ".zwf");
    file.open(QIODevice::ReadOnly);
    seeds.push_back(QByteArray(1, char(4)) + file.readAll());
    return seeds;
}
