// The print and export functions of the package: pages printed through the print dialog, and a
// page written to a picture or ZWF file without any dialog.

#include "scripting/PackageFamilies.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/WaitCursor.h"
#include "scripting/PackageCall.h"
#include "scripting/RunExportWatch.h"
#include "scripting/ScriptWrites.h"

#include <array>
#include <optional>
#include <utility>

namespace {

int PrintPage(TPackageCall& Call)
{
    Call.ExpectArgs(1);
    TPage* page = Call.Component<TPage>(1, wcPage);
    ModalWindows().PrintPage(Call.Quorima(), *page);
    return 0;
}

// Argument 2 chooses the input pages (true) or the output pages; argument 3 portrait paper.
int PrintPages(TPackageCall& Call)
{
    Call.ExpectArgs(3);
    const bool inputOutput = Call.Flag(2);
    const bool portrait = Call.Flag(3);
    auto* pages = dynamic_cast<TContainer*>(Call.Component(1));
    if (!pages || pages->ContainerType() != ctPages)
        throw EQuorimaError::FromMessageRow(wcPagesContainer);
    ModalWindows().PrintPages(Call.Quorima(), *pages, inputOutput, portrait);
    return 0;
}

// ---- direct exports -------------------------------------------------------------------------

// Only ASCII letters are lowered: the format names are ASCII, and "PNG" in any locale is "png".
QString AsciiLower(QString Text)
{
    for (QChar& c : Text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return Text;
}

// The picture format named by a script; nothing for "zwf" and for names not in the list.
std::optional<TPictureFormat> PictureFormatOf(const QString& Name)
{
    static const std::array<std::pair<const char16_t*, TPictureFormat>, 6> kFormats{{
        {u"bmp", TPictureFormat::BMP},
        {u"jpg", TPictureFormat::JPG},
        {u"jpeg", TPictureFormat::JPEG},
        {u"png", TPictureFormat::PNG},
        {u"tif", TPictureFormat::TIF},
        {u"tiff", TPictureFormat::TIFF},
    }};
    for (const auto& [name, format] : kFormats)
        if (Name == name)
            return format;
    return std::nullopt;
}

// The crop of exportDirectEx: relative to the drawn contents or to the picture's edges, and the
// four margins in millimetres.
struct TExportCrop {
    bool Auto;
    double Left;
    double Top;
    double Right;
    double Bottom;
};

// Writes the page of argument 1 as argument 3 names it, to the file of argument 2 with the
// format's extension. A link to something other than a page, or a format not in the list, writes
// nothing and raises nothing; an export that fails raises "Export error!".
int ExportDirect(TPackageCall& Call, const std::optional<TExportCrop>& Crop)
{
    const QString file = Call.FileName(2);
    const QString formatName = AsciiLower(Call.Text(3));
    const bool waitCursor = Call.Flag(4);
    const double scale = Call.Number(5);
    auto* page = dynamic_cast<TPage*>(Call.Component(1));
    if (!page)
        return 0;
    const std::optional<TPictureFormat> pictureFormat = PictureFormatOf(formatName);
    if (!pictureFormat && formatName != u"zwf")
        return 0;
    const QString mask = pictureFormat ? QString::fromLatin1(PictureFormatInfo(*pictureFormat).Mask) : QStringLiteral(".zwf");
    TScriptWrites::Of(Call.Host()).Check(WithExtension(file, mask), TScriptWrites::wWrite);
    bool written = false;
    TWaitCursor cursor(TWaitCursor::Animated, waitCursor);
    TRunExportWatch watch(Call.Host());
    if (!pictureFormat)
        written = exportDirectAsZWF(*page, file);
    else if (Crop)
        written = exportDirectExAs(*page, *pictureFormat, file, scale, Crop->Auto, Crop->Left, Crop->Top,
                                   Crop->Right, Crop->Bottom, &watch);
    else
        written = exportDirectAs(*page, *pictureFormat, file, scale, &watch);
    if (!written)
        throw EQuorimaError(QStringLiteral("Export error!"));
    return 0;
}

int ExportDirectPlain(TPackageCall& Call)
{
    Call.ExpectArgs(5);
    return ExportDirect(Call, std::nullopt);
}

int ExportDirectEx(TPackageCall& Call)
{
    Call.ExpectArgs(10);
    return ExportDirect(Call, TExportCrop{Call.Flag(6), Call.Number(7), Call.Number(8), Call.Number(9), Call.Number(10)});
}

} // namespace

void AddPrintFunctions(TPackageFunctionList& Functions)
{
    Functions.insert(Functions.end(), {
        {"printPage", PrintPage},
        {"printPages", PrintPages},
        {"exportDirect", ExportDirectPlain},
        {"exportDirectEx", ExportDirectEx},
    });
}
