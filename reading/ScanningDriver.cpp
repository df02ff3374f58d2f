#include "reading/ScanningDriver.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/PictureLimit.h"
#include "model/Project.h"
#include "model/QuickPixel.h"
#include "model/TextTables.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "reading/CodeReader.h"
#include "reading/CornerMarkFinder.h"
#include "reading/Homography.h"
#include "reading/PageMatch.h"
#include "reading/PageReader.h"
#include "reading/ScanLevels.h"
#include "reading/ScanPages.h"
#include "reading/ThreadLease.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>
#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// "The picture is too large: %s x %s pixels, more than the %s a scan may have!"
constexpr int kTooLargeMessage = 241;

std::vector<const TPage*> InputPages(const TProject& Project)
{
    std::vector<const TPage*> pages;
    for (const auto& child : Project.PageContainer()->list())
        if (auto* page = dynamic_cast<const TPage*>(child.get()); page && page->PageKind() == pkInput)
            pages.push_back(page);
    return pages;
}

// The pictures a thread reads its scans into, kept from one file to the next: a working image
// of 35 MB for an A4 page at 300 dpi would otherwise be new memory for every file, which the
// system zeroes and maps in page by page, a good part of the time a sheet takes.
struct TScanPictures {
    QImage Decoded;
    QImage Working;
};

bool IsWorkingFormat(QImage::Format Format)
{
    return Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32;
}

// Source as an opaque 32-bit image in Target, whose memory is used again when it fits.
void OpaqueCopy(const QImage& Source, QImage& Target)
{
    if (Target.size() != Source.size() || Target.format() != QImage::Format_RGB32)
        Target = QImage(Source.size(), QImage::Format_RGB32);
    QPainter painter(&Target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, Source);
}

// What the reading says of a picture whose header announces more pixels than the picture limit.
QString TooLargeNote(QSize Size)
{
    return FormatText(MessageText(kTooLargeMessage),
                      {QString::number(Size.width()), QString::number(Size.height()), QString::number(kMaxPicturePixels)});
}

// A page's picture as the readers take it, or why there is none where the state alone would not
// tell.
struct TWorkingBitmap {
    QImage* Bitmap = nullptr;
    QString Note{};
};

// The decoded, turned image of a page as a 32-bit working bitmap in one of Pictures; none for a
// file that cannot be read, decodes to less than 2 x 2 pixels or announces more than the
// program's picture limit (which the note then says).
TWorkingBitmap LoadWorkingBitmap(const TScanFilePage& Page, TPageRotation Rotation, TScanPictures& Pictures)
{
    // Opening a pipe or a device would block until somebody writes to it.
    if (!QFileInfo(Page.File).isFile())
        return {};
    // Read from the file itself: the decoder picks its plugin by the name's extension first (and
    // by the content when that fails), rather than asking every plugin about a memory copy.
    QImageReader reader(Page.File);
    reader.setAutoTransform(false);
    if (Page.Number > 0 && !reader.jumpToImage(Page.Number - 1))
        return {};
    if (const QSize announced = reader.size(); announced.isValid() && !WithinPictureLimit(announced.width(), announced.height()))
        return {nullptr, TooLargeNote(announced)};
    QImage& image = Pictures.Decoded;
    if (!ReadPicture(reader, image) || image.width() < 2 || image.height() < 2)
        return {};
    if (Rotation == prCW0 && IsWorkingFormat(image.format()))
        return {&image};
    if (Rotation != prCW0)
        Pictures.Working = image.transformed(QTransform().rotate(90.0 * int(Rotation)));
    else if (image.hasAlphaChannel())
        Pictures.Working = image.convertToFormat(QImage::Format_ARGB32);
    else
        OpaqueCopy(image, Pictures.Working);
    if (!IsWorkingFormat(Pictures.Working.format()))
        Pictures.Working.convertTo(Pictures.Working.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return {&Pictures.Working};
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
std::optional<QString> DebugImagePath(const TScanOptions& Options, const TScanFilePage& Page)
{
    if (!(Options.Debug || Options.DebugTrace) || Options.DebugFolder.isEmpty() || !QDir().mkpath(Options.DebugFolder))
        return std::nullopt;
    const QString& FileName = Page.File;
    const QString folder = QFileInfo(Options.DebugFolder).canonicalFilePath();
    const QString scanFolder = Options.ScanFolder.isEmpty() ? QString() : QFileInfo(Options.ScanFolder).canonicalFilePath();
    // Page n of a file of several: the file's name with "-n" before its extension.
    const QFileInfo info(FileName);
    const QString name = Page.Number > 0
        ? QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(Page.Number).arg(info.suffix())
        : info.fileName();
    const QString target = QDir(folder).filePath(name);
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

// The sheet's code: read with confidence, or, for personal identifiers (whose key is a GUID of
// its own), as it reads at the registration.
std::optional<THashArray> SheetCode(const TPage& Page, const TCorners& Found, const TPageMatch& Match,
                                    const TQuorimaMatris3D& Registration, TQuickPixel& Q, bool OwnIdentifier,
                                    const TBrightness& Luma)
{
    if (OwnIdentifier)
        return ScanCode(*Page.ExampleIdentifier(), Q, Registration, false, Luma);
    return ReadSheetCode(Page, Found, Match, Registration, Q, Luma);
}

// Shows in the debug image where the codes were read: the searches read without painting (a
// painted sample would change what the next search sees), so the samples at the registration
// are painted once the sheet is known.
void PaintCodeSamples(const TPage& Page, TQuickPixel& Q, const TQuorimaMatris3D& Registration, const TBrightness& Luma)
{
    ScanCode(*Page.ProjectPageIdentifier(), Q, Registration, true, Luma);
    ScanCode(*Page.ExampleIdentifier(), Q, Registration, true, Luma);
}

TSheetReading ReadImageFile(const TProject& Project, const TScanFilePage& Page, const TScanOptions& Options)
{
    TSheetReading reading;
    TThreadLease<TScanPictures> pictures;
    const TWorkingBitmap working = LoadWorkingBitmap(Page, Options.PageRotation, *pictures);
    QImage* bitmap = working.Bitmap;
    reading.note = working.Note;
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
        const TScanLevels levels = MeasureScanLevels(q, found, PixelsPerMmOf(found, DesignCentres(*page)),
                                                     {page->MatchPointsRadius(), lineWidth});
        const TBrightness luma(kLumaWeights, levels);
        const std::optional<TPageMatch> match = MatchPage(*page, found, q, Options.Accept_Inapt, Options.OwnIdentifier, luma);
        const std::optional<TQuorimaMatris3D> m = match ? Registration(*page, found, *match) : std::nullopt;
        if (!m)
            continue;
        const std::optional<THashArray> sheet = SheetCode(*page, found, *match, *m, q, Options.OwnIdentifier, luma);
        if (!sheet)
            continue;
        if (Options.Debug)
            PaintCodeSamples(*page, q, *m, luma);
        if (BuildScanDataTable(*page, reading.table, *m, q, Options.Debug, levels) == TJudgement::PaperTooDark) {
            reading.table.Clear(); // set aside rather than read wrong
            break;
        }
        reading.state = dsSuccess;
        reading.identifier = QStringLiteral("%1|%2").arg(Project.Name(), TMiniHash::HashArrayToHex(*sheet));
        break;
    }
    if (const std::optional<QString> path = DebugImagePath(Options, Page))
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
    const TScanFilePage page = ScanPageOf(_file);
    if (page.Number == 0 && QFileInfo(_file).suffix().toLower() == u"zwf")
        return ReadZWFFile(Project, _file);
    return ReadImageFile(Project, page, Options);
}

TDocumentNodeBridge StoreSheetReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                      bool OwnIdentifier)
{
    TDocumentNodeBridge bridge{Reading.state, Reading.identifier, Reading.note};
    if (Reading.state != dsSuccess)
        return bridge;
    TScanDataTable& table = SheetTable(*Project.ScanDataTables(), bridge, OwnIdentifier && !Reading.replaces);
    if (Reading.replaces)
        table.Clear();
    const TOrderedDictionary<QString>& values = Reading.table.DataTable();
    for (int i = 0; i < values.Count(); ++i)
        table.WriteValue(values.KeyAt(i), values.ValueAt(i));
    // A page of a file of several is read from the file, which is what a script may open.
    table.FullFileName = ScanPageOf(_file).File;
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
