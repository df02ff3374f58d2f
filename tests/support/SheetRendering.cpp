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

QImage RenderSheet(const TPage& Page, double Dpi)
{
    const double s = Dpi / 25.4;
    const double w = Page.Size()->X(), h = Page.Size()->Y();
    QImage image(int(std::lround(w * s)), int(std::lround(h * s)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.scale(s, s);
    Page.Draw(painter, nullptr, true, false, false);
    return image;
}

void SaveImage(const QImage& Image, const QString& FileName, int Quality)
{
    if (!Image.save(FileName, nullptr, Quality))
        throw std::runtime_error("cannot save " + FileName.toStdString());
}
