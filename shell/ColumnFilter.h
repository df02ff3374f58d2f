#pragma once

#include <QFrame>
#include <QHeaderView>
#include <functional>

class QListWidget;
class TDataSetFilter;
class TDataSetModel;

// The column header of the data-set view: each section has a drop-down button at its right edge
// that opens the column's filter list. The button of a column that the filter is about is drawn
// pressed.
class TDataSetHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TDataSetHeader(QWidget* Parent);

    // Tells whether the filter is about a column; nil: none is.
    std::function<bool(int)> IsFiltered;
    // The drop-down button of a section, in the header's viewport.
    QRect FilterButtonRect(int Section) const;

signals:
    void FilterButtonClicked(int Section);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;

private:
    int SectionOfButtonAt(const QPoint& Position) const;
};

// The drop-down list of a column's filter: (All) removes the column's filter, (Custom…) opens
// the custom filter dialog, (Blanks) and (Non blanks) keep the records whose value is empty or
// not, and each of the column's distinct values keeps the records holding it. The item that
// stands for the column's present filter is the current one.
class TColumnFilterPopup : public QFrame {
    Q_OBJECT

public:
    enum TFixedItem { fiAll, fiCustom, fiBlanks, fiNonBlanks, FixedItemCount };

    TColumnFilterPopup(TDataSetFilter& Filter, const TDataSetModel& Records, int Column, QWidget* Parent);

    // What a click on the item at Row does: the popup closes and the choice is applied.
    void Choose(int Row);
    // Runs when (Custom…) is chosen, after the popup has closed.
    std::function<void(int Column)> CustomRequested;

    QListWidget* List;

private:
    int CurrentRow() const;

    TDataSetFilter& fFilter;
    int fColumn;
};
