#include "support/SheetRendering.h"

#include "model/Page.h"
#include "model/Project.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

TPage* NewA4Page(TProject& Project)
{
    auto* page = Project.PageContainer()->NewChild<TPage>(nullptr);
    page->SetPageType(ptA3);
    page->SetPageType(ptA4);
    Project.AdaptPagesIDS();
    return page;
}

QImage RenderSheet(TPage& Page, double Dpi)
{
    const double s = Dpi / 25.4;
    QImage image(int(std::lround(Page.Size()->X() * s)), int(std::lround(Page.Size()->Y() * s)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Page.Project()->DrawPage(&Page, painter, nullptr, image.width(), image.height(), true, false, false);
    return image;
}

void SaveImage(const QImage& Image, const QString& FileName, int Quality)
{
    if (!Image.save(FileName, nullptr, Quality))
        throw std::runtime_error("cannot save " + FileName.toStdString());
}
