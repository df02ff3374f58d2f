/*
 * Shows one table's records through a chain of models: TDataSetModel holds the copied rows,
 * TDataSetFilter sorts and filters them, and TDataSetGrouping adds group rows for the tree view.
 * Around the view sit three helpers. The indicator column draws check boxes that mirror the row
 * selection, the group panel takes column-header drags, and the footer sums the filtered records
 * per column. TFrameDataSet moves the table's cursor with the focused row and keeps the selection
 * across model resets. It also deletes identifiers from every project table by their stored text
 * and then rebuilds.
 */
#include "shell/FrameDataSet.h"

#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/QuorimaDialogs.h"
#include "model/ScriptBridge.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/WaitCursor.h"
#include "shell/ColumnFilter.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetGrouping.h"
#include "shell/DataSetModel.h"
#include "shell/DataSetSummary.h"
#include "shell/FailureReport.h"
#include "shell/FieldPresentation.h"
#include "shell/FilterBar.h"
#include "shell/GridTexts.h"
#include "shell/QuorimaPrinter.h"
#include "shell/WindowParts.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- TDataSetGridView -------------------------------------------------------------------------

TDataSetGridView::TDataSetGridView(QWidget* Parent) : QTreeView(Parent)
{
    // Set first and never replaced, so the static_cast in ColumnHeader is always valid.
    setHeader(new TDataSetHeader(this));
    // The frame goes around the indicator column as well (TFrameDataSet).
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("cxGridDBTableView"));
    // Group rows are expanded by RestoreSelection, so the user gets no branch decorations and
    // cannot collapse them.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
    header()->setSortIndicatorShown(true);
    header()->setStretchLastSection(false);
}

TDataSetHeader& TDataSetGridView::ColumnHeader() const
{
    return static_cast<TDataSetHeader&>(*header()); // set once, in the constructor
}

void TDataSetGridView::paintEvent(QPaintEvent* Event)
{
    QTreeView::paintEvent(Event);
    // Whatever repaints rows (scrolling, selecting, expanding, new records) repaints their boxes.
    if (Indicator)
        Indicator->update();
    // The placeholder text is drawn only when there are no rows, 8 pixels below the viewport's
    // top.
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     GridText(TGridText::NoDataToDisplay));
}

// ---- TIndicatorColumn ------------------------------------------------------------------------

TIndicatorColumn::TIndicatorColumn(TDataSetGridView& View, QWidget* Parent) : QWidget(Parent), fView(View)
{
    setObjectName(QStringLiteral("Indicator"));
    setFixedWidth(kWidth);
    // Registers itself so that the view's paintEvent repaints the boxes. A second indicator on the
    // same view would replace the first in this link.
    fView.Indicator = this;
}

int TIndicatorColumn::RowsTop() const
{
    // The offset at which the view's viewport starts, below its header, in this column's
    // coordinates; the corner above it is drawn like a header.
    return fView.viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
}

bool TIndicatorColumn::HasCheckBox(const QModelIndex& Row)
{
    // Only selectable rows get a box, so group rows and group footers have none if the model
    // leaves them unselectable.
    return Row.flags().testFlag(Qt::ItemIsSelectable);
}

QRect TIndicatorColumn::RowRect(const QModelIndex& Row) const
{
    const QRect cell = fView.visualRect(Row);
    // Takes only the vertical span of the row's cell in the view and the column's full width;
    // invalid when the view gives no rect for the row.
    return cell.isValid() ? QRect(0, RowsTop() + cell.top(), width(), cell.height()) : QRect();
}

QRect TIndicatorColumn::CheckBoxRect(const QModelIndex& Row) const
{
    const QRect row = RowRect(Row);
    // Rows that are partly or fully above or below the viewport get no box, so painting and clicks
    // skip them.
    if (!HasCheckBox(Row) || row.isEmpty() || row.bottom() < RowsTop() || row.top() >= RowsTop() + fView.viewport()->height())
        return {};
    QStyleOptionButton option;
    option.initFrom(this);
    const QSize box(style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
                    style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this));
    // Centred at the style's indicator size; for example, a 13-pixel box in this 24-wide column
    // starts at x 11 - 6 = 5.
    return QRect(row.center() - QPoint(box.width() / 2, box.height() / 2), box);
}

void TIndicatorColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    QStyleOptionHeader corner;
    corner.initFrom(this);
    // Blank header-styled corner, level with the view's header.
    corner.rect = QRect(0, 0, width(), RowsTop());
    style()->drawControl(QStyle::CE_Header, &corner, &painter, this);
    const int bottom = RowsTop() + fView.viewport()->height();
    // Clipped to the rows' area so that separator lines of partly visible rows do not cover the
    // corner.
    painter.setClipRect(QRect(0, RowsTop(), width(), bottom - RowsTop()));
    const QItemSelectionModel* selection = fView.selectionModel();
    // Walks the visible rows downward from the topmost one and stops at the first row that starts
    // below the viewport.
    for (QModelIndex row = fView.indexAt(QPoint(0, 0)).siblingAtColumn(0); row.isValid(); row = fView.indexBelow(row)) {
        const QRect cell = RowRect(row);
        if (cell.top() >= bottom)
            break;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        const QRect box = CheckBoxRect(row);
        if (box.isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = box;
        // The tick is the row's selection state; no separate check state is stored.
        option.state |= selection && selection->isRowSelected(row.row(), row.parent()) ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

void TIndicatorColumn::mousePressEvent(QMouseEvent* Event)
{
    // Converted to the viewport's vertical coordinate; presses on the corner give a negative y and
    // find no row.
    const int y = Event->position().toPoint().y() - RowsTop();
    const QModelIndex row = y >= 0 ? fView.indexAt(QPoint(0, y)).siblingAtColumn(0) : QModelIndex();
    if (Event->button() != Qt::LeftButton || !row.isValid() || !HasCheckBox(row))
        return QWidget::mousePressEvent(Event);
    QItemSelectionModel& selection = *fView.selectionModel();
    const bool ticked = selection.isRowSelected(row.row(), row.parent());
    // Toggles this row alone. A click in the view itself would, under ExtendedSelection, replace
    // the whole selection.
    selection.select(row, (ticked ? QItemSelectionModel::Deselect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection; the focus change still emits
    // currentRowChanged, which moves the table's cursor.
    selection.setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    update();
}

// ---- TGroupPanel ------------------------------------------------------------------------------

namespace {

// Carries a column's logical index as decimal text from the header drag in eventFilter to
// dropEvent.
const char* const kColumnMime = "application/x-zentavio-column";

} // namespace

TGroupPanel::TGroupPanel(TDataSetGrouping& Grouping, TDataSetGridView& View) : fGrouping(Grouping), fView(View)
{
    setObjectName(QStringLiteral("GroupPanel"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(30);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    fHint = new QLabel(this);
    fHint->setEnabled(false);
    layout->addWidget(fHint);
    layout->addStretch();
    fHeaderViewport = View.header()->viewport();
    // The header is watched through an event filter, so group drags start from it without changing
    // the header class.
    fHeaderViewport->installEventFilter(this);
    Refresh();
}

void TGroupPanel::Refresh()
{
    // Rebuilds every button from the grouping on each call, so the panel always matches
    // GroupColumns.
    qDeleteAll(fButtons);
    fButtons.clear();
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    fHint->setText(GridText(TGridText::GroupByBoxHint));
    fHint->setVisible(fGrouping.GroupColumns().empty());
    for (int column : fGrouping.GroupColumns()) {
        auto* button = new QToolButton(this);
        button->setText(fGrouping.Caption(column) + QStringLiteral("  \u2715"));
        button->setProperty("column", column);
        connect(button, &QToolButton::clicked, this, [this, column] { RemoveGroupColumn(column); });
        // Inserted before the trailing stretch, so the buttons stay packed at the left in grouping
        // order.
        layout->insertWidget(layout->count() - 1, button);
        fButtons << button;
    }
}

void TGroupPanel::AddGroupColumn(int Column)
{
    std::vector<int> columns = fGrouping.GroupColumns();
    // Out-of-range columns and columns already grouped are ignored; dropping the same header twice
    // groups it once.
    if (Column < 0 || Column >= fGrouping.columnCount() || std::find(columns.begin(), columns.end(), Column) != columns.end())
        return;
    columns.push_back(Column);
    fGrouping.SetGroupColumns(std::move(columns));
    Refresh();
}

void TGroupPanel::RemoveGroupColumn(int Column)
{
    std::vector<int> columns = fGrouping.GroupColumns();
    // Removing a column that is not grouped leaves the list unchanged, but the grouping is set
    // again anyway.
    std::erase(columns, Column);
    fGrouping.SetGroupColumns(std::move(columns));
    Refresh();
}

void TGroupPanel::dragEnterEvent(QDragEnterEvent* Event)
{
    // Drags without the column format are not accepted, so this panel takes no other drop.
    if (Event->mimeData()->hasFormat(QLatin1String(kColumnMime)))
        Event->acceptProposedAction();
}

void TGroupPanel::dropEvent(QDropEvent* Event)
{
    // The range check in AddGroupColumn rejects indexes that do not name a column.
    AddGroupColumn(Event->mimeData()->data(QLatin1String(kColumnMime)).toInt());
    Event->acceptProposedAction();
}

bool TGroupPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // A header dragged further than a click, and not by its edge, can be dropped on the panel.
    // The view is reached only for mouse events on its header: other events also arrive while the
    // view is being destroyed, when it is no longer a tree view.
    const bool mouse = Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseMove;
    if (!mouse || Watched != fHeaderViewport)
        return QFrame::eventFilter(Watched, Event);
    QHeaderView& header = *fView.header();
    if (Event->type() == QEvent::MouseButtonPress) {
        const QPoint position = static_cast<QMouseEvent*>(Event)->position().toPoint();
        fPressed = position;
        // A press while the cursor shows the split shape is on a section edge, meaning a resize,
        // so -1 keeps it from starting a group drag.
        fPressedSection = header.viewport()->cursor().shape() == Qt::SplitHCursor ? -1 : header.logicalIndexAt(position);
    } else if (Event->type() == QEvent::MouseMove && fPressedSection >= 0 &&
               (static_cast<QMouseEvent*>(Event)->buttons() & Qt::LeftButton) &&
               (static_cast<QMouseEvent*>(Event)->position().toPoint() - fPressed).manhattanLength() >=
                   QApplication::startDragDistance()) {
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kColumnMime), QByteArray::number(fPressedSection));
        // Cleared before exec, so further moves of the same press start no second drag.
        fPressedSection = -1;
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // exec blocks until the drag ends.
        drag->exec(Qt::MoveAction);
        // The move that starts the drag is swallowed, so the header does not also act on it.
        return true;
    }
    // Presses and other moves still reach the header, which keeps sorting, resizing and section
    // moves working.
    return false;
}

// ---- TDataSetFooter ---------------------------------------------------------------------------

TDataSetFooter::TDataSetFooter(TDataSetGridView& View, TDataSetModel& Records, TDataSetFilter& Filter)
    : fView(View), fRecords(Records), fFilter(Filter)
{
    setObjectName(QStringLiteral("Footer"));
    setFont(SummaryFont());
    // Room for one line of the summary font plus 8 pixels.
    setFixedHeight(QFontMetrics(font()).height() + 8);
    // Repaints when column geometry, horizontal scrolling or the filtered rows change, because
    // each cell's place and each summary depend on them.
    const auto repaint = [this] { update(); };
    connect(View.header(), &QHeaderView::sectionResized, this, repaint);
    connect(View.header(), &QHeaderView::sectionMoved, this, repaint);
    connect(View.horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(&Filter, &QAbstractItemModel::modelReset, this, repaint);
    connect(&Filter, &QAbstractItemModel::layoutChanged, this, repaint);
    connect(&Filter, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(&Filter, &QAbstractItemModel::rowsRemoved, this, repaint);
}

bool TDataSetFooter::HasSummaries() const
{
    for (int c = 0; c < fRecords.columnCount(); ++c)
        if (fRecords.Field(c)->FieldVisualParams()->FooterSummary()->kind() != fskNone)
            return true;
    return false;
}

QVariant TDataSetFooter::Summary(int Column) const
{
    const TField* field = fRecords.Field(Column);
    if (!field || field->FieldVisualParams()->FooterSummary()->kind() == fskNone)
        return {};
    // Summaries cover only the rows that pass the filter, mapped back to record numbers; they are
    // computed again at every call.
    std::vector<int> shown;
    for (int row = 0; row < fFilter.rowCount(); ++row)
        shown.push_back(fFilter.RecordOfRow(row));
    return SummaryValue(field->FieldVisualParams()->FooterSummary()->kind(), fRecords, Column, shown);
}

const QString& TDataSetFooter::Format(int Column) const
{
    return fRecords.Field(Column)->FieldVisualParams()->FooterSummary()->format();
}

QString TDataSetFooter::SummaryText(int Column) const
{
    const QVariant summary = Summary(Column);
    return summary.isValid() ? ::SummaryText(summary, Format(Column)) : QString();
}

void TDataSetFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView& header = *fView.header();
    const int left = fView.viewport()->x();
    for (int c = 0; c < fRecords.columnCount(); ++c) {
        const QVariant summary = Summary(c);
        const QString text = summary.isValid() ? ShownSummaryText(summary, Format(c)) : QString();
        if (text.isEmpty())
            continue;
        // sectionViewportPosition already accounts for scrolling and moved sections, so each
        // summary sits under its column, right-aligned with 3 pixels of padding.
        const QRect cell(left + header.sectionViewportPosition(c), 0, header.sectionSize(c), height());
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 6));
    }
}

// ---- TFrameDataSet ----------------------------------------------------------------------------

TFrameDataSet::TFrameDataSet(QWidget* Parent) : QFrame(Parent)
{
    setObjectName(QStringLiteral("TFrameDataSet"));
    setFont(PixelFont(QStringLiteral("Segoe UI Semibold"), 13));
    // ClientDataSet holds the records, Filter sorts and filters them, and Grouping adds group
    // rows; the view sees only Grouping.
    ClientDataSet = new TDataSetModel(this);
    Filter = new TDataSetFilter(this);
    Filter->setSourceModel(ClientDataSet);
    Grouping = new TDataSetGrouping(*ClientDataSet, *Filter, this);
    cxGridDBTableView = new TDataSetGridView(this);
    cxGridDBTableView->setModel(Grouping);
    // After the view's own handling of a reset, which forgets the selection and the expansion.
    connect(Grouping, &QAbstractItemModel::modelAboutToBeReset, this, &TFrameDataSet::KeepSelection);
    // The two connections pair up: the selection is saved before each reset and restored after it.
    connect(Grouping, &QAbstractItemModel::modelReset, this, &TFrameDataSet::RestoreSelection);
    // The records come in the table's order until the user sorts them.
    cxGridDBTableView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    Filter->sort(-1);
    GroupPanel = new TGroupPanel(*Grouping, *cxGridDBTableView);
    Footer = new TDataSetFooter(*cxGridDBTableView, *ClientDataSet, *Filter);
    // Relies on the header subclass installed by the view's constructor.
    FilterBar = new TFilterBar(cxGridDBTableView->ColumnHeader(), *Filter, *ClientDataSet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(GroupPanel);
    auto* records = NewNamed<QFrame>(this, "Records");
    records->setFrameShape(QFrame::StyledPanel);
    auto* beside = new QHBoxLayout(records);
    // Margins equal to the frame width, so the indicator column and the frameless view sit inside
    // the drawn frame.
    beside->setContentsMargins(records->frameWidth(), records->frameWidth(), records->frameWidth(), records->frameWidth());
    beside->setSpacing(0);
    beside->addWidget(new TIndicatorColumn(*cxGridDBTableView, records));
    // Moved into the records frame after the indicator was made, so both lie side by side in one
    // layout.
    cxGridDBTableView->setParent(records);
    beside->addWidget(cxGridDBTableView);
    layout->addWidget(records);
    layout->addWidget(Footer);
    layout->addWidget(FilterBar);
    // Connected after setModel, because setting a model gives the view a new selection model; a
    // later setModel would leave this connection on the old one.
    connect(cxGridDBTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrameDataSet::cxGridDBTableViewFocusedRecordChanged);
    connect(cxGridDBTableView, &QAbstractItemView::doubleClicked, this, &TFrameDataSet::cxGridDBTableViewCellDblClick);
}

void TFrameDataSet::BuildDataSet(TTable* Table)
{
    // Shows the hourglass for the whole copy.
    TWaitCursor wait(TWaitCursor::Hourglass);
    ClientDataSet->BuildDataSet(Table);
    // Focuses the first record shown; through currentRowChanged this also moves the table's cursor
    // there.
    if (const std::vector<int> shown = RecordsShown(); !shown.empty())
        cxGridDBTableView->setCurrentIndex(IndexOfRecord(shown.front()));
    // Shown again because FreeDataSet hides it.
    Footer->show();
    GroupPanel->Refresh();
    FilterBar->Refresh();
}

QModelIndex TFrameDataSet::IndexOfRecord(int Record) const
{
    return Grouping->IndexOfRecord(Record);
}

std::vector<int> TFrameDataSet::RecordsShown() const
{
    return Grouping->RecordsInOrder();
}

void TFrameDataSet::KeepSelection()
{
    fKeptRecords.clear();
    // Group rows map to -1 and are dropped, so only data records are kept.
    for (const QModelIndex& row : cxGridDBTableView->selectionModel()->selectedRows())
        if (const int record = Grouping->RecordOf(row); record >= 0)
            fKeptRecords.push_back(record);
    fKeptCurrent = FocusedRecord();
}

void TFrameDataSet::RestoreSelection()
{
    TDataSetGridView& view = *cxGridDBTableView;
    // std::function lets the lambda call itself for nested groups; every group row spans all
    // columns.
    const std::function<void(const QModelIndex&)> span = [&](const QModelIndex& Parent) {
        for (int row = 0; row < Grouping->rowCount(Parent); ++row) {
            const QModelIndex index = Grouping->index(row, 0, Parent);
            if (Grouping->IsGroupRow(index)) {
                view.setFirstColumnSpanned(row, Parent, true);
                span(index);
            }
        }
    };
    span({});
    // Every group is expanded after each reset.
    view.expandAll();
    QItemSelectionModel& selection = *view.selectionModel();
    // The kept focus and selection come back only for records that the new view still shows.
    if (const QModelIndex current = IndexOfRecord(fKeptCurrent); current.isValid())
        selection.setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    for (int record : fKeptRecords)
        if (const QModelIndex row = IndexOfRecord(record); row.isValid())
            selection.select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFrameDataSet::SetTable(TTable* Table)
{
    fTable = Table;
    // Reset first, so an unbound view has no identifying column.
    fPrimaryColumn = -1;
    if (!Table) {
        FreeDataSet();
        return;
    }
    // The filter and the groups are cleared before the rebuild, so column indexes from the
    // previous table are not applied to the new one.
    Filter->ClearFilter();
    Grouping->SetGroupColumns({});
    BuildDataSet(Table);
    for (int c = 0; c < Table->FieldsCount(); ++c) {
        const TField& field = *Table->GetFieldByIndex(c);
        // The first primary field: the one that deleting identifiers matches in every table, the
        // shown table too.
        if (field.Constraints().Primary && fPrimaryColumn < 0)
            fPrimaryColumn = c;
        // Column widths come from each field's stored visual parameters, set after the rebuild has
        // made the columns.
        cxGridDBTableView->setColumnWidth(c, field.FieldVisualParams()->Width());
    }
    // The header is never lower than 24 pixels.
    cxGridDBTableView->header()->setFixedHeight(std::max(cxGridDBTableView->header()->sizeHint().height(), 24));
}

void TFrameDataSet::FreeDataSet()
{
    fTable = nullptr;
    fPrimaryColumn = -1;
    // Rebuilding from nullptr empties the records.
    ClientDataSet->BuildDataSet(nullptr);
    Footer->hide();
}

int TFrameDataSet::FocusedRecord() const
{
    return Grouping->RecordOf(cxGridDBTableView->currentIndex());
}

bool TFrameDataSet::IsCursorSelected(const TTable& Table) const
{
    // Another table's cursor is never reported as selected.
    if (&Table != fTable)
        return false;
    const QModelIndex row = IndexOfRecord(Table.Cursor());
    return row.isValid() && cxGridDBTableView->selectionModel()->isSelected(row);
}

int TFrameDataSet::CurrentRecord() const
{
    return Grouping->RecordForCursor(cxGridDBTableView->currentIndex());
}

void TFrameDataSet::cxGridDBTableViewFocusedRecordChanged()
{
    // Nothing shown gives -1, and then the cursor stays where it is.
    if (fTable && CurrentRecord() >= 0)
        fTable->SetCursor(CurrentRecord());
}

void TFrameDataSet::cxGridDBTableViewCellDblClick()
{
    try {
        if (!fTable || !fTable->Events()->OnDbClickRecord()->Script() || CurrentRecord() < 0)
            return;
        // The cursor is placed before the script runs, so the script sees the double-clicked
        // record.
        fTable->SetCursor(CurrentRecord());
        fTable->Events()->OnDbClickRecord()->ExecuteScript(fTable->Link());
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}

bool TFrameDataSet::CanDelete() const
{
    return isVisible() && fTable && fPrimaryColumn >= 0 && fTable->Quorima() && fTable->Quorima()->Project();
}

void TFrameDataSet::DeleteIdentifier(const QString& Identifier)
{
    const TContainer& tables = *fTable->Quorima()->Project()->TablesContainer();
    for (int t = 0; t < tables.Count(); ++t) {
        // Items of the tables container that are not TTable are skipped.
        auto* table = dynamic_cast<TTable*>(tables.GetItem(t));
        if (!table)
            continue;
        int primary = -1;
        // Only each table's first primary field is matched.
        for (int c = 0; c < table->FieldsCount() && primary < 0; ++c)
            if (table->GetFieldByIndex(c)->Constraints().Primary)
                primary = c;
        if (primary < 0)
            continue;
        const TStringColumn& values = table->GetFieldByIndex(primary)->Data();
        // Walks from the last row up, so deleting a row does not shift rows that are still to be
        // checked.
        for (int row = table->RowsCount() - 1; row >= 0; --row)
            if (row < values.size() && values.View(row) == Identifier) {
                table->SetCursor(row);
                table->Delete();
            }
    }
}

void TFrameDataSet::FinishDeletion()
{
    // Rebuilds from the table's current rows, then lets the owner refresh its own view.
    BuildDataSet(fTable);
    if (AfterDeletion)
        AfterDeletion();
}

std::vector<int> TFrameDataSet::CheckedRecords() const
{
    std::vector<int> checked;
    const QItemSelectionModel& selection = *cxGridDBTableView->selectionModel();
    // Records hidden by the filter have no row, so they never count as checked.
    for (int record : RecordsShown())
        if (selection.isSelected(IndexOfRecord(record)))
            checked.push_back(record);
    return checked;
}

void TFrameDataSet::DeleteIdentifierFromAllTables()
{
    // A group row or a group's footer stands for no record of its own: deleting there would take
    // a record the user never chose.
    const int record = FocusedRecord();
    // Confirmation is asked only after the guards pass.
    if (!CanDelete() || record < 0 || !TQuorimaDialogs::Confirm(MessageText(62)))
        return;
    // The record the table's cursor stands on, by its stored text: the view shows "007" as 7.
    fTable->SetCursor(record);
    // The identifier is the stored text of the focused record's first primary field.
    DeleteIdentifier(ClientDataSet->StoredText(record, fPrimaryColumn));
    fTable->Quorima()->SetChanged(true);
    FinishDeletion();
}

void TFrameDataSet::DeleteIdentifiersFromAllTables()
{
    if (!CanDelete())
        return;
    if (TQuorimaDialogs::Confirm(MessageText(63))) {
        QStringList identifiers;
        // All filtered records are collected, not only the checked ones, before any table is
        // changed.
        for (int row = 0; row < Filter->rowCount(); ++row)
            identifiers << ClientDataSet->StoredText(Filter->RecordOfRow(row), fPrimaryColumn);
        for (const QString& identifier : identifiers)
            DeleteIdentifier(identifier);
        fTable->Quorima()->SetChanged(true);
    }
    // Runs even when the user declined, so the view is rebuilt either way.
    FinishDeletion();
}

void TFrameDataSet::PrintFiltered()
{
    const std::unique_ptr<TPrintDevice> device =
        NewPrinterDevice(fTable && fTable->Quorima() ? fTable->Quorima()->FullFileName() : QString());
    PrintFiltered(*device);
}

void TFrameDataSet::PrintFiltered(TPrintDevice& Device)
{
    if (!isVisible() || !fTable || fPrimaryColumn < 0 || !fTable->Quorima())
        return;
    // The result script looks the record up by what the tables store ("007"), not by the view's 7.
    QStringList identifiers;
    for (int record : CheckedRecords())
        identifiers << ClientDataSet->StoredText(record, fPrimaryColumn);
    TQuorimaPrinter::PrintResults(*fTable->Quorima(), *fTable, identifiers, Device);
}

TExportSheet TFrameDataSet::ExportSheet() const
{
    TExportSheet sheet;
    const int columns = ClientDataSet->columnCount();
    for (int c = 0; c < columns; ++c)
        sheet.Header << ClientDataSet->Title(c);
    for (int record : RecordsShown()) {
        std::vector<TExportCell> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back({ClientDataSet->Value(record, c), ClientDataSet->Text(record, c)});
        sheet.Rows.push_back(std::move(cells));
    }
    // A footer row is written only when at least one column has a summary.
    if (Footer->HasSummaries())
        for (int c = 0; c < columns; ++c)
            sheet.Footer << Footer->SummaryText(c);
    return sheet;
}
