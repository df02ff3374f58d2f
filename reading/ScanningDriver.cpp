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

std::vector<const TPage*> InputPages(const TProject& Project)
{
    std::vector<const TPage*> pages;
    for (const auto& child : Project.PageContainer()->list())
        if (auto* page = dynamic_cast<const TPage*>(child.get()); page && page->PageKind() == pkInput)
            pages.push_back(page);
    return pages;
}

// The decoded, turned image as a 32-bit working bitmap; nothing for a file that cannot be read
// or decodes to less than 2 x 2 pixels.
std::optional<QImage> LoadWorkingBitmap(const QString& FileName, TPageRotation Rotation)
{
    // Opening a pipe or a device would block until somebody writes to it.
    if (!QFileInfo(FileName).isFile())
        return std::nullopt;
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
std::optional<TQuorimaMatris3D> MatchPage(const TPage& Page, const TCorners& Found, TQuickPixel& Q,
                                          const TScanOptions& Options)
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
            if (IsIDEqualence(code, ScanCode(code, Q, *m, Options.Debug), Options.OwnIdentifier)
                || (order == 0 && Options.Accept_Inapt))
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

// The folder itself or a folder below it; both canonical (existing) paths.
bool IsWithin(const QString& Path, const QString& Folder)
{
    return !Folder.isEmpty() && (Path == Folder || Path.startsWith(Folder + u'/'));
}

// The debug image of a scanned file: the scanned file's own name, extension included, in the
// debug folder. Nothing when debugging is off, or when the image would land in the scan folder
// (it would replace a scan, or be read as one) or on the scanned file itself.
std::optional<QString> DebugImagePath(const TScanOptions& Options, const QString& FileName)
{
    if (!(Options.Debug || Options.DebugTrace) || Options.DebugFolder.isEmpty() || !QDir().mkpath(Options.DebugFolder))
        return std::nullopt;
    const QString folder = QFileInfo(Options.DebugFolder).canonicalFilePath();
    const QString scanFolder = Options.ScanFolder.isEmpty() ? QString() : QFileInfo(Options.ScanFolder).canonicalFilePath();
    const QString target = QDir(folder).filePath(QFileInfo(FileName).fileName());
    if (folder.isEmpty() || IsWithin(folder, scanFolder) || QFileInfo(target).canonicalFilePath() == QFileInfo(FileName).canonicalFilePath())
        return std::nullopt;
    return target;
}

TSheetReading ReadZWFFile(const TProject& Project, const QString& _file)
{
    TSheetReading reading;
    reading.replaces = true;
    QString identifier;
    if (!QFileInfo(_file).isFile())
        return reading;
    try {
        identifier = reading.table.LoadFromFile(_file);
    } catch (const EQuorimaError&) {
        return reading; // a damaged file is no scan at all
    }
    // "project|page|sheet...": the key drops the page, the page part drops the sheet.
    const qsizetype first = identifier.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : identifier.indexOf(u'|', first + 1);
    const std::vector<const TPage*> pages = InputPages(Project);
    if (pages.empty())
        return reading;
    reading.state = dsInapt;
    if (second < 0)
        return reading;
    reading.identifier = identifier.left(first) + identifier.mid(second);
    const QString pagePart = identifier.left(second);
    for (const TPage* page : pages)
        if (pagePart == page->ProjectPageIdentifier()->identifier()) {
            reading.state = dsSuccess;
            break;
        }
    return reading;
}

TSheetReading ReadImageFile(const TProject& Project, const QString& _file, const TScanOptions& Options)
{
    TSheetReading reading;
    std::optional<QImage> bitmap = LoadWorkingBitmap(_file, Options.PageRotation);
    if (!bitmap)
        return reading;
    TQuickPixel q(*bitmap);
    for (const TPage* page : InputPages(Project)) {
        reading.state = dsUnSuccess;
        const bool portrait = page->PageOrientation() == poPortrait;
        const double L = portrait ? page->Size()->Y() : page->Size()->X();
        const double lineWidth = page->MatchPointsLineWidth();
        TCorners found{};
        if (!FindEyes(*bitmap, found[0], found[1], found[2], found[3], Options.Debug, Options.DebugTrace, portrait,
                      2 * lineWidth / L, (page->MatchPointsRadius() - 3 * lineWidth) / L, Options.EyeMode)) {
            reading.marksMissed = reading.marksMissed || !Options.EyeMode;
            continue;
        }
        reading.state = dsInapt;
        const std::optional<TQuorimaMatris3D> m = MatchPage(*page, found, q, Options);
        if (!m)
            continue;
        const THashArray sheet = ScanCode(*page->ExampleIdentifier(), q, *m, Options.Debug);
        reading.state = dsSuccess;
        reading.identifier = QStringLiteral("%1|%2").arg(Project.Name(), TMiniHash::HashArrayToHex(sheet));
        BuildScanDataTable(*page, reading.table, *m, q, Options.Debug);
        break;
    }
    if (const std::optional<QString> path = DebugImagePath(Options, _file))
        bitmap->save(*path, "BMP"); // BMP data under the scanned file's own name and extension
    return reading;
}

} // namespace

TScanOptions ScanOptionsOf(const TQuorima& Quorima, TPageRotation PageRotation, bool Accept_Inapt,
                           bool OwnIdentifier, bool EyeMode)
{
    return {PageRotation, Accept_Inapt, OwnIdentifier, EyeMode, Quorima.debug(), Quorima.DebugTrace(),
            Quorima.DebugFolderLocation(), Quorima.ScanFolderLocation()};
}

TSheetReading ReadScanFile(const TProject& Project, const QString& _file, const TScanOptions& Options)
{
    if (QFileInfo(_file).suffix().toLower() == u"zwf")
        return ReadZWFFile(Project, _file);
    return ReadImageFile(Project, _file, Options);
}

TDocumentNodeBridge StoreSheetReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                      bool OwnIdentifier)
{
    TDocumentNodeBridge bridge{Reading.state, Reading.identifier};
    if (Reading.state != dsSuccess)
        return bridge;
    TScanDataTable& table = SheetTable(*Project.ScanDataTables(), bridge, OwnIdentifier && !Reading.replaces);
    if (Reading.replaces)
        table.Clear();
    const TOrderedDictionary<QString>& values = Reading.table.DataTable();
    for (int i = 0; i < values.Count(); ++i)
        table.WriteValue(values.KeyAt(i), values.ValueAt(i));
    table.FullFileName = _file;
    return bridge;
}

TDocumentNodeBridge ScanFile(TQuorima& Quorima, const QString& _file, TPageRotation PageRotation, bool Accept_Inapt,
                             bool OwnIdentifier, bool EyeMode)
{
    TProject* project = Quorima.Project();
    if (!project)
        return {dsUnSuccess, {}};
    const TScanOptions options = ScanOptionsOf(Quorima, PageRotation, Accept_Inapt, OwnIdentifier, EyeMode);
    return StoreSheetReading(*project, _file, ReadScanFile(*project, _file, options), OwnIdentifier);
}

TDocumentNodeBridge Scan_ZWF_file(TQuorima& Quorima, const QString& _file)
{
    TProject* project = Quorima.Project();
    if (!project)
        return {dsUnSuccess, {}};
    return StoreSheetReading(*project, _file, ReadZWFFile(*project, _file), false);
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
    // Without QDir::System the listing holds regular files and links to them only.
    QDirIterator it(path, QDir::Files | QDir::Hidden,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = it.fileName();
        // A link to a device passes the listing's filter: what it points at decides.
        if (!it.fileInfo().isFile())
            continue;
        if (std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& p) { return p.match(name).hasMatch(); }))
            files << file;
    }
    return files;
}
