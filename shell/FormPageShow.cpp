#include "shell/FormPageShow.h"

#include "model/Page.h"
#include "model/PageExport.h"
#include "shell/FramePage.h"
#include "shell/QuorimaPrinter.h"
#include "shell/WindowParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kToolIconSize = 32;
enum { kPrinterImage = 7 };

// A printer with a sheet coming out.
QIcon PrinterIcon()
{
    QPixmap pixmap(kToolIconSize, kToolIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 19, 14, 10));
    return QIcon(pixmap);
}

TImageList ToolImages()
{
    std::vector<QIcon> icons;
    for (const char* format : {"ZWF", "BMP", "JPG", "JPEG", "PNG", "TIF", "TIFF"})
        icons.push_back(TileIcon(QString::fromLatin1(format), QColor(0x2A, 0x6E, 0xBB), kToolIconSize));
    icons.push_back(PrinterIcon());
    return TImageList(std::move(icons));
}

} // namespace

TFormPageShow::TFormPageShow(QWidget* Parent) : QDialog(Parent), cxImageListSmall(ToolImages())
{
    setObjectName("FormPageShow");
    setWindowTitle(QStringLiteral("Page"));
    PrintPage = [](TPage& Page) { TQuorimaPrinter::PrintPage(*Page.Quorima(), Page); };

    PanelClose = NewNamed<QWidget>(this, "PanelClose");
    PanelClose->setFixedHeight(36);
    Button_ZWF = MakeToolButton("Button_ZWF", 0);
    Button_BMP = MakeToolButton("Button_BMP", 1);
    Button_JPG = MakeToolButton("Button_JPG", 2);
    Button_JPEG = MakeToolButton("Button_JPEG", 3);
    Button_PNG = MakeToolButton("Button_PNG", 4);
    Button_TIF = MakeToolButton("Button_TIF", 5);
    Button_TIFF = MakeToolButton("Button_TIFF", 6);
    ButtonPrint = MakeToolButton("ButtonPrint", kPrinterImage);
    auto* tools = new QHBoxLayout(PanelClose);
    tools->setContentsMargins(0, 1, 0, 1);
    tools->setSpacing(0);
    // The export buttons' tags are their pictures' indices.
    for (QPushButton* button : {Button_ZWF, Button_BMP, Button_JPG, Button_JPEG, Button_PNG, Button_TIF, Button_TIFF}) {
        tools->addWidget(button);
        const int tag = TImageList::ShownIndex(*button);
        connect(button, &QPushButton::clicked, this, [this, tag] { Button_ZWFClick(tag); });
    }
    tools->addStretch();
    tools->addWidget(ButtonPrint);
    connect(ButtonPrint, &QPushButton::clicked, this, &TFormPageShow::ButtonPrintClick);

    FramePage = new TFramePage(this);

    PanelModal = NewNamed<QWidget>(this, "PanelModal");
    PanelModal->setFixedHeight(38);
    QHBoxLayout* modal = NewOkCancelRow(*this, PanelModal, ButtonOk, ButtonCancel);
    PanelModal->setLayout(modal);
    modal->setContentsMargins(3, 3, 3, 3);
    ButtonOk->setText(QStringLiteral("Ok"));
    ButtonCancel->setText(QStringLiteral("Cancel"));
    for (QPushButton* button : {ButtonOk, ButtonCancel}) {
        button->setFixedSize(130, 28);
        button->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelClose);
    layout->addWidget(FramePage, 1);
    layout->addWidget(PanelModal);
    resize(1008, 729);
}

QPushButton* TFormPageShow::MakeToolButton(const char* Name, int Image)
{
    auto* button = NewNamed<QPushButton>(PanelClose, Name);
    button->setFixedSize(34, 34);
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    button->setAutoDefault(false);
    cxImageListSmall.Show(*button, Image);
    return button;
}

void TFormPageShow::ButtonPrintClick()
{
    TPage* page = FramePage->Page();
    if (!page || !FramePage->isVisibleTo(this) || !PrintPage)
        return;
    ReportFailures([&] { PrintPage(*page); });
}

void TFormPageShow::Button_ZWFClick(int Tag)
{
    static const TPictureFormat kPictures[] = {TPictureFormat::BMP, TPictureFormat::JPG, TPictureFormat::JPEG,
                                               TPictureFormat::PNG, TPictureFormat::TIF, TPictureFormat::TIFF};
    TPage* page = FramePage->Page();
    if (!page || Tag < 0 || Tag > 6)
        return;
    ReportFailures([&] {
        if (Tag == 0)
            exportAsZWF(*page);
        else
            exportAs(*page, kPictures[Tag - 1]);
    });
}
