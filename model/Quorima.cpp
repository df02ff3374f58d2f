#include "model/Quorima.h"

#include "model/Container.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Table.h"
#include "model/WebExam.h"

#include <algorithm>
#include <optional>

TQuorima::TQuorima() = default;

TQuorima::~TQuorima() = default;

void TQuorima::SetMaxUndoActionsCount(int Value)
{
    if (Value == fMaxUndoActionsCount || Value <= 0)
        return;
    fMaxUndoActionsCount = Value;
    if (fSettingsWriter)
        fSettingsWriter->WriteMaxUndoActionsCount(Value);
}

TProgressWindow* TQuorima::NeedFormProgress()
{
    if (!fFormProgress)
        fFormProgress = ModalWindows().NewProgressWindow();
    return fFormProgress.get();
}

void TQuorima::FreeFormProgress()
{
    fFormProgress.reset();
}

void TQuorima::KeepScanFolderLocation(const QString& Value)
{
    fScanFolderLocation = Value;
    if (fSettingsWriter)
        fSettingsWriter->WriteScanFolderLocation(Value);
}

void TQuorima::SetProject(std::unique_ptr<TProject> Project)
{
    fProject = std::move(Project);
}

namespace {

// A run may start inside another run's modal window (a table window whose events run scripts).
// The outer run must then find its own run state again when the inner run ends: its sender, its
// insert target with the fields it named, its example lock, its web-exam buffer and its plot
// settings.
class TOuterRunState {
public:
    explicit TOuterRunState(TQuorima& Quorima)
        : fProject(Quorima.Project()), fSenderLink(Quorima.senderLink), fInsertTable(Quorima.insert_table),
          fInsertFieldsCount(Quorima.insert_fields_count), fWebExam(std::move(Quorima.WebExam)),
          fPlotProperties(Quorima.PlotProperties)
    {
        if (fProject) {
            fExampleLock = fProject->ExampleLock();
            fExampleLockIdentifier = fProject->ExampleLockIdentifier();
        }
        if (fInsertTable)
            for (const auto& field : fInsertTable->Fields())
                fChecked.push_back(field->Check);
    }

    void Restore(TQuorima& Quorima)
    {
        Quorima.senderLink = fSenderLink;
        Quorima.WebExam = std::move(fWebExam);
        if (Quorima.Project() != fProject)
            return;
        Quorima.insert_table = fInsertTable;
        Quorima.insert_fields_count = fInsertFieldsCount;
        Quorima.PlotProperties = fPlotProperties;
        if (fProject)
            fProject->RestoreExampleLock(fExampleLock, fExampleLockIdentifier);
        if (fInsertTable && fChecked.size() == fInsertTable->Fields().size())
            for (size_t i = 0; i < fChecked.size(); ++i)
                fInsertTable->Fields()[i]->Check = fChecked[i];
    }

private:
    TProject* fProject;
    QString fSenderLink;
    TTable* fInsertTable;
    int fInsertFieldsCount;
    std::unique_ptr<TWebExam> fWebExam;
    TPlotProperties fPlotProperties;
    bool fExampleLock = false;
    QString fExampleLockIdentifier;
    std::vector<bool> fChecked;
};

} // namespace

bool TQuorima::LuaExecute(const QString& sender_link, const QString& code)
{
    std::optional<TOuterRunState> outer;
    if (fScriptRunDepth > 0)
        outer.emplace(*this);
    TScanCursor* const outerScanCursor = fRunScanCursor;
    fRunScanCursor = ScanCursor == outerScanCursor ? nullptr : ScanCursor;
    senderLink = sender_link;
    insert_table = nullptr;
    insert_fields_count = 0;
    if (fProject)
        fProject->ReleaseExampleLock();
    // The lock and the buffer belong to this run alone, however it ends.
    struct TRunEnd {
        TQuorima* Quorima;
        std::optional<TOuterRunState>& Outer;
        TScanCursor* OuterScanCursor;
        ~TRunEnd()
        {
            --Quorima->fScriptRunDepth;
            Quorima->fRunScanCursor = OuterScanCursor;
            if (Quorima->fProject)
                Quorima->fProject->ReleaseExampleLock();
            Quorima->WebExam.reset();
            Quorima->ResetPlotproperties();
            if (Outer)
                Outer->Restore(*Quorima);
        }
    };
    ++fScriptRunDepth;
    TRunEnd runEnd{this, outer, outerScanCursor};
    return fScriptHost && fScriptHost->RunScript(code);
}

TRect TQuorima::MakeDisplayRect(TPoint P1, TPoint P2)
{
    return {std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
}

TRectF TQuorima::MakeZoomRect(const TRectF& SelectionRect)
{
    const float side = std::min(SelectionRect.Width, SelectionRect.Height);
    return {SelectionRect.X, SelectionRect.Y, side, side};
}

namespace {

// Counts the changes of layer among the selected children of the active page, up to two.
struct TSelectionLayers {
    int Changes = 0;
    TLayer* Last = nullptr;
};

TSelectionLayers CountSelectionLayers(const TProject* Project)
{
    TSelectionLayers result;
    const TPage* page = Project ? Project->ActivePage() : nullptr;
    if (!page)
        return result;
    for (const auto& child : page->list()) {
        auto* layered = dynamic_cast<const TLayeredComponent*>(child.get());
        if (!layered || !layered->Selected() || !layered->Layer() || layered->Layer() == result.Last)
            continue;
        result.Last = layered->Layer();
        if (++result.Changes == 2)
            break;
    }
    return result;
}

} // namespace

bool TQuorima::CanMakeVisualGroup() const
{
    return CountSelectionLayers(fProject.get()).Changes == 1;
}

TLayer* TQuorima::GetSelectionsLayer() const
{
    const TSelectionLayers layers = CountSelectionLayers(fProject.get());
    return layers.Changes == 1 ? layers.Last : nullptr;
}

namespace {

// Group is Component or lies somewhere inside it.
bool IsWithin(const TContainer* Group, const TQuorimaComponent* Component)
{
    for (const TContainer* c = Group; c; c = c->Container())
        if (c == Component)
            return true;
    return false;
}

} // namespace

void TQuorima::MoveSelectionsToGroup(TContainer* Container, TContainer* Group)
{
    if (!fProject || !fProject->ActivePage() || !Container || !Group)
        return;
    // One pass over the children there at the start: when Group is Container itself, the copies
    // land behind them and are not copied again.
    const int count = Container->Count();
    for (int i = 0; i < count; ++i) {
        TQuorimaComponent* child = Container->GetItem(i);
        auto* layered = dynamic_cast<TLayeredComponent*>(child);
        // A group cannot go into itself: cloning a child that holds Group into Group would copy
        // the clone into itself without end.
        if (!layered || !layered->Selected() || IsWithin(Group, child))
            continue;
        child->CloneInto(Group);
        child->SetGarbage(true);
    }
    for (int i = Container->Count() - 1; i >= 0; --i)
        if (Container->GetItem(i)->Garbage())
            Container->Delete(i);
}

void TQuorima::SelectAll()
{
    TPage* page = fProject ? fProject->ActivePage() : nullptr;
    if (!page)
        return;
    page->SetSelected(true);
    if (OnPaint)
        OnPaint();
    fProject->AdaptTree();
}
