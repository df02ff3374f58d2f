#pragma once

#include <QString>
#include <QStringList>

#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "reading/ReadingBudget.h"
#include "reading/ReadingTypes.h"

class TProject;

// How the files of one walk are read: the scan window's choices and the debug settings, taken
// once so that the reading itself needs neither the application object nor the window.
struct TScanOptions {
    TPageRotation PageRotation = prCW0;
    // Takes an upright sheet whatever its page code says.
    bool Accept_Inapt = false;
    // Gives every file a table of its own under a new GUID.
    bool OwnIdentifier = false;
    // Allows the corner dialog: such a reading runs on the window's thread, which opens it.
    bool EyeMode = false;
    bool Debug = false;
    bool DebugTrace = false;
    QString DebugFolder{};
    // Debug images are never written into the scan folder, where they would replace or join the
    // scans themselves.
    QString ScanFolder{};

    bool operator==(const TScanOptions&) const = default;
};
// Choices (rotation, modes) with the debug settings and the scan folder of Quorima.
TScanOptions ScanOptionsOf(const TQuorima& Quorima, TScanOptions Choices);

// What reading one file gave, before anything of it is stored in the project.
struct TSheetReading {
    TDocumentState state = dsUnSuccess;
    // The sheet key (or the ZWF key) once a page matched.
    QString identifier;
    TScanDataTable table;
    // A ZWF file's table replaces the one stored under its key; an image's readings only add the
    // links still missing there, so that the first file of a sheet wins.
    bool replaces = false;
    // The corner marks of some page were not found: with EyeMode the corner dialog would have been
    // asked, so the window's thread must read the file again with EyeMode on.
    bool marksMissed = false;
    // Why the file was not read, where its state alone does not tell.
    QString note{};
};

// Reads one scanned file (or one page of a file of several, reading/ScanPages.h) against the
// project's input pages without changing the project: an image is registered, identified and
// read, a ZWF file matched by its identifier. Never raises for a bad file, and reads only regular
// files. The picture's memory is taken from the reading budget (reading/ReadingBudget.h) before
// it is decoded; a picture whose header announces more pixels than the picture limit is not
// decoded, and its note names its size and the limit; nor is a picture whose samples no decoder of
// the program reads right, and its note tells how they lie. Debug marks go into a copy of the
// picture, saved as the debug image, so that debugging changes no reading. Safe on a worker thread
// as long as nobody changes the project's pages meanwhile and EyeMode is off. Cancel abandons the
// reading from another thread; what it then returns tells nothing.
TSheetReading ReadScanFile(const TProject& Project, const QString& _file, const TScanOptions& Options,
                           const TCancellation& Cancel = TCancellation::Never());

// Stores a reading in the project's scan result tables under its key (a new GUID with
// OwnIdentifier) and tells what became of the file. Runs on the window's thread, in file order.
TDocumentNodeBridge StoreSheetReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                      const TScanOptions& Options);

// Stores the reading of one file of a walk and records what became of the file among the
// project's scanned files (TProject::ScanDocumentsStates); on the window's thread, in file order.
// A file some page's corner marks of which were missed on a worker, where the corner dialog never
// opens, is read again here first with the dialog when CornerDialog allows it.
TDocumentNodeBridge StoreWalkReading(TProject& Project, const QString& _file, TSheetReading Reading,
                                     const TScanOptions& Options, bool CornerDialog);

// The outcomes to read again (bit 1 << state): successes, failures and inapt files.
constexpr int kAllOutcomes = (1 << dsSuccess) | (1 << dsUnSuccess) | (1 << dsInapt);
// Sets the project's scanned files whose states Mask holds to be read again; read again, the
// successes lose every result table of the project.
void ResetScanStates(TProject& Project, int Mask);

// Reads one scanned file into the open project's scan result tables and tells what became of it:
// dsSuccess (a page matched and the sheet was read), dsInapt (corner marks found, but no page
// matched the sheet's codes) or dsUnSuccess (no marks, or a file that cannot be read). Never
// raises for a bad file. ZWF files carry their readings and are matched by their identifier.
// Choices: the rotation and modes; the debug settings come from Quorima.
TDocumentNodeBridge ScanFile(TQuorima& Quorima, const QString& _file, const TScanOptions& Choices = {});
TDocumentNodeBridge Scan_ZWF_file(TQuorima& Quorima, const QString& _file);

// The file masks of the set kinds, "*.zwf;*.bmp;..." in the order of the kinds.
QString FileMasksToMasksString(TFileMasks FileMasks);
// Which folders a listing walks.
enum class TFolders : uint8_t { Top, WithSubfolders };
// The full paths of the regular files under path whose names match one of the ';'-separated
// masks, letter case ignored. Pipes, devices, sockets, dangling links and folders are never
// listed: reading one could block for ever or mean nothing.
QStringList GetFiles(const QString& path, const QString& Masks, TFolders Folders);
// The scans under path of the kinds FileMasks takes, as the scan window lists and reads them: the
// files in the order of the listing, a file of several pages as its pages (reading/ScanPages.h).
QStringList ScanPagesUnder(const QString& path, TFileMasks FileMasks, TFolders Folders);

// Reads every scan under path (subfolders as Folders says) of the kinds the file-mask setting
// takes into the open project, as the scan window reads its folder: on worker threads, one per
// core, within the reading budget; each reading stored and each file's state recorded in file
// order. With reset every result is dropped first and every file is to be read again, as the
// window's Start does. A file whose corner marks are not found opens the corner dialog when the
// AutoMode setting is off and Scan runs on the window's thread, where alone it may change the
// project.
void Scan(TQuorima& Quorima, const QString& path, TPageRotation PageRotation, TFolders subfolders, bool reset,
          bool Accept_Inapt, bool OwnIdentifier);

// One more than the largest number that the name (without extension) of a file under path of the
// masks is, so at least 1: a name counts when it is a decimal 64-bit integer, a sign allowed.
// Raises when a file is numbered with the largest 64-bit integer, which has no successor.
int64_t GetNewFileIndex(const QString& path, const QString& Masks, TFolders subfolders);
