#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

#include "shell/TableExport.h"

class QBoxLayout;
class QHBoxLayout;
class QIcon;
class QToolButton;
class QWidget;
class TFrameDataSet;

// The square picture buttons of the windows' button bars, with a tooltip that says what they do.
// Tag tells the buttons that share a handler apart.
QToolButton* NewBarButton(QWidget* Parent, const char* Name, const QIcon& Icon, const QString& ToolTip, int Tag = 0);
int ButtonTag(const QObject* Button);

// The buttons over the table views, each with its own name, picture and tooltip.
enum class TViewButton { Functions, Database, EditDatabaseMode, Find, Print, Clear, Delete, Table, Close };
QToolButton* NewViewButton(QWidget* Parent, TViewButton Button);
// What the button does, as its tooltip says it; also for the windows' own buttons of that kind.
QString ViewButtonToolTip(TViewButton Button);
// Makes each button of Buttons into the member it names, adding them to Layout in order.
struct TViewButtonPlace {
    QToolButton** Member;
    TViewButton Button;
};
void AddViewButtons(QWidget* Parent, QBoxLayout& Layout, std::initializer_list<TViewButtonPlace> Buttons);

// The pictures and tooltips of the export buttons: Format is the file type's name ("HTML",
// "JPEG"); a table view or a chart is exported, a page saved as a file of that type.
QIcon FileTypeIcon(const char* Format);
QString ExportToolTip(const char* Format);
QString PageExportToolTip(const char* Format);

// The button bar over a table's views: 36 pixels high, the functions button and the six export
// buttons on its left.
struct TTableButtonBar {
    QWidget* Panel;
    QHBoxLayout* Layout;
    QToolButton* Functions;
    QList<QToolButton*> Exports;
};
TTableButtonBar NewTableButtonBar(QWidget* Parent);

// The six export buttons of a data-set view (tags 0 to 5 in the order of TTableExportFormat),
// added to Layout.
QList<QToolButton*> NewTableExportButtons(QWidget* Parent, QBoxLayout& Layout);
// The seven export buttons of a shown page (tags 0 to 6: ZWF, BMP, JPG, JPEG, PNG, TIF, TIFF),
// added to Layout.
QList<QToolButton*> NewPageExportButtons(QWidget* Parent, QBoxLayout& Layout);

// Asks for a file of the format's type and exports the view into it; false when the user cancels.
// Raises EFileError when the file cannot be written.
bool ExportDataSetView(const TFrameDataSet& View, TTableExportFormat Format, bool XlsxAsText);
