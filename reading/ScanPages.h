#pragma once

#include <QString>
#include <QStringList>

// The pages a scanned file holds. Office scanners write a whole batch into one multi-page TIFF;
// each of its pages is a sheet of its own, read, counted and stored under its own state. A page
// is named by its file's path, a '/' and its number from 1: no file lies below a file, so the
// name is never that of a real one, and every list, dictionary and walk keyed by file paths
// takes pages as they are. A file of one picture is its only page and keeps its own path.
struct TScanFilePage {
    QString File;
    // From 1 for a page of a file of several pictures; 0 for a file of one.
    int Number = 0;
};

// The name of page Number (from 1) of File.
QString ScanPagePath(const QString& File, int Number);
// What a name from ScanPagesOf stands for: a page of a file of several pictures, or a file.
TScanFilePage ScanPageOf(const QString& Path);
// The pages of a scanned file in their order (at most 10000): the file itself unless it is a TIFF
// of several pictures.
QStringList ScanPagesOf(const QString& File);
