#include "reading/ScanPages.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

QString ScanPagePath(const QString& File, int Number)
{
    return File + u'/' + QString::number(Number);
}

TScanFilePage ScanPageOf(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(u'/');
    bool number = false;
    const int page = slash < 0 ? 0 : Path.mid(slash + 1).toInt(&number);
    // A real file may well be named by a number: only a name below a regular file is a page.
    if (!number || page < 1 || QString::number(page) != Path.mid(slash + 1) || !QFileInfo(Path.left(slash)).isFile())
        return {Path, 0};
    return {Path.left(slash), page};
}

namespace {

// Far more pages than any batch of sheets, and few enough to list: a damaged file may announce
// any number.
constexpr int kMostPages = 10000;

} // namespace

QStringList ScanPagesOf(const QString& File)
{
    const QString suffix = QFileInfo(File).suffix().toLower();
    if (suffix != u"tif" && suffix != u"tiff")
        return {File};
    QImageReader reader(File);
    const int count = std::min(reader.imageCount(), kMostPages);
    if (count < 2)
        return {File};
    QStringList pages;
    for (int i = 1; i <= count; ++i)
        pages << ScanPagePath(File, i);
    return pages;
}
