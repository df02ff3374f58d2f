#include "shell/ImageList.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>

namespace {

const char* const kShownIndex = "ImageIndex";

QPixmap Transparent(int Size)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon TImageList::Icon(int Index) const
{
    return Index >= 0 && Index < Count() ? fIcons[size_t(Index)] : QIcon();
}

void TImageList::Show(QAbstractButton& Button, int Index) const
{
    Button.setIcon(Icon(Index));
    Button.setProperty(kShownIndex, Index);
}

int TImageList::ShownIndex(const QAbstractButton& Button)
{
    const QVariant index = Button.property(kShownIndex);
    return index.isValid() ? index.toInt() : -1;
}

QIcon TileIcon(const QString& Text, const QColor& Colour, int Size)
{
    QPixmap pixmap = Transparent(Size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour);
    p.drawRoundedRect(QRectF(1, 1, Size - 2, Size - 2), Size / 6.0, Size / 6.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, Size / (Text.size() > 3 ? 4 : 3)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, Text);
    return QIcon(pixmap);
}

QIcon DotIcon(const QColor& Colour, int Size)
{
    QPixmap pixmap = Transparent(Size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Colour.darker(150), Size / 8.0));
    p.setBrush(Colour);
    const double inset = Size / 5.0;
    p.drawEllipse(QRectF(inset, inset, Size - 2 * inset, Size - 2 * inset));
    return QIcon(pixmap);
}
