#pragma once

#include <QByteArray>

struct TExportSheet;

// Excel 97-2003 workbooks (BIFF8 records in a compound document) of one sheet: captions in bold
// on the first row, the rows below, then the footer. Numbers go as numbers, Booleans as Booleans,
// everything else as text through the shared string table.
class TXlsWriter {
public:
    TXlsWriter() = delete;

    // Raises EFileError for more than 65536 rows or 256 columns, which the format cannot hold.
    static QByteArray Workbook(const TExportSheet& Sheet);
    // The compound document holding Stream under the name "Workbook".
    static QByteArray CompoundDocument(const QByteArray& Stream);
};
