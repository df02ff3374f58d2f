/*
 * Tests of per-page undo: a TPageActionManager, registered under a page's name, keeps
 * free-standing snapshots of the page, and undo or redo puts a copy in the live page's place in
 * the page container. The fixture edits the middle of three pages and fetches it again by index
 * after each step, because undo and redo replace the page object. The tests cover the depth of the
 * history, the dropping of redo entries, in-place replacement with the active page following,
 * layers and styles deleted while snapshots refer to them, renaming, and registration when a
 * project is read.
 */
#include <QStringList>

#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Visual2DCODE.h"
#include "model/VisualPanel.h"
#include "model/ZlibFrame.h"
#include "support/ModelFixture.h"

namespace {

class PageUndo : public TModelFixture {
protected:
    // Three pages, so the edited one at index 1 has neighbours whose order must not change;
    // registration starts its history with one snapshot.
    PageUndo()
    {
        for (int i = 0; i < 3; ++i)
            Project->PageContainer()->NewChild<TPage>(nullptr);
        Page = static_cast<TPage*>(Project->PageContainer()->GetItem(1));
        Panel = Page->NewChild<TVisualPanel>(Page, Page->Layer());
        Project->RegisterPageActionManager(Page);
        Manager = Project->PageActionManager(Page->Name());
    }

    // An edit of the live page, recorded as the property editors record theirs.
    void Edit(float Width)
    {
        // Page is refreshed first, because an earlier undo or redo may have replaced the object it
        // pointed to.
        Page = Live();
        // Value 2 of the rect is its width, as LiveWidth reads back.
        static_cast<TVisualPanel*>(Page->GetItem(0))->Rect()->SetRectValue(2, Width);
        // Add snapshots the page after the change, so each edit adds one entry.
        Manager->Add(Page);
    }
    // The live page of the manager, whatever object it is now.
    TPage* Live() const { return static_cast<TPage*>(Project->PageContainer()->GetItem(1)); }
    float LiveWidth() const { return static_cast<TVisualPanel*>(Live()->GetItem(0))->Rect()->Width(); }
    QStringList PageNames() const
    {
        QStringList names;
        for (const auto& child : Project->PageContainer()->list())
            names << child->Name();
        return names;
    }

    TPage* Page;
    TVisualPanel* Panel;
    TPageActionManager* Manager;
};

} // namespace

TEST_F(PageUndo, DepthBoundsTheHistory)
{
    // With the registration snapshot, eight edits make nine entries, but only eight are kept, so
    // the first one left is edit 1's, with width 1.
    for (int edit = 1; edit <= 8; ++edit)
        Edit(float(edit));
    ASSERT_EQ(Manager->Count(), 8);
    EXPECT_EQ(Manager->CurrentIndex(), 7);
    EXPECT_EQ(static_cast<const TVisualPanel*>(Manager->Snapshot(0)->GetItem(0))->Rect()->Width(), 1.0f);

    TPage* live = Page;
    // Each undo returns the page now live at index 1, stepping the width from 7 down to 1.
    for (int undo = 1; undo <= 7; ++undo) {
        live = Manager->Undo(live);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live, Live());
        EXPECT_EQ(LiveWidth(), float(8 - undo));
    }
    EXPECT_EQ(Manager->Undo(live), live) << "the eighth undo does nothing";
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(Manager->CurrentIndex(), 0);

    // A lowered depth cuts the list down at the next snapshot.
    Quorima.SetMaxUndoActionsCount(3);
    // At index 0 the seven entries after it are dropped before the new snapshot goes in, which
    // leaves two under the new depth of 3.
    Manager->Add(live);
    EXPECT_EQ(Manager->Count(), 2) << "the redo part went first";
    Edit(20);
    Edit(21);
    Edit(22);
    // Three more edits would make five entries; the depth of 3 keeps the latest three.
    EXPECT_EQ(Manager->Count(), 3);
}

TEST_F(PageUndo, UndoAndRedoRestoreThePageInPlace)
{
    // An active page is set so the test can show that it follows each replacement.
    Project->SetActivePage(Page);
    const QByteArray before = RecordOf(*Page);
    Edit(30);
    const QByteArray after = RecordOf(*Live());
    const QStringList names = PageNames();

    TPage* undone = Manager->Undo(Live());
    // The undone page writes the record from before the edit, keeps its name and position, and its
    // items point to it.
    EXPECT_EQ(RecordOf(*undone), before);
    EXPECT_EQ(PageNames(), names);
    EXPECT_EQ(Project->ActivePage(), undone) << "the active page follows the replacement";
    EXPECT_EQ(undone->GetItem(0)->Page(), undone);

    TPage* redone = Manager->Redo(undone);
    EXPECT_EQ(RecordOf(*redone), after);
    // Redo also puts the page back at index 1.
    EXPECT_EQ(Project->PageContainer()->IndexOf(redone), 1);
    EXPECT_EQ(Project->ActivePage(), redone);
    EXPECT_EQ(Manager->Redo(redone), redone) << "nothing left to redo";

    // An edit after an undo discards what could have been redone.
    Manager->Undo(redone);
    Edit(40);
    // The undo left the index at 0; the edit drops the entry after it and adds one, so two remain
    // and there is nothing to redo.
    EXPECT_EQ(Manager->Count(), 2);
    EXPECT_EQ(Manager->Redo(Live()), Live());
    EXPECT_EQ(LiveWidth(), 40.0f);
}

TEST_F(PageUndo, NothingToUndoChangesNothing)
{
    // The change mark is cleared so the test can show that an empty undo leaves it alone.
    Quorima.SetChanged(false);
    EXPECT_EQ(Manager->CurrentIndex(), 0);
    EXPECT_EQ(Manager->Undo(Page), Page);
    EXPECT_EQ(Live(), Page);
    EXPECT_FALSE(Quorima.Changed());

    // Snapshots are no edits; a page outside any pages root is never replaced.
    Manager->Add(Page);
    EXPECT_FALSE(Quorima.Changed());
    auto loose = std::make_unique<TPage>(&Quorima, nullptr, nullptr);
    // A page outside the page container comes back as given, and the history index stays at 1.
    EXPECT_EQ(Manager->Undo(loose.get()), loose.get());
    EXPECT_EQ(Manager->CurrentIndex(), 1);

    // A manager with no snapshots returns the page it is given, in both directions.
    TPageActionManager empty(&Quorima);
    EXPECT_EQ(empty.Redo(Page), Page);
    EXPECT_EQ(empty.Undo(Page), Page);
}

TEST_F(PageUndo, DeletedLayerAndStyleLeaveNoSnapshotBehind)
{
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* colour = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    Panel->SetLayer(layer);
    Panel->LineColorStyleBridge()->SetColorStyle(colour);
    Edit(5);
    Edit(6);

    // Deleting both: the live page through the container, the snapshots through the project.
    Page->DestroyLayerRefrences(layer, true);
    Page->DestroyStyleRefrences(colour);
    Project->DestroyLayerRefrences(layer, true);
    Project->DestroyStyleRefrences(colour);
    Project->LayersContainer()->Delete(0);
    Project->ColorStylesContainer()->Delete(0);

    // Two undos step back from the second edit to the registration snapshot; its panel now refers
    // to the project's default layer and default line colour style.
    TPage* live = Manager->Undo(Manager->Undo(Page));
    auto* restored = static_cast<TVisualPanel*>(live->GetItem(0));
    EXPECT_EQ(restored->Layer(), Project->DefaultLayer());
    EXPECT_EQ(restored->LineColorStyleBridge()->ColorStyle(), Project->DefaultLineColorStyle());
}

TEST_F(PageUndo, RenamingMovesTheManagerToTheNewName)
{
    // The project is named so the page code can be checked after the rename.
    Project->AssignName("Exam");
    const QString old = Page->Name();
    Edit(7);
    Page->SetName("Math");
    // The rename moves the history: nothing is left under the old name, and the manager under the
    // new one holds a single snapshot already named Math.
    EXPECT_EQ(Project->PageActionManager(old), nullptr);
    TPageActionManager* renamed = Project->PageActionManager("Math");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Count(), 1);
    EXPECT_EQ(renamed->Snapshot(0)->Name(), "Math");
    EXPECT_EQ(Page->ProjectPageIdentifier()->identifier(), "Exam|Math");

    // A refused rename keeps the manager; pages made in code or outside the pages root get none.
    Quorima.SetRaizeConflictName(false);
    // With conflict errors off, a rename onto a sibling's name does not throw, and the manager
    // stays under Math.
    Page->SetName(Project->PageContainer()->GetItem(0)->Name());
    EXPECT_EQ(Project->PageActionManager("Math"), renamed);
    Project->PageContainer()->NewChild<TPage>(nullptr)->SetPageKind(pkOutput);
    TPage loose(&Quorima, nullptr, nullptr);
    loose.SetName("Loose");
    // Only the fixture's registered page has a manager: pages added through NewChild, as the
    // fixture's three were, and pages outside the container are not registered.
    EXPECT_EQ(Project->ActionManager().Count(), 1);
}

TEST_F(PageUndo, ReadingRegistersEveryPageAndRefusesDuplicates)
{
    TValueWriter writer;
    Quorima.WriteToStream(2, 0, writer);
    // Reading registers one manager per page, each holding one snapshot named after its page.
    Quorima.ReadFromStream(writer.Data());
    TProject* read = Quorima.Project();
    QStringList names;
    for (const auto& page : read->PageContainer()->list())
        names << page->Name();
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(read->ActionManager().Count(), 3);
    for (const QString& page : names) {
        TPageActionManager* manager = read->PageActionManager(page);
        ASSERT_NE(manager, nullptr) << page.toStdString();
        EXPECT_EQ(manager->Count(), 1);
        EXPECT_EQ(manager->Snapshot(0)->Name(), page);
    }

    // Two pages of one name would share one history: the read stops, the open project stays.
    static_cast<TPage*>(read->PageContainer()->GetItem(2))->AssignName(names[1]);
    TValueWriter duplicates;
    Quorima.WriteToStream(2, 0, duplicates);
    EXPECT_THROW(Quorima.ReadFromStream(duplicates.Data()), EReadError);
    // The failed read leaves the project read earlier open.
    EXPECT_EQ(Quorima.Project(), read);
}

TEST_F(PageUndo, TheSnapshotOfAReadPageIsACopyOfIt)
{
    // A page with a group, styles and layers of its own, read back: its snapshot is the copy that
    // copying the page gives, whatever the page holds.
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* colour = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    colour->SetColor(0xFF336699u);
    auto* group = Page->NewChild<TContainer>(Page, layer, ectContainer, ctElements);
    for (int i = 0; i < 3; ++i) {
        auto* panel = group->NewChild<TVisualPanel>(Page, layer);
        panel->Rect()->Assign({float(i), 2, 3, 4});
        panel->LineColorStyleBridge()->SetColorStyle(colour);
    }
    Page->SetName(QString::fromUtf8("Səhifə Ё"));
    Page->SetMatchPointsMargin(7);
    TValueWriter writer;
    Quorima.WriteToStream(2, 0, writer);
    // The file goes through the zlib path, LoadFromStreamZip, and is read into a new project.
    Quorima.LoadFromStreamZip(DeflateZlib(writer.Data()));

    for (const auto& child : Quorima.Project()->PageContainer()->list()) {
        const auto* read = static_cast<const TPage*>(child.get());
        const TPageActionManager* manager = Quorima.Project()->PageActionManager(read->Name());
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Count(), 1);
        // Each snapshot must match, byte for byte, the record of a free-standing copy of the read
        // page.
        const std::unique_ptr<TPage> copy = CloneFreeStanding(*read, &Quorima);
        EXPECT_EQ(RecordOf(*manager->Snapshot(0)), RecordOf(*copy)) << read->Name().toStdString();
        // What lies on the snapshot has the snapshot as its page, not the page read.
        if (read->Count() > 0) {
            EXPECT_EQ(manager->Snapshot(0)->GetItem(0)->Page(), manager->Snapshot(0));
        }
    }
}
