#include "shell/DialogParts.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSize>
#include <QWidget>
#include <algorithm>

QPushButton* NewButton(QWidget* Owner, const char* Name, const QString& Text, int Width, int Height)
{
    auto* button = new QPushButton(Text, Owner);
    button->setObjectName(QString::fromLatin1(Name));
    if (Width > 0)
        button->setFixedWidth(Width);
    if (Height > 0)
        button->setFixedHeight(Height);
    return button;
}

QAction* NewAction(QObject* Owner, const char* Name, const QString& Text)
{
    auto* action = new QAction(Text, Owner);
    action->setObjectName(QString::fromLatin1(Name));
    return action;
}

TButtonPanel NewButtonPanel(QWidget* Owner, int Height, const char* OkName, const QString& OkText,
                            const char* CancelName, QSize ButtonSize)
{
    TButtonPanel bottom;
    bottom.Panel = new QWidget(Owner);
    bottom.Panel->setObjectName(QStringLiteral("PanelBottom"));
    bottom.Panel->setFixedHeight(Height);
    bottom.Layout = new QHBoxLayout(bottom.Panel);
    bottom.Layout->setContentsMargins(4, 2, 4, 2);
    bottom.Ok = NewButton(bottom.Panel, OkName, OkText, ButtonSize.width(), ButtonSize.height());
    bottom.Cancel = NewButton(bottom.Panel, CancelName, QStringLiteral("Cancel"), ButtonSize.width(), ButtonSize.height());
    bottom.Layout->addStretch();
    bottom.Layout->addWidget(bottom.Ok);
    bottom.Layout->addWidget(bottom.Cancel);
    return bottom;
}

QFont DesignFont(int PixelSize)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(PixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont FontOfHeight(QFont Font, int Height)
{
    if (Height == 0)
        return Font;
    constexpr int kProbe = 100;
    constexpr int kMaxPixels = 1000;
    Font.setPixelSize(kProbe);
    const int cell = std::max(QFontMetrics(Font).height(), 1);
    const int64_t pixels = Height < 0 ? -int64_t(Height) : int64_t(Height) * kProbe / cell;
    Font.setPixelSize(int(std::clamp<int64_t>(pixels, 1, kMaxPixels)));
    return Font;
}
