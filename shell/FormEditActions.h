#pragma once

#include <QDialog>
#include <memory>

#include "model/Actions.h"

class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class TCategoryButtons;
class TPropertyGrid;
class TQuorima;

// The action editor: the categories and buttons of an action panel on the left, the selected
// category's or button's properties on the right. It edits a copy of the panel, which replaces
// the caller's panel only when the user confirms.
class TFormEditActions : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditActions(TQuorima* Quorima);
    ~TFormEditActions() override;

    // Adds the panel's categories and buttons that show in ViewStatus (vsAll: every one) to an
    // empty control, with the panel's font and button height.
    static void BuildCategoryButtons(TCategoryButtons& CatBut, TActions& Value, TViewStatus ViewStatus);
    // Edits _Actions in a modal editor; true when the user confirmed (_Actions then holds the
    // edited state).
    static bool Execute(TActions& _Actions);

    // The working panel, owned by the editor; setting it rebuilds the control.
    TActions* Actions() const { return fActions.get(); }
    void SetActions(std::unique_ptr<TActions> Value);

    QSplitter* Splitter;
    QWidget* PanelLeft;
    TCategoryButtons* CategoryButtonsActions;
    TPropertyGrid* cxRTTIInspector;
    QAction* ActionAddCategory;
    QAction* ActionAddAction;
    QAction* ActionDelete;
    QAction* ActionClear;
    QMenu* PopupMenu;
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;

    void ActionAddCategoryExecute();
    void ActionAddActionExecute();
    void ActionDeleteExecute();
    void ActionClearExecute();
    // The model takes the order the control shows (after the user dragged an item).
    void SyncActionsOrder();

private:
    void PanelLeftResize();
    void cxRTTIInspectorPropertyChanged();
    // Asks before a deletion when the panel wants that; true when it may go ahead.
    bool MayDelete(int MessageRow) const;

    TQuorima* fQuorima;
    std::unique_ptr<TActions> fActions;
};
