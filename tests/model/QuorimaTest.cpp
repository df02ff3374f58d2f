/*
 * Tests of selection handling on the application object: whether the selection on the active page
 * can be grouped and on which layer it lies, and moving selected elements into a group. They also
 * cover select-all, two rectangle helpers and the stored undo depth. The Selection fixture makes
 * one active page and two layers, A and B; Element adds a plain element on a layer, selected
 * unless told otherwise.
 */
#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/VisualElement.h"
#include "support/ModelFixture.h"

namespace {

class Selection : public TModelFixture {
protected:
    void SetUp() override
    {
        Page = Project->PageContainer()->NewChild<TPage>(nullptr);
        Project->SetActivePage(Page);
        A = Project->LayersContainer()->NewChild<TLayer>(nullptr);
        B = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    }

    TVisualElement* Element(TLayer* Layer, bool Selected = true)
    {
        auto* element = Page->NewChild<TVisualElement>(Page, Layer, veElement);
        element->SetSelected(Selected);
        return element;
    }

    TPage* Page = nullptr;
    TLayer* A = nullptr;
    TLayer* B = nullptr;
};

} // namespace

TEST_F(Selection, AGroupNeedsASelectionOnOneLayer)
{
    Element(A);
    Element(A);
    // A selected group on B beside selections on A spans two layers, so grouping is refused and
    // there is no common layer.
    auto* group = Page->NewChild<TContainer>(Page, B, ectContainer, ctElements);
    group->SetSelected(true);
    EXPECT_FALSE(Quorima.CanMakeVisualGroup());
    EXPECT_EQ(Quorima.GetSelectionsLayer(), nullptr);
    group->SetSelected(false);
    EXPECT_TRUE(Quorima.CanMakeVisualGroup());
    EXPECT_EQ(Quorima.GetSelectionsLayer(), A);

    Element(nullptr); // selected, but on no layer: not counted
    EXPECT_TRUE(Quorima.CanMakeVisualGroup());
    // Without an active page there is nothing to group.
    Project->SetActivePage(nullptr);
    EXPECT_FALSE(Quorima.CanMakeVisualGroup());
}

TEST_F(Selection, AlternatingLayersStopTheCountAtTwo)
{
    Element(A);
    Element(B);
    Element(A);
    // A, B, A counts as two layers; any second layer is enough to refuse.
    EXPECT_FALSE(Quorima.CanMakeVisualGroup());
}

TEST_F(Selection, MovingTheSelectionIntoAGroupKeepsTheRestInOrder)
{
    TVisualElement* kept = Element(A, false);
    TVisualElement* moved = Element(A);
    moved->Rect()->Assign({1, 2, 3, 4});
    TVisualElement* last = Element(A, false);
    auto* group = Page->NewChild<TContainer>(Page, B, ectContainer, ctElements);
    // The selected element leaves the page and a copy goes into the group; the unselected ones
    // close up in their old order.
    Quorima.MoveSelectionsToGroup(Page, group);
    ASSERT_EQ(Page->Count(), 3);
    EXPECT_EQ(Page->GetItem(0), kept);
    EXPECT_EQ(Page->GetItem(1), last);
    ASSERT_EQ(group->Count(), 1);
    auto* copy = dynamic_cast<TVisualElement*>(group->GetItem(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Layer(), A); // the copy keeps its own layer
    EXPECT_EQ(copy->Page(), Page);
    EXPECT_EQ(copy->Rect()->RectF(), (TRectF{1, 2, 3, 4}));
}

// Moving a group's selection into the group itself is one pass over the children it holds at
// the start: the selected ones are replaced by copies behind the rest, and it ends.
TEST_F(Selection, MovingAGroupsSelectionIntoItselfEndsWithTheSameChildren)
{
    auto* group = Page->NewChild<TContainer>(Page, A, ectContainer, ctElements);
    const std::vector<std::pair<TRectF, bool>> children = {
        {{1, 2, 3, 4}, true}, {{5, 6, 7, 8}, false}, {{9, 10, 11, 12}, true}};
    for (const auto& [rect, selected] : children) {
        auto* element = group->NewChild<TVisualElement>(Page, A, veElement);
        element->Rect()->Assign(rect);
        element->SetSelected(selected);
    }
    TQuorimaComponent* unselected = group->GetItem(1);
    // Source and target are the same group: the selected first and third children are taken out,
    // and their copies are appended after the unselected one in their old order.
    Quorima.MoveSelectionsToGroup(group, group);
    ASSERT_EQ(group->Count(), 3);
    EXPECT_EQ(group->GetItem(0), unselected);
    // Traced: {5,6,7,8} stays first, then the copies of {1,2,3,4} and {9,10,11,12}.
    const TRectF order[] = {{5, 6, 7, 8}, {1, 2, 3, 4}, {9, 10, 11, 12}};
    for (int i = 0; i < 3; ++i) {
        auto* element = dynamic_cast<TVisualElement*>(group->GetItem(i));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->Rect()->RectF(), order[i]) << i;
    }
}

// A selected group that holds the target stays where it is: cloned into its own inside it would
// copy itself without end. The rest of the selection still moves.
TEST_F(Selection, ASelectedGroupHoldingTheTargetStaysPut)
{
    auto* outer = Page->NewChild<TContainer>(Page, A, ectContainer, ctElements);
    auto* middle = outer->NewChild<TContainer>(Page, A, ectContainer, ctElements);
    auto* target = middle->NewChild<TContainer>(Page, A, ectContainer, ctElements);
    TVisualElement* moved = Element(A);
    outer->SetSelected(true);
    middle->SetSelected(true);
    // Outer and middle hold the target, so they stay; only the loose element on the page moves.
    for (TContainer* container : {static_cast<TContainer*>(Page), outer, middle})
        Quorima.MoveSelectionsToGroup(container, target);
    ASSERT_EQ(Page->Count(), 1);
    EXPECT_EQ(Page->GetItem(0), outer);
    ASSERT_EQ(outer->Count(), 1);
    EXPECT_EQ(outer->GetItem(0), middle);
    ASSERT_EQ(middle->Count(), 1);
    EXPECT_EQ(middle->GetItem(0), target);
    ASSERT_EQ(target->Count(), 1);
    EXPECT_NE(target->GetItem(0), moved); // a copy, the original freed
    EXPECT_NE(dynamic_cast<TVisualElement*>(target->GetItem(0)), nullptr);
}

TEST_F(Selection, SelectAllSelectsThePageAndAsksForAPaint)
{
    TVisualElement* element = Element(A, false);
    int paints = 0;
    // Counts paint requests; SelectAll must ask exactly once.
    Quorima.OnPaint = [&] { ++paints; };
    Quorima.SelectAll();
    EXPECT_TRUE(element->Selected());
    EXPECT_EQ(paints, 1);
}

TEST(Quorima, DisplayAndZoomRectangles)
{
    // The display rectangle takes the smaller coordinate on each axis as its first corner and the
    // larger as its second: (30,5) and (10,20) give (10,5) to (30,20).
    EXPECT_EQ(TQuorima::MakeDisplayRect({30, 5}, {10, 20}), (TRect{10, 5, 30, 20}));
    EXPECT_EQ(TQuorima::MakeZoomRect({10, 20, 30, 5}), (TRectF{10, 20, 5, 5}));
}

TEST(Quorima, UndoDepthIgnoresValuesBelowOneAndGoesToTheStore)
{
    struct TStore : TSettingsWriter {
        // Records each depth written to the settings.
        std::vector<int> written;
        void WriteMaxUndoActionsCount(int Value) override { written.push_back(Value); }
        void WriteScanFolderLocation(const QString&) override {}
    } store;
    TQuorima quorima;
    quorima.SetSettingsWriter(&store);
    // 0 and -3 are ignored, setting 8 writes nothing to the store, and only the change to 12 is
    // written.
    quorima.SetMaxUndoActionsCount(0);
    quorima.SetMaxUndoActionsCount(-3);
    quorima.SetMaxUndoActionsCount(8);
    EXPECT_EQ(quorima.MaxUndoActionsCount(), 8);
    EXPECT_TRUE(store.written.empty());
    quorima.SetMaxUndoActionsCount(12);
    EXPECT_EQ(store.written, std::vector<int>{12});
}
