/*
 * Tests editing operations on the children of a page: z-order moves of the selection, moving the
 * last child, and selection counts and centres. It also covers changing layer and offset,
 * ungrouping, replacing deleted layer and style references with the project's defaults, and
 * listing proposal links. The ContainerEditing fixture builds named panels and groups on the
 * fixture's page, each appended after the others. Names reads them back in list order, so each
 * expected QStringList is the child order.
 */
#include <QStringList>
#include <vector>

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/VisualPanel.h"
#include "model/VisualSet.h"
#include "model/VisualText.h"
#include "support/ElementFixture.h"

namespace {

class ContainerEditing : public TElementFixture {
protected:
    // Makes a named panel with the given rectangle. With Parent null it lands on the page, as the
    // name lists in the tests show.
    TVisualPanel* Panel(const char* Name, const TRectF& Rect = {0, 0, 10, 10}, TContainer* Parent = nullptr)
    {
        auto* panel = NewElement<TVisualPanel>(Parent);
        panel->AssignName(Name);
        panel->Rect()->Assign(Rect);
        return panel;
    }
    TContainer* Group(const char* Name, TContainer* Parent = nullptr)
    {
        // A null parent puts the group on the page; either way the group belongs to the page and
        // uses the page's layer.
        auto* group = (Parent ? Parent : Page)->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements);
        group->AssignName(Name);
        return group;
    }
    static QStringList Names(const TContainer* Container)
    {
        QStringList names;
        for (const auto& child : Container->list())
            names << child->Name();
        return names;
    }
    // A, B, C, D with B and C selected.
    void BuildFourWithMiddleSelected()
    {
        for (const char* name : {"A", "B", "C", "D"})
            Panel(name);
        static_cast<TLayeredComponent*>(Page->GetItem(1))->SetSelected(true);
        static_cast<TLayeredComponent*>(Page->GetItem(2))->SetSelected(true);
    }
};

} // namespace

TEST_F(ContainerEditing, ZOrderMovesTheSelectionInReverseOrder)
{
    BuildFourWithMiddleSelected();
    // Selected B and C go to the end in reverse order, giving A, D, C, B.
    Page->BringSelectionsToFront();
    EXPECT_EQ(Names(Page), QStringList({"A", "D", "C", "B"}));
    for (const auto& child : Page->list())
        EXPECT_FALSE(child->Garbage()) << "scratch marks are cleared";

    // Clear empties the page so the same four panels can be built again.
    Page->Clear();
    BuildFourWithMiddleSelected();
    // Sending to back puts them first, again reversed: C, B, A, D.
    Page->SendSelectionsToBack();
    EXPECT_EQ(Names(Page), QStringList({"C", "B", "A", "D"}));

    // Root containers keep their order.
    TContainer* layers = Project->LayersContainer();
    layers->NewChild<TLayer>(nullptr);
    layers->NewChild<TLayer>(nullptr);
    layers->SendSelectionsToBack();
    EXPECT_EQ(Names(layers), QStringList({"Layer1", "Layer2"}));
}

TEST_F(ContainerEditing, MoveLastChildTo)
{
    const struct {
        int Index;
        QStringList Expected;
    } cases[] = {
        {1, {"A", "D", "B", "C"}}, {0, {"D", "A", "B", "C"}}, {3, {"A", "B", "C", "D"}},
        {7, {"A", "B", "C", "D"}}, {-1, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        Page->Clear();
        for (const char* name : {"A", "B", "C", "D"})
            Panel(name);
        // Index 1 moves D between A and B. The last position 3 and the out-of-range 7 or -1 leave
        // the order as it was.
        Page->MoveLastChildTo(c.Index);
        EXPECT_EQ(Names(Page), c.Expected) << "index " << c.Index;
    }
}

TEST_F(ContainerEditing, SelectionQueries)
{
    EXPECT_EQ(Page->GetSingleSelectionObject(), nullptr);
    // With nothing selected, the centre is just the two arguments, because they are added to the
    // mean of the selected centres. Below, the mean (15, 7.5) plus (1, 2) gives (16, 9.5).
    EXPECT_EQ(Page->GetSelectionsCenter(3, 4), (TPointF{3, 4}));

    auto* a = Panel("A", {0, 0, 10, 20});
    auto* b = Panel("B", {20, 0, 10, 10});
    TContainer* group = Group("G");
    Panel("C", {100, 100, 10, 10}, group);
    TContainer* empty = Group("E");
    a->SetSelected(true);
    EXPECT_EQ(Page->GetSingleSelectionObject(), a);
    b->SetSelected(true);
    EXPECT_EQ(Page->GetSingleSelectionObject(), nullptr);
    empty->SetSelected(true);
    EXPECT_EQ(Page->GetSelectionsGroupCount(), 1);
    // Centres (5, 10) and (25, 5); a group without elements has no centre.
    EXPECT_EQ(Page->GetSelectionsCenter(1, 2), (TPointF{16, 9.5f}));
    // The selected group counts through its element C, whose centre is (105, 105).
    group->SetSelected(true);
    EXPECT_EQ(Page->GetSelectionsGroupCount(), 2);
    EXPECT_EQ(Page->GetSelectionsCenter(0, 0), (TPointF{(5 + 25 + 105) / 3.0f, (10 + 5 + 105) / 3.0f}));

    // Pages count among the children of the pages root.
    EXPECT_EQ(Project->PageContainer()->GetSingleSelectionObject(), nullptr);
    Page->SetSelected(true);
    EXPECT_EQ(Project->PageContainer()->GetSingleSelectionObject(), Page);
    // The pages root cannot be removed, while a page in it can.
    EXPECT_FALSE(Project->PageContainer()->RemoveAble());
    EXPECT_TRUE(Page->RemoveAble());
}

TEST_F(ContainerEditing, SelectionsLayerAndOffset)
{
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* a = Panel("A", {1, 2, 3, 4});
    auto* b = Panel("B");
    TContainer* group = Group("G");
    auto* inner = Panel("C", {5, 6, 7, 8}, group);
    a->SetSelected(true);
    group->SetSelected(true);
    Quorima.SetChanged(false);
    // The layer is set on each selected component and, for a group, on the children inside it;
    // unselected B keeps the page's layer.
    Page->SetSelectionsLayer(layer);
    EXPECT_EQ(a->Layer(), layer);
    EXPECT_EQ(group->Layer(), layer);
    EXPECT_EQ(inner->Layer(), layer);
    EXPECT_EQ(b->Layer(), Page->Layer());
    EXPECT_TRUE(Quorima.Changed());

    Quorima.SetChanged(false);
    // Offsetting moves every element on the page, nested ones included, by (10, -1) and leaves the
    // changed flag unset.
    Page->OffsetElements(10, -1);
    EXPECT_EQ(a->Rect()->RectF(), (TRectF{11, 1, 3, 4}));
    EXPECT_EQ(inner->Rect()->RectF(), (TRectF{15, 5, 7, 8}));
    EXPECT_FALSE(Quorima.Changed());
}

TEST_F(ContainerEditing, UngroupingBringsTheSelectedChildrenUp)
{
    Project->SetActivePage(Page);
    Panel("A");
    TContainer* outer = Group("Outer");
    Panel("B", {1, 1, 1, 1}, outer);
    TContainer* nested = Group("Nested", outer);
    Panel("C", {2, 2, 2, 2}, nested);
    outer->SetSelected(true);

    // This needs the active page set above; the next test shows that nothing moves without it.
    Page->MoveSelectionGroupsToContainer(Page);
    // The outer group is gone; its element and the (selected) nested group came up as copies.
    EXPECT_EQ(Names(Page), QStringList({"A", "B", "Nested"}));
    // Returns true here because Nested is ungrouped. A call with no group left returns false.
    EXPECT_TRUE(Page->MoveSelectionGroupsToContainer_Recursive(Page));
    EXPECT_EQ(Names(Page), QStringList({"A", "B", "C"}));
    EXPECT_EQ(static_cast<TVisualElement*>(Page->GetItem(2))->Rect()->RectF(), (TRectF{2, 2, 2, 2}));
    EXPECT_FALSE(Page->MoveSelectionGroupsToContainer_Recursive(Page)) << "no group left";
}

TEST_F(ContainerEditing, UngroupingNeverFreesWhatDidNotMove)
{
    auto* hidden = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    hidden->SetVisible(false);
    TContainer* group = Group("G");
    Panel("Shown", {}, group);
    group->NewChild<TVisualPanel>(Page, hidden)->AssignName("Hidden");
    group->SetSelected(true);

    // Without an active page nothing moves, so the group and its elements stay.
    Page->MoveSelectionGroupsToContainer(Page);
    EXPECT_EQ(Names(Page), QStringList({"G"}));
    EXPECT_EQ(Names(group), QStringList({"Shown", "Hidden"}));

    // The element on the hidden layer is not selected: it keeps its group, and the repetition ends.
    Project->SetActivePage(Page);
    // Shown moves up while the group stays, still holding Hidden.
    EXPECT_TRUE(Page->MoveSelectionGroupsToContainer_Recursive(Page));
    EXPECT_EQ(Names(Page), QStringList({"G", "Shown"}));
    EXPECT_EQ(Names(group), QStringList({"Hidden"}));
}

TEST_F(ContainerEditing, DeletedLayerFallsBackOnTheDefaultLayer)
{
    auto* doomed = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* other = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* onDoomed = Page->NewChild<TVisualPanel>(Page, doomed);
    auto* onOther = Page->NewChild<TVisualPanel>(Page, other);
    auto* group = Page->NewChild<TContainer>(Page, doomed, ectContainer, ctElements);
    auto* inGroup = group->NewChild<TVisualPanel>(Page, doomed);
    Page->SetLayer(doomed);
    onOther->SetLayer(other);

    // Without IncludeSelf only the children are visited: the panel and group on the doomed layer,
    // and the group's own child, fall back to the default layer.
    Page->DestroyLayerRefrences(doomed, false);
    EXPECT_EQ(onDoomed->Layer(), Project->DefaultLayer());
    EXPECT_EQ(onOther->Layer(), other);
    EXPECT_EQ(group->Layer(), Project->DefaultLayer()) << "groups are visited with IncludeSelf";
    EXPECT_EQ(inGroup->Layer(), Project->DefaultLayer());
    EXPECT_EQ(Page->Layer(), doomed) << "the page itself only with IncludeSelf";
    Page->DestroyLayerRefrences(doomed, true);
    EXPECT_EQ(Page->Layer(), Project->DefaultLayer());
}

TEST_F(ContainerEditing, DeletedStyleFallsBackOnTheDefaults)
{
    auto* colour = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    auto* kept = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    auto* font = Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
    auto* text = NewElement<TVisualText>(Group("G"));
    text->LineColorStyleBridge()->SetColorStyle(colour);
    text->BrushColorStyleBridge()->SetColorStyle(colour);
    text->FontStyleBridge()->SetFontStyle(font);
    auto* set = NewElement<TVisualSet>();
    set->InBrushColorStyleBridge()->SetColorStyle(kept);
    set->OutLineColorStyleBridge()->SetColorStyle(colour);

    Quorima.SetChanged(false);
    // Each bridge that pointed at the deleted colour style falls back on the default for its kind,
    // line or brush; bridges on other styles are kept.
    Page->DestroyStyleRefrences(colour);
    EXPECT_EQ(text->LineColorStyleBridge()->ColorStyle(), Project->DefaultLineColorStyle());
    EXPECT_EQ(text->BrushColorStyleBridge()->ColorStyle(), Project->DefaultBrushColorStyle());
    EXPECT_EQ(text->FontStyleBridge()->FontStyle(), font);
    EXPECT_EQ(set->OutLineColorStyleBridge()->ColorStyle(), Project->DefaultLineColorStyle());
    EXPECT_EQ(set->InBrushColorStyleBridge()->ColorStyle(), kept);
    Page->DestroyStyleRefrences(font);
    EXPECT_EQ(text->FontStyleBridge()->FontStyle(), Project->DefaultFontStyle());
    // Replacing style references does not mark the model changed.
    EXPECT_FALSE(Quorima.Changed());
}

TEST_F(ContainerEditing, ProposalLinksWalkDepthFirst)
{
    Page->AssignName("P");
    TContainer* group = Group("G");
    Panel("A", {}, group);
    Panel("B");
    QStringList inserts;
    QStringList items;
    // The walk lists the page first and enters the group before reaching B. Each insert is the
    // link in double quotes.
    Page->AddProposalLinks(inserts, items);
    EXPECT_EQ(inserts, QStringList({"\"@Pages:P\"", "\"@Pages:P:G\"", "\"@Pages:P:G:A\"", "\"@Pages:P:B\""}));
    ASSERT_EQ(items.size(), 4);
    // Each item wraps the same quoted link in the display markup shown.
    EXPECT_EQ(items[2], "link \\column{}\\style{+B}\"@Pages:P:G:A\"\\style{-B}");
}
