#include "reading/ScanningDriver.h"

#include "model/AtomicFile.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/MiniHash.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PictureLimit.h"
#include "model/Project.h"
#include "model/QuickPixel.h"
#include "model/TextTables.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "model/WindowThread.h"
#include "reading/CodeReader.h"
#include "reading/CornerMarkFinder.h"
#include "reading/Homography.h"
#include "reading/PageMatch.h"
#include "reading/PageReader.h"
#include "reading/ReadingPipeline.h"
#include "reading/ScanDecoder.h"
#include "reading/ScanLevels.h"
#include "reading/ScanPages.h"
#include "reading/ThreadLease.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QThread>
#include <QTransform>
#include <QUuid>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// "The picture is too large: %s x %s pixels, more than the %s a scan may have!"
constexpr int kTooLargeMessage = 241;
// "The picture was not read: its pixels are stored in a form the program cannot read (%s)."
constexpr int kUnreadableLayoutMessage = 242;
// "No number is left for a new file in the folder "%s": a file there is already numbered %s."
constexpr int kNoNewFileNumberMessage = 491;
// "The same answer sheet as "%s": only the answers missing there were taken from this file."
constexpr int kSameSheetMessage = 400;
// "The same answer sheet as "%s": the answers of this file replaced those."
constexpr int kSameSheetReplacedMessage = 401;
// "Page %s"
constexpr int kPageCaption = 430;

std::vector<const TPage*> InputPages(const TProject& Project)
{
    std::vector<const TPage*> pages;
    for (const auto& child : Project.PageContainer()->list())
        if (auto* page = dynamic_cast<const TPage*>(child.get()); page && page->PageKind() == pkInput)
            pages.push_back(page);
    return pages;
}

// The pictures a thread decodes its scans into, kept from one file to the next within a walk
// (reading/ThreadLease.h): a picture of 35 MB for an A4 page at 300 dpi would otherwise be new
// memory for every file, which the system zeroes and maps in page by page, a good part of the
// time a sheet takes.
struct TScanPictures {
    QImage Decoded;
    QImage Scratch;

    int64_t Bytes() const { return Decoded.sizeInBytes() + Scratch.sizeInBytes(); }
    // Frees kept pictures of another size, which a reading of Size could not use again, before
    // its share of memory is taken: a thread never holds two pictures' worth at once.
    void FitFor(QSize Size)
    {
        if (Decoded.size() != Size)
            Decoded = QImage();
        if (Scratch.size() != Size)
            Scratch = QImage();
    }
};

// One page of a scan as the readers see it.
struct TScanPage {
    // As decoded (32-bit or 8-bit grey), turned by the reading.
    const QImage& Picture;
    TPageRotation Rotation;
    // The debug image the readings paint into, or none.
    QImage* Canvas;
};

QImage Turned(const QImage& Picture, TPageRotation Rotation)
{
    return Rotation == prCW0 ? Picture : Picture.transformed(QTransform().rotate(90.0 * int(Rotation)));
}

// The picture as a 32-bit image of its own, for the debug marks.
QImage DebugCanvas(const QImage& Picture, TPageRotation Rotation)
{
    if (Picture.format() == QImage::Format_Grayscale8)
        return Turned(Picture.convertToFormat(QImage::Format_RGB32), Rotation);
    return Rotation == prCW0 ? Picture.copy() : Turned(Picture, Rotation);
}

// What the reading says of a picture whose header announces more pixels than the picture limit.
TSheetReading TooLarge(QSize Size)
{
    TSheetReading reading;
    reading.note = FormatText(MessageText(kTooLargeMessage), {QString::number(Size.width()), QString::number(Size.height()),
                                                              QString::number(kMaxPicturePixels)});
    return reading;
}

// What the reading says of a picture whose samples lie in a layout no decoder of the program reads
// right.
TSheetReading Unreadable(const QString& Layout)
{
    TSheetReading reading;
    reading.note = FormatText(MessageText(kUnreadableLayoutMessage), {Layout});
    return reading;
}

// The folder itself or a path below it; both written alike (canonical, or clean).
bool IsWithin(const QString& Path, const QString& Folder)
{
    return !Folder.isEmpty() && (Path == Folder || Path.startsWith(Folder + u'/'));
}

// The file (or page) that an earlier reading of the sheet of key Key stored into Table, when it
// is another than _file: the first the walk recorded as read into it, or, for files read
// outside a walk, the file the table names.
QString EarlierFileOf(const TProject& Project, const QString& Key, const TScanDataTable& Table, const QString& _file)
{
    const TOrderedDictionary<TDocumentNodeBridge>& states = Project.ScanDocumentsStates;
    for (int i = 0; i < states.Count(); ++i)
        if (states.ValueAt(i).state == dsSuccess && states.ValueAt(i).identifier == Key && states.KeyAt(i) != _file)
            return states.KeyAt(i);
    return Table.FullFileName == ScanPageOf(_file).File ? QString() : Table.FullFileName;
}

// How a note names a scanned file: by its path below the scan folder, or in full outside it; a
// page of a file of several by its file and its number.
QString ShownFileName(const QString& Path, const TScanOptions& Options)
{
    const TScanFilePage page = ScanPageOf(Path);
    const QString folder = Options.ScanFolder.isEmpty() ? QString() : QDir::cleanPath(Options.ScanFolder);
    const QString file = IsWithin(QDir::cleanPath(page.File), folder) ? QDir(folder).relativeFilePath(page.File)
                                                                       : page.File;
    const QString shown = QDir::toNativeSeparators(file);
    return page.Number > 0 ? shown + QStringLiteral(", ") + FormatText(CaptionText(kPageCaption), {QString::number(page.Number)})
                           : shown;
}

// The table the sheet's readings go into, stored in the project's set under its key. A table an
// earlier file of the sheet filled is used again, and the bridge says which file that was.
TScanDataTable& SheetTable(TProject& Project, TDocumentNodeBridge& Bridge, const QString& _file, bool Replaces,
                           const TScanOptions& Options)
{
    TScanDataTables& tables = *Project.ScanDataTables();
    if (Options.OwnIdentifier && !Replaces)
        Bridge.identifier = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (TScanDataTable* present = tables.ReadValue(Bridge.identifier)) {
        Bridge.sameSheetAs = EarlierFileOf(Project, Bridge.identifier, *present, _file);
        if (!Bridge.sameSheetAs.isEmpty())
            Bridge.note = FormatText(MessageText(Replaces ? kSameSheetReplacedMessage : kSameSheetMessage),
                                     {ShownFileName(Bridge.sameSheetAs, Options)});
        return *present;
    }
    auto table = std::make_unique<TScanDataTable>();
    TScanDataTable& stored = *table;
    tables.WriteValue(Bridge.identifier, table);
    return stored;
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
        return ScanCode(*Page.ExampleIdentifier(), Q, Registration, Luma);
    return ReadSheetCode(Page, Found, Match, Registration, Q, Luma);
}

// Shows in the debug image where the codes were read: the searches, which try many positions,
// paint nothing, and the samples at the registration are painted once the sheet is known.
void PaintPageCodeSamples(const TPage& Page, TQuickPixel& Q, const TQuorimaMatris3D& Registration, const TBrightness& Luma)
{
    PaintCodeSamples(*Page.ProjectPageIdentifier(), Q, Registration, Luma);
    PaintCodeSamples(*Page.ExampleIdentifier(), Q, Registration, Luma);
}

TEyeOptions EyeOptionsOf(const TPage& Page, const TScanOptions& Options, const TCancellation& Cancel)
{
    const bool portrait = Page.PageOrientation() == poPortrait;
    const double L = portrait ? Page.Size()->Y() : Page.Size()->X();
    const double lineWidth = Page.MatchPointsLineWidth();
    return {portrait, 2 * lineWidth / L, (Page.MatchPointsRadius() - 3 * lineWidth) / L, Options.DebugTrace, &Cancel};
}

// The centres of the four marks as the user places them in the corner dialog, the found ones
// offered where they were found; nothing when the user leaves the dialog otherwise.
std::optional<TCorners> PlaceMarksByHand(const TScanPage& Page, const TEyeSearch& Search)
{
    std::array<QPointF, 4> points;
    std::array<bool, 4> placed;
    for (size_t i = 0; i < 4; ++i) {
        placed[i] = Search.Centres[i].has_value();
        points[i] = placed[i] ? QPointF(Search.Centres[i]->X, Search.Centres[i]->Y) : QPointF();
    }
    QImage shown = Page.Canvas ? *Page.Canvas : Turned(Page.Picture, Page.Rotation);
    if (ModalWindows().ExecuteEyeLocation(shown, points, placed) != TModalWindows::mrOk)
        return std::nullopt;
    TCorners corners;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = FloatPoint2D(points[i].x(), points[i].y());
    return corners;
}

// The corner marks of Page on the scan: as found, or, with EyeMode, as placed by hand when some
// are missing. Debug marks the found ones on the canvas.
std::optional<TCorners> LocateMarks(const TPage& Page, const TScanPage& Scan, TQuickPixel& Q, const TScanOptions& Options,
                                    const TCancellation& Cancel)
{
    const TEyeSearch search = FindEyes(Q, EyeOptionsOf(Page, Options, Cancel));
    if (Options.Debug && Scan.Canvas)
        for (const std::optional<TNV_FloatPoint2D>& centre : search.Centres)
            if (centre)
                DrawEyeMark(*Scan.Canvas, *centre);
    if (search.AllFound())
        return search.Found();
    if (Options.EyeMode)
        return PlaceMarksByHand(Scan, search);
    return std::nullopt;
}

// Reads one page of a scan against the project's input pages, in their order, until one matches.
TSheetReading ReadSheet(const TProject& Project, const TScanPage& Scan, const TScanOptions& Options,
                        const TCancellation& Cancel)
{
    TSheetReading reading;
    TQuickPixel q(Scan.Picture, int(Scan.Rotation), Scan.Canvas);
    for (const TPage* page : InputPages(Project)) {
        if (Cancel.Cancelled())
            return {};
        reading.state = dsUnSuccess;
        const std::optional<TCorners> found = LocateMarks(*page, Scan, q, Options, Cancel);
        if (Cancel.Cancelled())
            return {};
        if (!found) {
            reading.marksMissed = reading.marksMissed || !Options.EyeMode;
            continue;
        }
        reading.state = dsInapt;
        const TScanLevels levels = MeasureScanLevels(q, *found, PixelsPerMmOf(*found, DesignCentres(*page)),
                                                     {page->MatchPointsRadius(), page->MatchPointsLineWidth()});
        const TBrightness luma(kLumaWeights, levels);
        const std::optional<TPageMatch> match = MatchPage(*page, *found, q, {.Accept_Inapt = Options.Accept_Inapt, .OwnIdentifier = Options.OwnIdentifier}, luma);
        const std::optional<TQuorimaMatris3D> m = match ? Registration(*page, *found, *match) : std::nullopt;
        if (!m)
            continue;
        const std::optional<THashArray> sheet = SheetCode(*page, *found, *match, *m, q, Options.OwnIdentifier, luma);
        if (!sheet || Cancel.Cancelled())
            continue;
        if (Options.Debug)
            PaintPageCodeSamples(*page, q, *m, luma);
        if (BuildScanDataTable(*page, reading.table, *m, q, Options.Debug, levels) == TJudgement::PaperTooDark) {
            reading.table.Clear(); // set aside rather than read wrong
            break;
        }
        reading.state = dsSuccess;
        reading.identifier = QStringLiteral("%1|%2").arg(Project.Name(), TMiniHash::HashArrayToHex(*sheet));
        break;
    }
    return reading;
}

// BMP data under the scanned file's own name and extension, written whole or not at all: two scans
// of one name in different folders may be read at once. A debug image that cannot be written
// costs the reading nothing.
void SaveDebugImage(const QString& Path, const QImage& Canvas)
{
    try {
        SaveFileAtomically(Path, [&](QIODevice& File) {
            QImageWriter writer(&File, "BMP");
            if (!writer.write(Canvas))
                throw CannotWriteError(Path, writer.errorString());
        });
    } catch (const EQuorimaError&) {
    }
}

// The memory a reading of the page decoded by Decoder holds: the picture, the corner finder's
// class maps (a byte a pixel) and the debug image.
int64_t ReadingBytes(const TScanDecoder& Decoder, bool DebugImage)
{
    const QSize size = Decoder.Size();
    const int64_t pixels = size.isValid() ? int64_t(size.width()) * size.height() : kMaxPicturePixels;
    return Decoder.Bytes() + pixels * (1 + (DebugImage ? 4 : 0));
}

TSheetReading ReadImageFile(const TProject& Project, const TScanFilePage& Page, const TScanOptions& Options,
                            const TCancellation& Cancel)
{
    TScanDecoder decoder(Page, Cancel);
    if (!decoder.CanRead())
        return decoder.UnreadableLayout().isEmpty() ? TSheetReading{} : Unreadable(decoder.UnreadableLayout());
    // Refused before any of its memory is asked for.
    if (const QSize size = decoder.Size(); size.isValid() && !WithinPictureLimit(size.width(), size.height()))
        return TooLarge(size);
    const std::optional<QString> debugImage = DebugImagePath(Options, Page);
    TThreadLease<TScanPictures> pictures;
    pictures->FitFor(decoder.Size());
    const std::optional<TReadingBudget::TShare> share = ReadingBudget().Take(ReadingBytes(decoder, debugImage.has_value()), Cancel);
    if (!share || !decoder.Read(pictures->Decoded, pictures->Scratch))
        return {};
    QImage canvas = debugImage ? DebugCanvas(pictures->Decoded, Options.PageRotation) : QImage();
    TSheetReading reading = ReadSheet(Project, {pictures->Decoded, Options.PageRotation, debugImage ? &canvas : nullptr},
                                      Options, Cancel);
    if (debugImage && !Cancel.Cancelled())
        SaveDebugImage(*debugImage, canvas);
    return reading;
}

} // namespace

TScanOptions ScanOptionsOf(const TQuorima& Quorima, TScanOptions Choices)
{
    Choices.Debug = Quorima.debug();
    Choices.DebugTrace = Quorima.DebugTrace();
    Choices.DebugFolder = Quorima.DebugFolderLocation();
    Choices.ScanFolder = Quorima.ScanFolderLocation();
    return Choices;
}

TSheetReading ReadScanFile(const TProject& Project, const QString& _file, const TScanOptions& Options,
                           const TCancellation& Cancel)
{
    if (Cancel.Cancelled())
        return {};
    const TScanFilePage page = ScanPageOf(_file);
    if (page.Number == 0 && QFileInfo(_file).suffix().toLower() == u"zwf")
        return ReadZWFFile(Project, _file);
    return ReadImageFile(Project, page, Options, Cancel);
}

TDocumentNodeBridge StoreSheetReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                      const TScanOptions& Options)
{
    TDocumentNodeBridge bridge{Reading.state, Reading.identifier, Reading.note};
    if (Reading.state != dsSuccess)
        return bridge;
    TScanDataTable& table = SheetTable(Project, bridge, _file, Reading.replaces, Options);
    if (Reading.replaces)
        table.Clear();
    const TStringDictionary& values = Reading.table.DataTable();
    for (int i = 0; i < values.Count(); ++i)
        table.WriteValue(values.KeyAt(i), values.ValueAt(i));
    // A page of a file of several is read from the file, which is what a script may open.
    table.FullFileName = ScanPageOf(_file).File;
    return bridge;
}

TDocumentNodeBridge StoreWalkReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                     const TScanOptions& Options, bool CornerDialog)
{
    if (Reading.marksMissed && CornerDialog) {
        TScanOptions withDialog = Options;
        withDialog.EyeMode = true;
        Reading = ReadScanFile(Project, _file, withDialog);
    }
    const TDocumentNodeBridge outcome = StoreSheetReading(Project, _file, std::move(Reading), Options);
    Project.ScanDocumentsStates.AddOrSetValue(_file, outcome);
    return outcome;
}

void ResetScanStates(TProject& Project, int Mask)
{
    auto inMask = [Mask](TDocumentState State) { return (Mask & (1 << State)) != 0; };
    if (inMask(dsSuccess))
        Project.ScanDataTables()->Clear();
    for (int i = 0; i < Project.ScanDocumentsStates.Count(); ++i) {
        TDocumentNodeBridge& stored = Project.ScanDocumentsStates.ValueAt(i);
        if (inMask(stored.state))
            stored = {dsUnScanned, stored.identifier};
    }
}

TDocumentNodeBridge ScanFile(TQuorima& Quorima, const QString& _file, const TScanOptions& Choices)
{
    TProject* project = Quorima.Project();
    if (!project)
        return {dsUnSuccess, {}};
    const TScanOptions options = ScanOptionsOf(Quorima, Choices);
    return StoreSheetReading(*project, _file, ReadScanFile(*project, _file, options), options);
}

TDocumentNodeBridge Scan_ZWF_file(TQuorima& Quorima, const QString& _file)
{
    TProject* project = Quorima.Project();
    if (!project)
        return {dsUnSuccess, {}};
    return StoreSheetReading(*project, _file, ReadZWFFile(*project, _file), {});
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

QStringList GetFiles(const QString& path, const QString& Masks, TFolders Folders)
{
    QStringList files;
    if (path.isEmpty())
        return files;
    std::vector<QRegularExpression> patterns;
    for (const QString& mask : Masks.split(u';', Qt::SkipEmptyParts))
        patterns.emplace_back(QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
    // Without QDir::System the listing holds regular files and links to them only.
    QDirIterator it(path, QDir::Files | QDir::Hidden,
                    Folders == TFolders::WithSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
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

QStringList ScanPagesUnder(const QString& path, TFileMasks FileMasks, TFolders Folders)
{
    QStringList pages;
    // A path with a trailing delimiter lists the same files under the same names.
    for (const QString& file : GetFiles(QDir::cleanPath(path), FileMasksToMasksString(FileMasks), Folders))
        pages << ScanPagesOf(file);
    return pages;
}

void Scan(TQuorima& Quorima, const QString& path, TPageRotation PageRotation, TFolders subfolders, bool reset,
          bool Accept_Inapt, bool OwnIdentifier)
{
    TProject* project = Quorima.Project();
    if (!project)
        return;
    if (reset)
        ResetScanStates(*project, kAllOutcomes);
    const QStringList files = ScanPagesUnder(path, Quorima.FileMasks(), subfolders);
    TScanOptions options = ScanOptionsOf(Quorima, {.PageRotation = PageRotation, .Accept_Inapt = Accept_Inapt,
                                                   .OwnIdentifier = OwnIdentifier});
    options.ScanFolder = path;
    TReadingPipeline pipeline(*project, files, options, {QThread::idealThreadCount()});
    for (const QString& file : files)
        if (std::optional<TSheetReading> reading = pipeline.WaitForNext())
            // The dialog may switch the automatic mode on for the files after.
            StoreWalkReading(*project, file, std::move(*reading), options, !Quorima.AutoMode() && OnWindowThread());
}

int64_t GetNewFileIndex(const QString& path, const QString& Masks, TFolders subfolders)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    int64_t largest = 0;
    for (const QString& file : GetFiles(path, Masks, subfolders)) {
        const QString name = QFileInfo(file).completeBaseName();
        bool isNumber = false;
        const qlonglong number = decimal.match(name).hasMatch() ? name.toLongLong(&isNumber) : 0;
        if (isNumber)
            largest = std::max<int64_t>(largest, number);
    }
    if (largest == std::numeric_limits<int64_t>::max())
        throw EQuorimaError::FromMessageRow(kNoNewFileNumberMessage, {QDir::toNativeSeparators(path), QString::number(largest)});
    return largest + 1;
}
