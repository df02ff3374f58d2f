#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <bitset>

#include "shell/GridCellEdit.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TField;
class TFrameGrid;
class TScriptBridge;
class TTable;

// The grid of TFrameGrid: records in rows, one column per field. The titles are its horizontal
// header; the narrow sign column (a "-" per record, a "+" for the append row below the last
// record and in the corner) is its vertical header.
class TGridTab : public QTableView {
    Q_OBJECT

public:
    explicit TGridTab(TFrameGrid& Frame);

    // The corner cell of the title row, which runs the add script.
    QToolButton* CornerButton = nullptr;

    // Scrolls so that the record Row (counted from 0) is the first one shown.
    void ScrollToTopRecord(int Row);
    // The first record shown (0 without records).
    int TopRecord() const;

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void updateGeometries() override;

private:
    TFrameGrid& fFrame;
};

// The sign column: "-" beside every record, "+" beside the append row; the sign under the mouse
// is drawn bold, and smaller while the button is down.
class TGridSignsHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TGridSignsHeader(QWidget* Parent);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    int fHot = -1;
    bool fDown = false;
};

// The editor view of one project table: every field a column, every row a record, and an append
// row at the bottom. Values are edited in place under the fields' constraints and masks; the sign
// cells run the table's add and delete scripts, which do the adding and deleting themselves.
class TFrameGrid : public QFrame {
    Q_OBJECT

public:
    explicit TFrameGrid(QWidget* Parent = nullptr);

    TTable* Table() const { return fTable; }
    // Binds Table (nil shows nothing) and rebuilds the grid where the table's cursor and first
    // shown row say.
    void SetTable(TTable* Table);

    TGridTab* Tab;
    // The drop-down editor of list-masked cells.
    QComboBox* ComboBoxList;
    // Grid columns (1 = the first field) whose cells take the cell editor.
    std::bitset<256> ECols;
    TControlInput ControlInput = ciNone;

    // The field shown in a column of the grid's model, nil outside.
    TField* FieldOfColumn(int Column) const;
    // The record the current cell is on, -1 when none.
    int CurrentRecord() const;
    void ScrollCurrentRowToTop();

    // Handlers of the grid. Rows and columns are the model's: record rows from 0, the append row
    // after the last record, field columns from 0.
    void TabSelectCell(const QModelIndex& Index);
    // Stores the edit V of a record cell under the field's constraints; raises the constraint
    // messages and stores nothing then.
    void TabSetEditText(int Row, int Column, const QString& V);
    // A key typed into the cell editor; true when it was consumed.
    bool TabKeyDown(QLineEdit& Editor, int Key, const QString& Text);
    void TabMouseDown(int Row);
    void TabDblClick(const QModelIndex& Index);
    // The field widths take the widths the user gave the columns.
    void SyncColumnWidths();

    // The table's event scripts; the grid is rebuilt afterwards.
    void DoAddRecord();
    void DoDeleteRecord();
    void DoDbClickRecord();

    void ComboBoxListSelect(int Index);
    bool ComboBoxListKeyDown(int Key);
    void ComboBoxListExit();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TGridTab;

    bool IsMasked(const TField& Field) const;
    bool IsListed(const TField& Field) const;
    void MaskKeyPress(QLineEdit& Editor, const TField& Field, QChar Key);
    void StoreValue(int Row, int Column, const QString& Value);
    void ShowComboBox(const QModelIndex& Index, const TField& Field);
    void MoveCurrent(int Row, int Column);
    void RunTableEvent(TScriptBridge* Bridge, bool MoveDown);

    TTable* fTable = nullptr;
};
