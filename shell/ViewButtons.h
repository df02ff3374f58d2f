#pragma once

#include <QList>
#include <QString>

#include "shell/TableExport.h"

class QBoxLayout;
class QHBoxLayout;
class QToolButton;
class QWidget;
class TFrameDataSet;

// The square buttons of the windows' button bars. Tag tells the buttons that share a handler apart.
QToolButton* NewBarButton(QWidget* Parent, const char* Name, const QString& Text, int Tag = 0);
int ButtonTag(const QObject* Button);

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

// Asks for a file of the format's type and exports the view into it; false when the user cancels.
// Raises EFileError when the file cannot be written.
bool ExportDataSetView(const TFrameDataSet& View, TTableExportFormat Format, bool XlsxAsText);
