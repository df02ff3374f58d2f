#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>

class QLineEdit;
class QStandardItemModel;
class TFrameDataSet;
class TTable;

// A drop-down list of items with a check mark each: the box shows the ticked items' texts, or
// its placeholder while none is ticked. A click on an item ticks or unticks it and keeps the list
// open; the click that opens the list ticks nothing.
class TCheckComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TCheckComboBox(QWidget* Parent = nullptr);

    void AddItem(const QString& ShortDescription, const QString& Description, bool Checked);
    void Clear();
    bool IsChecked(int Index) const;
    void SetChecked(int Index, bool Checked);
    // The texts of the ticked items, joined as the box shows them.
    QString CheckedText() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QStandardItemModel* fItems;
    // The item under the last press in the list: a click ticks the item it began and ended on.
    QPersistentModelIndex fPressedItem;
};

// The search bar over a data-set view: what the user types filters the view to the records in
// which any ticked column contains the text. It closes as soon as it loses the focus.
class TFormSearchDataBaseTable : public QDialog {
    Q_OBJECT

public:
    TFormSearchDataBaseTable();

    // Opens a search bar over View's records of Table, modeless; it frees itself when closed.
    static TFormSearchDataBaseTable* Execute(TFrameDataSet* View, TTable* Table);

    TTable* Table() const { return fTable; }
    // Lists the table's columns, ticked where the field is searched.
    void SetTable(TTable* Table);
    TFrameDataSet* View() const { return fView; }
    void SetView(TFrameDataSet* View) { fView = View; }

    QLineEdit* SearchBoxKodAndStok;
    TCheckComboBox* cxCheckComboBox;

    void SearchBoxKodAndStokChange(const QString& Text);

protected:
    void changeEvent(QEvent* Event) override;

private:
    TTable* fTable = nullptr;
    QPointer<TFrameDataSet> fView;
};
