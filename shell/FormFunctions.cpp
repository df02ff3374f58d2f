#include "shell/FormFunctions.h"

#include <QVBoxLayout>

#include "model/Actions.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanCursor.h"
#include "model/ScriptBridge.h"
#include "model/Table.h"
#include "shell/CategoryButtons.h"
#include "shell/DialogParts.h"
#include "shell/FailureReport.h"
#include "shell/FormEditActions.h"
#include "shell/MessageDialog.h"
#include "shell/TranslateForm.h"

namespace {

// Sets the application object's scan cursor for one run and puts back the one it replaced (a
// run started from inside another keeps the outer run's walk intact).
class TScanCursorScope {
public:
    explicit TScanCursorScope(TQuorima& Quorima) : fQuorima(Quorima), fCursor(Quorima), fOuter(Quorima.ScanCursor)
    {
        fQuorima.ScanCursor = &fCursor;
    }
    ~TScanCursorScope() { fQuorima.ScanCursor = fOuter; }
    TScanCursorScope(const TScanCursorScope&) = delete;
    TScanCursorScope& operator=(const TScanCursorScope&) = delete;

private:
    TQuorima& fQuorima;
    TScanCursor fCursor;
    TScanCursor* fOuter;
};

} // namespace

TFormFunctions::TFormFunctions(TQuorima* Quorima)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      CategoryButtonsActions(new TCategoryButtons(this)),
      fQuorima(Quorima)
{
    setWindowTitle(QStringLiteral("Functions"));
    setFont(DesignFont(11));
    // The pictures take their sizes from the project's own panel, whatever the table's says.
    CategoryButtonsActions->OnDrawIcon = [this](const TActionButton& Button, QPainter& Painter, const QRect& Rect,
                                                int& TextOffset) {
        if (const TProject* project = fQuorima ? fQuorima->Project() : nullptr)
            DrawActionButtonIcon(*project->Actions(), Button, Painter, Rect, TextOffset);
    };
    connect(CategoryButtonsActions, &TCategoryButtons::ButtonClicked, this,
            &TFormFunctions::CategoryButtonsActionsButtonClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CategoryButtonsActions);
    setFixedSize(452, 618);
}

void TFormFunctions::CategoryButtonsActionsButtonClicked(TActionButton* Button)
{
    if (!Button || !Button->ScriptBridge()->Script() || !fQuorima)
        return;
    // Failures must not cross the event loop: they are shown here, as the error box would.
    RunReported([&] {
        const TScanCursorScope cursor(*fQuorima);
        Button->ScriptBridge()->ExecuteScript(fTable ? fTable->Link() : QString());
    });
}

void TFormFunctions::Execute(TTable& Table)
{
    TFormFunctions form(Table.Quorima());
    TranslateForm(&form);
    TFormEditActions::BuildCategoryButtons(*form.CategoryButtonsActions, *Table.Functions(), vsMachine);
    form.SetTable(&Table);
    CenterOnMainForm(form);
    form.exec();
}
