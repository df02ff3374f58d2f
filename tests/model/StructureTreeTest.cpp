/*
 * Tests that a tree model mirrors the fixture project's component hierarchy. The fixture adds two
 * pages to the page root, a container inside the second page and a visual set inside that
 * container, and `Bind` attaches the tree to the project and fills it. A
 * `QAbstractItemModelTester` watches the tree for the whole of each test. The tests check node
 * order, expansion, selection in both directions, behaviour with no tree bound, and rebuilding
 * after undo. They move between components and indexes through `Project->GetNodeForData` and
 * `Tree.Component`.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/StructureTree.h"
#include "model/VisualSet.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

namespace {

class StructureTree : public TModelFixture {
protected:
    StructureTree()
    {
        EnsureQtApplication();
        First = Project->PageContainer()->NewChild<TPage>(nullptr);
        Second = Project->PageContainer()->NewChild<TPage>(nullptr);
        // Group is placed on Second with Second's layer and Set inside Group, so Second's subtree
        // is two levels deep; `UndoRebuildsTheTree` indexes into exactly that shape.
        Group = Second->NewChild<TContainer>(Second, Second->Layer(), ectContainer, ctElements);
        Set = Group->NewChild<TVisualSet>(Second, Group->Layer());
    }

    // The components in walk order: depth first, each node before its children.
    std::vector<const TQuorimaComponent*> WalkOrder(const QModelIndex& Parent = {}) const
    {
        std::vector<const TQuorimaComponent*> order;
        // With an invalid Parent, `rowCount` gives the top-level rows, so the default argument
        // walks the whole tree.
        for (int row = 0; row < Tree.rowCount(Parent); ++row) {
            const QModelIndex node = Tree.index(row, 0, Parent);
            order.push_back(Tree.Component(node));
            // Each node's descendants are appended right after it, giving pre-order; for the
            // fixture that is Project, page root, First, Second, Group, Set, then the other roots.
            for (const TQuorimaComponent* below : WalkOrder(node))
                order.push_back(below);
        }
        return order;
    }
    void Bind()
    {
        // The tree is registered with the project before it is filled;
        // `WithoutATreeNothingHappens` shows that project calls do nothing while no tree is
        // registered.
        Project->SetVST_Structure(&Tree);
        Project->InitStructure(Tree);
    }

    TStructureTree Tree;
    // Declared after Tree, so it is built after the model it checks and destroyed before it, by
    // C++ member order; Fatal aborts the test at the first model inconsistency.
    QAbstractItemModelTester Tester{&Tree, QAbstractItemModelTester::FailureReportingMode::Fatal};
    TPage* First;
    TPage* Second;
    TContainer* Group;
    TVisualSet* Set;
};

} // namespace

TEST_F(StructureTree, NodesFollowTheProjectInListOrder)
{
    Bind();
    // The project is the single top-level node, the page root comes first below it with the pages
    // and their contents in list order, and the other six roots follow in a fixed order: 13 nodes
    // in all.
    const std::vector<const TQuorimaComponent*> expected = {
        Project, Project->PageContainer(), First, Second, Group, Set, Project->LayersContainer(),
        Project->TablesContainer(), Project->ScriptsContainer(), Project->ColorStylesContainer(),
        Project->FontStylesContainer(), Project->StringStylesContainer(), Project->ImageStylesContainer()};
    EXPECT_EQ(WalkOrder(), expected);
    // The display role of a component's node is the component's name.
    EXPECT_EQ(Tree.data(Project->GetNodeForData(Set)).toString(), "Set1");
    EXPECT_EQ(Tree.Component(Project->GetNodeForData(Set)), Set);

    // A layer made with no container belongs to no root, so the project has no node for it.
    TLayer loose(&Quorima, nullptr, nullptr);
    EXPECT_FALSE(Project->GetNodeForData(&loose).isValid());

    // A picker's tree of one root container, built outside any bracket.
    TStructureTree picker;
    QAbstractItemModelTester tester(&picker, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A tree filled from one root container has that container as its only top-level row, unlike
    // `Bind`, which roots the tree at the project.
    picker.InitStructure(Project->PageContainer());
    picker.ExpandAll();
    EXPECT_TRUE(picker.IsExpanded(picker.GetNodeForData(Group)));
    EXPECT_EQ(picker.rowCount(), 1);
}

TEST_F(StructureTree, ExpansionFollowsTheComponents)
{
    // Second's flag is cleared before `Bind`, so the initial expansion state of each node is read
    // from its component.
    Second->SetExpanded(false);
    Bind();
    EXPECT_TRUE(Tree.IsExpanded(Project->GetNodeForData(First)));
    EXPECT_FALSE(Tree.IsExpanded(Project->GetNodeForData(Second)));

    QSignalSpy spy(&Tree, &TStructureTree::ExpansionChanged);
    Project->ExpandAll();
    EXPECT_TRUE(Tree.IsExpanded(Project->GetNodeForData(Second)));
    // First is already expanded, so `ExpandAll` changes and signals Second's node alone.
    ASSERT_EQ(spy.count(), 1) << "only the node that changed is announced";
    EXPECT_EQ(Tree.Component(spy[0][0].toModelIndex()), Second);
}

TEST_F(StructureTree, SelectionTravelsBothWays)
{
    auto* hidden = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    hidden->SetVisible(false);
    // This set lives in Group but on a layer that is not visible.
    auto* onHidden = Group->NewChild<TVisualSet>(Second, hidden);
    Bind();
    int paints = 0;
    Quorima.OnPaint = [&] { ++paints; };

    // Model to tree: the selected set's node is selected and focused, without a focus event.
    QSignalSpy focus(&Tree, &TStructureTree::FocusChanged);
    Set->SetSelected(true);
    // `AdaptTree` copies the components' selection into the tree; only Set was selected, so its
    // parent Group stays unselected.
    Project->AdaptTree();
    EXPECT_TRUE(Tree.IsSelected(Project->GetNodeForData(Set)));
    EXPECT_FALSE(Tree.IsSelected(Project->GetNodeForData(Group)));
    EXPECT_EQ(Tree.FocusedNode(), Project->GetNodeForData(Set));
    // Focus moved from the model side emits no `FocusChanged`.
    EXPECT_EQ(focus.count(), 0);

    // Tree to model: the node of an element on a hidden layer selects nothing.
    Project->VST_UnSelectAll();
    EXPECT_FALSE(Tree.IsSelected(Project->GetNodeForData(Set)));
    Tree.SelectionModel()->select(Project->GetNodeForData(First), QItemSelectionModel::Select);
    Tree.SelectionModel()->select(Project->GetNodeForData(onHidden), QItemSelectionModel::Select);
    // `AdaptPage` copies the tree's selection back into the components and repaints once; the node
    // on a hidden layer and the page root, which has no layer, stay unselected.
    Project->AdaptPage();
    EXPECT_TRUE(First->Selected());
    EXPECT_FALSE(onHidden->OwnSelected());
    EXPECT_FALSE(Set->OwnSelected());
    EXPECT_FALSE(Project->PageContainer()->OwnSelected()) << "a root container has no layer";
    EXPECT_EQ(paints, 1);

    // Changing the current index from the tree side is what emits `FocusChanged`, once.
    Tree.SelectionModel()->setCurrentIndex(Project->GetNodeForData(First), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(StructureTree, SelectAllShowsInTheTree)
{
    Bind();
    Project->SetActivePage(Second);
    // `SelectAll` acts on the active page, Second, and its whole subtree; First, the other page,
    // stays out.
    Quorima.SelectAll();
    for (const TQuorimaComponent* c : std::initializer_list<const TQuorimaComponent*>{Second, Group, Set})
        EXPECT_TRUE(Tree.IsSelected(Project->GetNodeForData(c))) << c->Name().toStdString();
    EXPECT_FALSE(Tree.IsSelected(Project->GetNodeForData(First)));
}

TEST_F(StructureTree, WithoutATreeNothingHappens)
{
    int paints = 0;
    Quorima.OnPaint = [&] { ++paints; };
    // With no tree registered, none of the following calls undo this selection or trigger a paint,
    // and every node lookup is invalid.
    Set->SetSelected(true);
    Project->InitExpanded();
    Project->ExpandAll();
    Project->AdaptTree();
    Project->AdaptPage();
    Project->VST_UnSelectAll();
    EXPECT_FALSE(Project->GetNodeForData(Set).isValid());
    EXPECT_TRUE(Set->Selected());
    EXPECT_EQ(paints, 0);

    // A tree that goes away unbinds itself.
    auto tree = std::make_unique<TStructureTree>();
    Project->SetVST_Structure(tree.get());
    // Destroying the registered tree clears the project's pointer to it.
    tree.reset();
    EXPECT_EQ(Project->VST_Structure(), nullptr);
}

TEST_F(StructureTree, UndoRebuildsTheTree)
{
    Bind();
    Project->RegisterPageActionManager(Second);
    TPageActionManager* manager = Project->PageActionManager(Second->Name());
    Set->Rect()->SetRectValue(0, 5);
    manager->Add(Second);

    TPage* restored = manager->Undo(Second);
    ASSERT_NE(restored, nullptr);
    const QModelIndex node = Project->GetNodeForData(restored);
    ASSERT_TRUE(node.isValid());
    // 13 is the node count of the fixture tree, so the rebuilt tree keeps its full shape with the
    // restored page in Second's place.
    EXPECT_EQ(WalkOrder().size(), 13u);
    auto* group = static_cast<TContainer*>(restored->GetItem(0));
    // The restored page's first row is its first item and that row's first child is the group's
    // first item, so the subtree is rebuilt below the new page node.
    EXPECT_EQ(Tree.Component(Tree.index(0, 0, node)), group);
    EXPECT_EQ(Tree.Component(Tree.index(0, 0, Tree.index(0, 0, node))), group->GetItem(0));
}
