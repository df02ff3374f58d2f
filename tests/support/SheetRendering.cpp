#include "support/SheetRendering.h"

#include "model/Page.h"
#include "model/Project.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

TPage* NewPage(TProject& Project, TPageType Type)
{
    auto* page = Project.PageContainer()->NewChild<TPage>(nullptr);
    // A new page has the A4 type but no size yet: passing through another type makes the setter
    // size the page and lay out its marks.
    page->SetPageType(Type == ptA3 ? ptA4 : ptA3);
    page->SetPageType(Type);
    Project.AdaptPagesIDS();
    return page;
}

TPage* NewA4Page(TProject& Project)
{
    return NewPage(Project, ptA4);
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

QTransform PageToPicture(const TPage& Page)
{
    const double s = Page.ActualScale();
    const TPointF t = Page.ActualTranslate();
    return QTransform(s, 0, 0, s, s * t.X, s * t.Y);
}

void SaveImage(const QImage& Image, const QString& FileName, int Quality)
{
    if (!Image.save(FileName, nullptr, Quality))
        throw std::runtime_error("cannot save " + FileName.toStdString());
}
