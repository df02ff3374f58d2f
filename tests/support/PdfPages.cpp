#include "support/PdfPages.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <stdexcept>

QStringList RenderPdf(const QString& Pdf, int Dpi, const QString& Prefix)
{
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), Pdf, Prefix});
    if (!pdftoppm.waitForFinished(120000) || pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0)
        throw std::runtime_error("pdftoppm (poppler-utils) could not render " + Pdf.toStdString() + ": "
                                 + pdftoppm.readAllStandardError().toStdString() + pdftoppm.errorString().toStdString());
    // pdftoppm numbers the pages with as many digits as the last page number needs.
    const QFileInfo prefix(Prefix);
    QStringList pages = QDir(prefix.path()).entryList({prefix.fileName() + QStringLiteral("-*.png")}, QDir::Files);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(pages.begin(), pages.end(), numeric);
    for (QString& page : pages)
        page = QDir(prefix.path()).filePath(page);
    return pages;
}
