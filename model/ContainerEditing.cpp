// The operations a page designer works with on the children of a container: selection queries,
// layers, z-order, ungrouping, the offset of pasted copies and the clean-up after a deleted layer
// or style.

#include "model/Container.h"

#include "model/Layer.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/StyleBridge.h"
#include "model/VisualDigit.h"
#include "model/VisualElement.h"
#include "model/VisualImage.h"
#include "model/VisualPanel.h"
#include "model/VisualSet.h"
#include "model/VisualText.h"

#include <algorithm>

namespace {

// A group: a container of elements inside a page or another group. Pages hold elements too, but
// they are components of their own type.
TContainer* AsGroup(TQuorimaComponent* Child)
{
    auto* container = dynamic_cast<TContainer*>(Child);
    return container && container->ComponentType() == ectContainer && container->IsElementContainer() ? container : nullptr;
}

bool IsSelectedGroupOrElement(TQuorimaComponent* Child)
{
    if (TContainer* group = AsGroup(Child))
        return group->Selected();
    auto* element = dynamic_cast<TVisualElement*>(Child);
    return element && element->Selected();
}

// Every style reference an element draws with.
std::vector<TStyleBridge*> StyleBridgesOf(TVisualElement* Element)
{
    if (auto* panel = dynamic_cast<TVisualPanel*>(Element))
        return {panel->LineColorStyleBridge(), panel->BrushColorStyleBridge()};
    if (auto* text = dynamic_cast<TVisualText*>(Element))
        return {text->LineColorStyleBridge(), text->BrushColorStyleBridge(), text->FontStyleBridge(),
                text->StringStyleBridge()};
    if (auto* set = dynamic_cast<TVisualSet*>(Element))
        return {set->OutLineColorStyleBridge(), set->OutBrushColorStyleBridge(), set->InLineColorStyleBridge(),
                set->InBrushColorStyleBridge(), set->FontStyleBridge(), set->StringStyleBridge()};
    if (auto* digit = dynamic_cast<TVisualDigit*>(Element))
        return {digit->OutLineColorStyleBridge(), digit->OutBrushColorStyleBridge(),
                digit->InLineColorStyleBridge(), digit->InBrushColorStyleBridge()};
    if (auto* image = dynamic_cast<TVisualImage*>(Element))
        return {image->ImageStyleBridge(), image->OutLineColorStyleBridge()};
    return {};
}

// Whether Target is Group or lies inside it: moving Group's children there would free them with it.
bool LiesIn(const TContainer* Target, const TContainer* Group)
{
    for (const TContainer* c = Target; c; c = c->Container())
        if (c == Group)
            return true;
    return false;
}

// One ungrouping pass over Parent's selected groups; the number of children it moved or freed.
int UngroupSelectedGroups(TContainer& Parent, TContainer* Target)
{
    int changes = 0;
    // Copies that land in Parent itself wait for the next pass.
    const int count = Parent.Count();
    for (int i = 0; i < count; ++i) {
        TContainer* group = AsGroup(Parent.GetItem(i));
        if (!group || !group->Selected() || LiesIn(Target, group))
            continue;
        const int before = group->Count();
        if (Parent.Quorima())
            Parent.Quorima()->MoveSelectionsToGroup(group, Target);
        changes += before - group->Count();
        // Children that were not selected stay in their group, which then stays too.
        group->SetGarbage(group->Count() == 0);
    }
    for (int i = Parent.Count() - 1; i >= 0; --i) {
        if (Parent.GetItem(i)->Garbage()) {
            Parent.Delete(i);
            ++changes;
        }
    }
    return changes;
}

} // namespace

// ---- selection and layer --------------------------------------------------------------------

void TContainer::SetSelectionsLayer(TLayer* Value)
{
    for (auto& child : fList) {
        if (TContainer* group = AsGroup(child.get())) {
            if (group->Selected())
                group->SetLayer(Value);
        } else if (auto* element = dynamic_cast<TVisualElement*>(child.get());
                   element && element->Selected() && element->Layer() != Value) {
            element->SetLayer(Value);
            // The element setter stores silently; a move to another layer is still an edit.
            MarkChanged();
        }
    }
}

int TContainer::GetSelectionsGroupCount() const
{
    return int(std::count_if(fList.begin(), fList.end(), [](const auto& child) {
        const TContainer* group = AsGroup(child.get());
        return group && group->Selected();
    }));
}

TLayeredComponent* TContainer::GetSingleSelectionObject() const
{
    TLayeredComponent* found = nullptr;
    for (const auto& child : fList) {
        auto* layered = dynamic_cast<TLayeredComponent*>(child.get());
        if (!layered || !layered->Selected())
            continue;
        if (found)
            return nullptr;
        found = layered;
    }
    return found;
}

TPointF TContainer::GetSelectionsCenter(float OffsetX, float OffsetY) const
{
    float sumX = 0;
    float sumY = 0;
    int count = 0;
    for (const auto& child : fList) {
        TRectF r;
        if (const TContainer* group = AsGroup(child.get()); group && group->Selected() && group->HasBounds())
            r = group->GetBoundsRect();
        else if (auto* element = dynamic_cast<const TVisualElement*>(child.get()); element && element->Selected())
            r = element->Rect()->RectF();
        else
            continue;
        sumX += r.X + r.Width / 2;
        sumY += r.Y + r.Height / 2;
        ++count;
    }
    if (count == 0)
        return {OffsetX, OffsetY};
    return {sumX / float(count) + OffsetX, sumY / float(count) + OffsetY};
}

void TContainer::OffsetElements(float dx, float dy)
{
    for (auto& child : fList) {
        if (auto* inner = dynamic_cast<TContainer*>(child.get())) {
            inner->OffsetElements(dx, dy);
        } else if (auto* element = dynamic_cast<TVisualElement*>(child.get())) {
            TRectF r = element->Rect()->RectF();
            r.X += dx;
            r.Y += dy;
            element->Rect()->Assign(r);
        }
    }
}

// ---- z-order --------------------------------------------------------------------------------

// The selection is marked first and moved afterwards, so that the walk over the list is never
// disturbed by its own moves.
void TContainer::BringSelectionsToFront()
{
    if (fContainerType != ctElements)
        return;
    for (auto& child : fList)
        child->SetGarbage(IsSelectedGroupOrElement(child.get()));
    for (int i = Count() - 1; i >= 0; --i) {
        const bool marked = fList[size_t(i)]->Garbage();
        fList[size_t(i)]->SetGarbage(false);
        if (marked)
            std::rotate(fList.begin() + i, fList.begin() + i + 1, fList.end());
    }
}

void TContainer::SendSelectionsToBack()
{
    if (fContainerType != ctElements)
        return;
    for (auto& child : fList)
        child->SetGarbage(IsSelectedGroupOrElement(child.get()));
    for (int i = 0; i < Count(); ++i) {
        const bool marked = fList[size_t(i)]->Garbage();
        fList[size_t(i)]->SetGarbage(false);
        if (marked)
            std::rotate(fList.begin(), fList.begin() + i, fList.begin() + i + 1);
    }
}

void TContainer::MoveLastChildTo(int index)
{
    if (index < 0 || index >= Count() - 1)
        return;
    std::rotate(fList.begin() + index, fList.end() - 1, fList.end());
}

// ---- ungrouping -----------------------------------------------------------------------------

void TContainer::MoveSelectionGroupsToContainer(TContainer* Container)
{
    UngroupSelectedGroups(*this, Container);
}

bool TContainer::MoveSelectionGroupsToContainer_Recursive(TContainer* Container)
{
    if (GetSelectionsGroupCount() == 0)
        return false;
    // A pass that changes nothing (groups holding only unselected children) ends the repetition.
    while (UngroupSelectedGroups(*this, Container) > 0 && GetSelectionsGroupCount() > 0) {
    }
    return true;
}

// ---- references to deleted layers and styles ------------------------------------------------

void TContainer::DestroyLayerRefrences(const TLayer* Layer, bool IncludeSelf)
{
    if (!Layer)
        return;
    const TProject* project = Project();
    TLayer* fallback = project ? project->DefaultLayer() : nullptr;
    // The page itself counts: a page left on a deleted layer would keep a dangling reference.
    if (IncludeSelf && IsElementContainer() && fLayer == Layer)
        fLayer = fallback;
    for (auto& child : fList) {
        if (auto* inner = dynamic_cast<TContainer*>(child.get())) {
            if (inner->IsElementContainer())
                inner->DestroyLayerRefrences(Layer, true);
        } else if (auto* element = dynamic_cast<TVisualElement*>(child.get()); element && element->Layer() == Layer) {
            element->SetLayer(fallback);
        }
    }
}

void TContainer::DestroyStyleRefrences(const TStyle* Style)
{
    if (!Style)
        return;
    for (auto& child : fList) {
        if (auto* inner = dynamic_cast<TContainer*>(child.get())) {
            if (inner->IsElementContainer())
                inner->DestroyStyleRefrences(Style);
        } else if (auto* element = dynamic_cast<TVisualElement*>(child.get())) {
            for (TStyleBridge* bridge : StyleBridgesOf(element))
                if (bridge->Style() == Style)
                    bridge->ResetToDefault();
        }
    }
}

// ---- completion lines -----------------------------------------------------------------------

void TContainer::AddProposalLink(const QString& Link, QStringList& Inserts, QStringList& Items)
{
    Inserts.append(u'"' + Link + u'"');
    Items.append(QStringLiteral("link \\column{}\\style{+B}\"") + Link + QStringLiteral("\"\\style{-B}"));
}

void TContainer::AddProposalLinks(QStringList& Inserts, QStringList& Items) const
{
    AddProposalLink(Link(), Inserts, Items);
    for (const auto& child : fList) {
        if (auto* inner = dynamic_cast<const TContainer*>(child.get()))
            inner->AddProposalLinks(Inserts, Items);
        else
            AddProposalLink(child->Link(), Inserts, Items);
    }
}
