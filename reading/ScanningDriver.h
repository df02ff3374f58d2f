#pragma once

#include <QString>
#include <QStringList>

#include "model/Quorima.h"
#include "reading/ReadingTypes.h"

// Reads one scanned file into the open project's scan result tables and tells what became of it:
// dsSuccess (a page matched and the sheet was read), dsInapt (corner marks found, but no page
// matched the sheet's codes) or dsUnSuccess (no marks, or a file that cannot be read). Never
// raises for a bad file. ZWF files carry their readings and are matched by their identifier.
// Accept_Inapt takes an upright sheet whatever its page code says; OwnIdentifier gives every file
// a table of its own under a new GUID; EyeMode allows the corner dialog.
TDocumentNodeBridge ScanFile(TQuorima& Quorima, const QString& _file, TPageRotation PageRotation, bool Accept_Inapt,
                             bool OwnIdentifier, bool EyeMode);
TDocumentNodeBridge Scan_ZWF_file(TQuorima& Quorima, const QString& _file);

// The file masks of the set kinds, "*.zwf;*.bmp;..." in the order of the kinds.
QString FileMasksToMasksString(TFileMasks FileMasks);
// The full paths of the files under path (and its subfolders) whose names match one of the
// ';'-separated masks, letter case ignored.
QStringList GetFiles(const QString& path, const QString& Masks, bool subfolders);
