#pragma once

class TTable;

// The main window's database view, as the table functions of scripts see it. The shell installs
// its implementation at start-up; without one (headless use) no table is ever shown.
class TDatabaseView {
public:
    virtual ~TDatabaseView() = default;

    // True when the view shows Table, the table's Cursor (a record index) maps to a displayed
    // row, and that row is selected.
    virtual bool IsSelected(const TTable& /*Table*/) { return false; }

    // When the view shows Table: rebuilds it from the table, keeping its filter, and returns
    // true. Otherwise nothing happens and the result is false.
    virtual bool RefreshTable(const TTable& /*Table*/) { return false; }
};

// The installed view, or the headless one.
TDatabaseView& DatabaseView();
// Installs View (not owned; nil restores the headless view).
void SetDatabaseView(TDatabaseView* View);
