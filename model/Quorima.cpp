#include "model/Quorima.h"

#include "model/Project.h"
#include "model/WebExam.h"

#include <algorithm>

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

void TQuorima::SetProject(std::unique_ptr<TProject> Project)
{
    fProject = std::move(Project);
}

bool TQuorima::LuaExecute(const QString& sender_link, const QString& code)
{
    senderLink = sender_link;
    insert_table = nullptr;
    insert_fields_count = 0;
    // The buffer belongs to this run alone, however it ends.
    struct TRunEnd {
        TQuorima* Quorima;
        ~TRunEnd() { Quorima->WebExam.reset(); }
    } runEnd{this};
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
