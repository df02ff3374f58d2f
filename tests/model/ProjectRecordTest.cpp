/*
 * Round-trip tests for the project record. The fixture fills a sample project, writes it at a
 * chosen major version and reads it into a second application object. The tests then check two
 * things: every reference in the reread project (table events, button scripts and pictures, the
 * result script, the action font) points at reread components, and writing it again gives
 * identical bytes. Other tests clone the project and require every reference of the clone to lie
 * in the clone. Others remove a script or image style and require exactly the references to it to
 * become empty, without marking the application changed.
 */
#include "model/Actions.h"
#include "model/Container.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Table.h"
#include "model/VisualSet.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"
#include "support/SampleProject.h"

namespace {

// The sample project written in one version and read back into another application object.
class ProjectRecord : public TModelFixture {
protected:
    // Runs before each test, so every test starts from the same sample content in the fixture's
    // application object.
    void SetUp() override { FillSampleProject(Quorima); }

    // Writes at version Major with minor 0 and keeps the bytes in Written for the later
    // comparison. It then loads them into Other, and the returned project is Other's.
    TProject* ReadBack(int Major)
    {
        TValueWriter writer;
        Quorima.WriteToStream(Major, 0, writer);
        Written = writer.TakeData();
        Other.ReadFromStream(Written);
        return Other.Project();
    }

    // Writes Other's project again; this equals Written only if reading kept everything that
    // version writes.
    QByteArray WrittenAgain(int Major) const
    {
        TValueWriter writer;
        Other.WriteToStream(Major, 0, writer);
        return writer.TakeData();
    }

    // Finds the component by name and downcasts it; a component of another type gives nullptr,
    // which the tests assert before dereferencing.
    static TTable* Marks(const TProject* Project)
    {
        return dynamic_cast<TTable*>(Project->TablesContainer()->GetComponentByName("Marks"));
    }
    static TScript* ScriptNamed(const TProject* Project, const char* Name)
    {
        return dynamic_cast<TScript*>(Project->ScriptsContainer()->GetComponentByName(Name));
    }

    // A separate application object, so links in the reread project can only resolve to reread
    // components, never to the source's.
    TQuorima Other;
    QByteArray Written;
};

} // namespace

TEST_F(ProjectRecord, VersionTwoResolvesEveryReferenceAndWritesTheSameBytes)
{
    TProject* back = ReadBack(2);
    TTable* marks = Marks(back);
    ASSERT_NE(marks, nullptr);
    TScript* add = ScriptNamed(back, "Add");
    ASSERT_NE(add, nullptr);
    // Add serves two events and a button; each must resolve to the same single reread script.
    EXPECT_EQ(marks->Events()->OnAddRecord()->Script(), add);
    EXPECT_EQ(marks->Events()->OnDeleteRecord()->Script(), ScriptNamed(back, "Remove"));
    EXPECT_EQ(marks->Events()->OnEndEditInDatabaseMode()->Script(), add);
    const TActionButton* button = marks->Functions()->Categories()[0]->Buttons()[0].get();
    EXPECT_EQ(button->ScriptBridge()->Script(), add);
    EXPECT_EQ(button->ImageStyleBridge()->ImageStyle(), back->ImageStylesContainer()->GetItem(0));
    EXPECT_EQ(back->ResultScriptBridge()->Script(), ScriptNamed(back, "Result"));
    EXPECT_EQ(back->Actions()->Categories()[0]->Text(), "Results");
    EXPECT_EQ(back->Actions()->FontStyleBridge()->FontStyle(), back->FontStylesContainer()->GetItem(0));
    EXPECT_EQ(marks->GetFieldByName("When")->Data(), QStringList({"2024-01-05", "2024-02-29"}));
    EXPECT_EQ(marks->GetFieldByName("Id")->Constraints().IntGenerator, 2);
    EXPECT_EQ(marks->Cursor(), 0);
    // Identical bytes show that no link was lost or renamed on the way through.
    EXPECT_EQ(WrittenAgain(2), Written);
}

TEST_F(ProjectRecord, VersionOneLacksTheDatabaseModeEvents)
{
    TProject* back = ReadBack(1);
    TTable* marks = Marks(back);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->Events()->OnAddRecord()->Script(), ScriptNamed(back, "Add"));
    // Version 1 writes no database-mode event, so that link reads back empty while the older
    // events still resolve.
    EXPECT_EQ(marks->Events()->OnEndEditInDatabaseMode()->Script(), nullptr);
    EXPECT_EQ(back->ResultScriptBridge()->Script(), ScriptNamed(back, "Result"));
    EXPECT_EQ(WrittenAgain(1), Written);
}

TEST_F(ProjectRecord, CopiedProjectKeepsActionsAndResultScript)
{
    auto copy = Project->Clone(&Quorima);
    EXPECT_EQ(copy->Actions()->Categories().size(), 1u);
    EXPECT_TRUE(copy->Actions()->VerticalCategory());
    // Different objects: the clone has actions of its own rather than sharing the source's.
    EXPECT_NE(copy->Actions(), Project->Actions());
    // The copy's result script is the copy's own script of that place, not the source's.
    EXPECT_EQ(copy->ResultScriptBridge()->Script(), ScriptNamed(copy.get(), "Result"));
    EXPECT_NE(copy->ResultScriptBridge()->Script(), Project->ResultScriptBridge()->Script());
}

// Every reference of a copy (element layers and styles, button pictures and scripts, table
// events) lies in the copy: the copy writes the very record of its source, and keeps working
// when the source is gone.
TEST_F(ProjectRecord, ACopysReferencesLieInTheCopy)
{
    // The clone does not take the global example identifier, so the source's is cleared for the
    // byte comparison.
    Project->SetGlobalExampleIdentifier(QString()); // stays with the source anyway
    const QByteArray source = RecordOf(*Project);
    TQuorima other;
    other.SetProject(Project->Clone(&other));
    TProject* copy = other.Project();
    // A reference into the source writes no link of the copy: it shows here, before the source goes.
    ASSERT_EQ(ToHex(RecordOf(*copy)).toStdString(), ToHex(source).toStdString());

    const auto* page = dynamic_cast<const TPage*>(copy->PageContainer()->GetItem(0));
    ASSERT_NE(page, nullptr);
    const TQuorimaComponent* layer = copy->LayersContainer()->GetItem(0);
    EXPECT_EQ(page->Layer(), layer);
    const auto* group = dynamic_cast<const TContainer*>(page->GetItem(0));
    ASSERT_NE(group, nullptr);
    const auto* set = dynamic_cast<const TVisualSet*>(group->GetItem(0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Layer(), layer);
    EXPECT_EQ(static_cast<const TQuorimaComponent*>(set->FontStyleBridge()->FontStyle()),
              copy->FontStylesContainer()->GetItem(0));

    // Removes the source project from the fixture's application object; the copy must still write
    // the same record afterwards.
    Quorima.SetProject(nullptr);
    EXPECT_EQ(ToHex(RecordOf(*copy)).toStdString(), ToHex(source).toStdString());
}

TEST_F(ProjectRecord, DeletedScriptLeavesEventsAndButtonsEmpty)
{
    TScript* add = ScriptNamed(Project, "Add");
    TTable* marks = Marks(Project);
    // Cleared so the last check shows that removing references does not mark the application
    // changed.
    Quorima.SetChanged(false);
    Project->DestroyScriptsRefrencesFromTableEvents(add);
    Project->DestroyScriptsRefrencesFromTableFunctions(add);
    Project->DestroyScriptsRefrencesFromActions(add);
    EXPECT_EQ(marks->Events()->OnAddRecord()->Script(), nullptr);
    EXPECT_EQ(marks->Events()->OnEndEditInDatabaseMode()->Script(), nullptr);
    // OnDeleteRecord refers to Remove, so removing Add leaves it set.
    EXPECT_NE(marks->Events()->OnDeleteRecord()->Script(), nullptr);
    EXPECT_EQ(marks->Functions()->Categories()[0]->Buttons()[0]->ScriptBridge()->Script(), nullptr);
    EXPECT_NE(Project->Actions()->Categories()[0]->Buttons()[0]->ScriptBridge()->Script(), nullptr);

    auto* image = static_cast<TImageStyle*>(Project->ImageStylesContainer()->GetItem(0));
    Project->DestroyImageStyleRefrencesFromTableFunctions(image);
    EXPECT_EQ(marks->Functions()->Categories()[0]->Buttons()[0]->ImageStyleBridge()->ImageStyle(), nullptr);
    EXPECT_FALSE(Quorima.Changed());
}
