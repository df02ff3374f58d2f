#include "reading/ScanningDriver.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/QuickPixel.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "reading/CodeReader.h"
#include "reading/CornerMarkFinder.h"
#include "reading/Homography.h"
#include "reading/PageReader.h"
#include "reading/Spiral.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTransform>
#include <QUuid>

#include <array>
#include <optional>

namespace {

using TCorners = std::array<TNV_FloatPoint2D, 4>;

std::vector<TPage*> InputPages(const TProject& Project)
{
    std::vector<TPage*> pages;
    for (const auto& child : Project.PageContainer()->list())
        if (auto* page = dynamic_cast<TPage*>(child.get()); page && page->PageKind() == pkInput)
            pages.push_back(page);
    return pages;
}

// The decoded, turned image as a 32-bit working bitmap; nothing for a file that cannot be read
// or decodes to less than 2 x 2 pixels.
std::optional<QImage> LoadWorkingBitmap(const QString& FileName, TPageRotation Rotation)
{
    // Read from the file itself: the decoder picks its plugin by the name's extension first (and
    // by the content when that fails), rather than asking every plugin about a memory copy.
    QImageReader reader(FileName);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return std::nullopt;
    if (Rotation != prCW0)
        image = image.transformed(QTransform().rotate(90.0 * int(Rotation)));
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return image;
}

// The design centres of the page's corner marks: left top, right top, right bottom, left bottom.
TCorners DesignCentres(const TPage& Page)
{
    const double w = Page.Size()->X(), h = Page.Size()->Y();
    const double inset = double(Page.MatchPointsMargin()) + Page.MatchPointsRadius();
    const double x = w / 2 - inset, y = h / 2 - inset;
    return {{{-x, -y}, {x, -y}, {x, y}, {-x, y}}};
}

// Searches the positions around the found marks and the four ways the sheet may lie for a
// transform under which the page code reads as this page's. Order k pairs image corner i with
// page corner (i - k) mod 4: upright, turned 90, 180 and 270 degrees clockwise.
std::optional<TQuorimaMatris3D> MatchPage(const TPage& Page, const TCorners& Found, TQuickPixel& Q, bool Debug,
                                          bool Accept_Inapt, bool OwnIdentifier)
{
    static const std::vector<QPoint> kOffsets = SquareSpiral(15);
    const TCorners design = DesignCentres(Page);
    const TVisual2DCODE& code = *Page.ProjectPageIdentifier();
    for (const QPoint& offset : kOffsets) {
        TCorners image;
        for (size_t i = 0; i < 4; ++i)
            image[i] = {Found[i].X + offset.x(), Found[i].Y + offset.y()};
        for (size_t order = 0; order < 4; ++order) {
            TCorners page;
            for (size_t i = 0; i < 4; ++i)
                page[i] = design[(i + 4 - order) % 4];
            const std::optional<TQuorimaMatris3D> m = ComputeHomography(page, image);
            if (!m)
                continue;
            if (IsIDEqualence(code, ScanCode(code, Q, *m, Debug), OwnIdentifier) || (order == 0 && Accept_Inapt))
                return m;
        }
    }
    return std::nullopt;
}

// The table the sheet's readings go into, stored in the project's set under its key.
TScanDataTable& SheetTable(TScanDataTables& Tables, TDocumentNodeBridge& Bridge, bool OwnIdentifier)
{
    if (OwnIdentifier)
        Bridge.identifier = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (TScanDataTable* present = Tables.ReadValue(Bridge.identifier))
        return *present;
    auto table = std::make_unique<TScanDataTable>();
    TScanDataTable& stored = *table;
    Tables.WriteValue(Bridge.identifier, table);
    return stored;
}

void SaveDebugImage(const TQuorima& Quorima, const QImage& Bitmap, const QString& FileName)
{
    const QString folder = Quorima.DebugFolderLocation();
    if (!(Quorima.debug() || Quorima.DebugTrace()) || folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // The scanned file's own name, extension included, holding BMP data.
    Bitmap.save(QDir(folder).filePath(QFileInfo(FileName).fileName()), "BMP");
}

} // namespace

TDocumentNodeBridge ScanFile(TQuorima& Quorima, const QString& _file, TPageRotation PageRotation, bool Accept_Inapt,
                             bool OwnIdentifier, bool EyeMode)
{
    TDocumentNodeBridge bridge{dsUnSuccess, {}};
    if (QFileInfo(_file).suffix().toLower() == u"zwf")
        return Scan_ZWF_file(Quorima, _file);
    TProject* project = Quorima.Project();
    std::optional<QImage> bitmap = project ? LoadWorkingBitmap(_file, PageRotation) : std::nullopt;
    if (!bitmap)
        return bridge;
    TQuickPixel q(*bitmap);
    for (TPage* page : InputPages(*project)) {
        bridge = {dsUnSuccess, {}};
        const bool portrait = page->PageOrientation() == poPortrait;
        const double L = portrait ? page->Size()->Y() : page->Size()->X();
        const double lineWidth = page->MatchPointsLineWidth();
        TCorners found{};
        if (!FindEyes(*bitmap, found[0], found[1], found[2], found[3], Quorima.debug(), Quorima.DebugTrace(), portrait,
                      2 * lineWidth / L, (page->MatchPointsRadius() - 3 * lineWidth) / L, EyeMode))
            continue;
        bridge.state = dsInapt;
        const std::optional<TQuorimaMatris3D> m = MatchPage(*page, found, q, Quorima.debug(), Accept_Inapt, OwnIdentifier);
        if (!m)
            continue;
        const THashArray sheet = ScanCode(*page->ExampleIdentifier(), q, *m, Quorima.debug());
        bridge.state = dsSuccess;
        bridge.identifier = QStringLiteral("%1|%2").arg(project->Name(), TMiniHash::HashArrayToHex(sheet));
        TScanDataTable& table = SheetTable(*project->ScanDataTables(), bridge, OwnIdentifier);
        table.FullFileName = _file;
        BuildScanDataTable(*page, table, *m, q, Quorima.debug());
        break;
    }
    SaveDebugImage(Quorima, *bitmap, _file);
    return bridge;
}

TDocumentNodeBridge Scan_ZWF_file(TQuorima& Quorima, const QString& _file)
{
    TDocumentNodeBridge bridge{dsUnSuccess, {}};
    TProject* project = Quorima.Project();
    if (!project)
        return bridge;
    TScanDataTable scratch;
    QString identifier;
    if (!QFileInfo(_file).isFile())
        return bridge;
    try {
        identifier = scratch.LoadFromFile(_file);
    } catch (const EQuorimaError&) {
        return bridge; // a damaged file is no scan at all
    }
    // "project|page|sheet...": the key drops the page, the page part drops the sheet.
    const qsizetype first = identifier.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : identifier.indexOf(u'|', first + 1);
    const std::vector<TPage*> pages = InputPages(*project);
    if (pages.empty())
        return bridge;
    bridge.state = dsInapt;
    if (second < 0)
        return bridge;
    bridge.identifier = identifier.left(first) + identifier.mid(second);
    const QString pagePart = identifier.left(second);
    for (TPage* page : pages) {
        if (pagePart != page->ProjectPageIdentifier()->identifier())
            continue;
        bridge.state = dsSuccess;
        TScanDataTable& table = SheetTable(*project->ScanDataTables(), bridge, false);
        table.Clear();
        for (int i = 0; i < scratch.DataTable().Count(); ++i)
            table.WriteValue(scratch.DataTable().KeyAt(i), scratch.DataTable().ValueAt(i));
        table.FullFileName = _file;
        break;
    }
    return bridge;
}

QString FileMasksToMasksString(TFileMasks FileMasks)
{
    static const char* const kMasks[] = {"*.zwf", "*.bmp", "*.jpg", "*.jpeg", "*.png", "*.tiff", "*.tif"};
    QStringList masks;
    for (int i = 0; i <= fmTIF; ++i)
        if (FileMasks & FileMaskBit(TFileMask(i)))
            masks << QString::fromLatin1(kMasks[i]);
    return masks.join(u';');
}

QStringList GetFiles(const QString& path, const QString& Masks, bool subfolders)
{
    QStringList files;
    if (path.isEmpty())
        return files;
    std::vector<QRegularExpression> patterns;
    for (const QString& mask : Masks.split(u';', Qt::SkipEmptyParts))
        patterns.emplace_back(QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = it.fileName();
        if (std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& p) { return p.match(name).hasMatch(); }))
            files << file;
    }
    return files;
}
