#include "shell/ViewButtons.h"

#include "model/ModalWindows.h"
#include "shell/FrameDataSet.h"
#include "shell/WindowParts.h"

#include <QBoxLayout>
#include <QToolButton>

QToolButton* NewBarButton(QWidget* Parent, const char* Name, const QString& Text, int Tag)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setText(Text);
    button->setToolTip(Text);
    button->setFixedSize(34, 34);
    button->setProperty("tag", Tag);
    QFont font = button->font();
    font.setPixelSize(9);
    button->setFont(font);
    return button;
}

int ButtonTag(const QObject* Button)
{
    return Button ? Button->property("tag").toInt() : -1;
}

QList<QToolButton*> NewTableExportButtons(QWidget* Parent, QBoxLayout& Layout)
{
    static const char* const kNames[] = {"Button_HTML", "Button_XML", "Button_CSV", "Button_TXT", "Button_XLS",
                                         "Button_XLSX"};
    static const char* const kTexts[] = {"HTML", "XML", "CSV", "TXT", "XLS", "XLSX"};
    QList<QToolButton*> buttons;
    for (int tag = 0; tag < 6; ++tag) {
        buttons << NewBarButton(Parent, kNames[tag], QLatin1String(kTexts[tag]), tag);
        Layout.addWidget(buttons.last());
    }
    return buttons;
}

TTableButtonBar NewTableButtonBar(QWidget* Parent)
{
    auto* panel = NewNamed<QWidget>(Parent, "PanelClose");
    panel->setFixedHeight(36);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    QToolButton* functions = NewBarButton(panel, "ButtonFunctions", QStringLiteral("f(x)"));
    layout->addWidget(functions);
    return {panel, layout, functions, NewTableExportButtons(panel, *layout)};
}

bool ExportDataSetView(const TFrameDataSet& View, TTableExportFormat Format, bool XlsxAsText)
{
    const TTableExportFormatInfo& info = TableExportFormatInfo(Format);
    const QString file = ModalWindows().ExecuteSaveDialog(QLatin1String(info.Name), QLatin1String(info.Mask));
    if (file.isEmpty())
        return false;
    ExportToFile(View.ExportSheet(), Format, file, XlsxAsText);
    return true;
}
