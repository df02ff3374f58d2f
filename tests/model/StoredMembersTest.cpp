// Every stored member of every stored class, set to a value other than its default, comes through
// every way the model carries the class: a copy, a record of each file version written and read
// back, the clipboard, and the undo snapshots of a page. A member that one way leaves out shows by
// its path.

#include "model/Clipboard.h"
#include "model/Container.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/StructureTree.h"
#include "support/ElementFixture.h"
#include "support/StoredMembers.h"

namespace {

struct TMemberCase {
    const char* Name;
    TComponentTags Tags;
    TCF_QUORIMA_CLIPBOARD_FORMAT Format;
};

constexpr TMemberCase kCases[] = {
    {"Layer", {ectLayer}, cf_LAYER_FORMAT},
    {"ColorStyle", {ectStyle, stColor}, cf_COLOR_STYLE_FORMAT},
    {"FontStyle", {ectStyle, stFont}, cf_FONT_STYLE_FORMAT},
    {"StringStyle", {ectStyle, stString}, cf_STRING_STYLE_FORMAT},
    {"ImageStyle", {ectStyle, stImage}, cf_IMAGE_STYLE_FORMAT},
    {"Script", {ectScript}, cf_SCRIPT_FORMAT},
    {"Table", {ectTable}, cf_TABLE_FORMAT},
    {"Page", {ectPage}, cf_PAGE_FORMAT},
    {"Group", {ectContainer}, cf_VISUAL_ELEMENTS_FORMAT},
    {"Panel", {ectVisualElement, stNone, vePanel}, cf_VISUAL_ELEMENTS_FORMAT},
    {"Text", {ectVisualElement, stNone, veText}, cf_VISUAL_ELEMENTS_FORMAT},
    {"Set", {ectVisualElement, stNone, veSet}, cf_VISUAL_ELEMENTS_FORMAT},
    {"Digit", {ectVisualElement, stNone, veDigit}, cf_VISUAL_ELEMENTS_FORMAT},
    {"Image", {ectVisualElement, stNone, veImage}, cf_VISUAL_ELEMENTS_FORMAT},
};

void PrintTo(const TMemberCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// The members Way should have carried from Expected to Actual, with the ones it lost.
void ExpectCarried(const TQuorimaComponent& Expected, const TQuorimaComponent& Actual, TWay Way)
{
    EXPECT_EQ(LostMembers(StoredMembers(Expected), StoredMembers(Actual), Way), QStringList()) << WayName(Way);
}

// A project with the components that filled members refer to and a page (the active one) that
// holds the groups and elements under test.
class MemberFixture : public TElementFixture {
protected:
    MemberFixture() : Targets(AddFillTargets(*Project)) { Project->SetActivePage(Page); }

    // The container components of a kind live in: the page for groups and elements.
    TContainer& Host(const TComponentTags& Tags)
    {
        const TContainerType type = RootTypeFor(Tags);
        return type == ctElements ? *Page : *Project->RootContainer(type);
    }
    // An empty container outside the project of the kind Host is, where copies and records read
    // back land under the names they bring.
    std::unique_ptr<TContainer> Fresh(const TComponentTags& Tags)
    {
        const TContainerType type = RootTypeFor(Tags);
        if (type == ctElements)
            return std::make_unique<TPage>(&Quorima, nullptr, nullptr);
        return std::make_unique<TContainer>(&Quorima, nullptr, nullptr, nullptr, ectContainer, type);
    }

    TFillTargets Targets;
};

class MemberWays : public MemberFixture, public ::testing::WithParamInterface<TMemberCase> {
protected:
    TQuorimaComponent* NewFilled() { return NewFilledComponent(Host(GetParam().Tags), GetParam().Tags, Targets); }
};

std::string CaseName(const ::testing::TestParamInfo<TMemberCase>& Info)
{
    return Info.param.Name;
}

} // namespace

TEST_P(MemberWays, FillSetsEveryMemberAwayFromItsDefault)
{
    const TQuorimaComponent* filled = NewFilled();
    ASSERT_NE(filled, nullptr);
    TQuorimaComponent* fresh = Host(GetParam().Tags).NewChildForTags(GetParam().Tags);
    AddNewParts(*fresh, *filled);
    EXPECT_EQ(UnchangedMembers(StoredMembers(*filled), StoredMembers(*fresh)), QStringList());
}

TEST_P(MemberWays, CopyKeepsEveryCopiedMember)
{
    const TQuorimaComponent* filled = NewFilled();
    const auto target = Fresh(GetParam().Tags);
    ExpectCarried(*filled, *filled->CloneInto(target.get()), TWay::Copy);
}

TEST_P(MemberWays, RecordsOfBothVersionsKeepEveryStoredMember)
{
    const TQuorimaComponent* filled = NewFilled();
    for (const auto& [version, way] : {std::pair(TFileVersion::v1_0, TWay::File_1_0), std::pair(TFileVersion::v2_0, TWay::File_2_0)}) {
        TValueWriter writer;
        filled->WriteDataToStream(writer, version);
        const auto target = Fresh(GetParam().Tags);
        TValueReader reader(writer.Data());
        TQuorimaComponent* read = target->NewChildForTags(ReadTypeGroup(reader));
        ASSERT_NE(read, nullptr);
        read->ReadDataFromStream(false, reader, version);
        EXPECT_TRUE(reader.AtEnd());
        ExpectCarried(*filled, *read, way);
    }
}

TEST_P(MemberWays, ClipboardKeepsEveryStoredMember)
{
    TQuorimaComponent* filled = NewFilled();
    TStructureTree tree;
    Project->SetVST_Structure(&tree);
    Project->InitStructure(tree);
    tree.SelectionModel()->select(Project->GetNodeForData(filled), QItemSelectionModel::Select);
    TValueWriter writer;
    Project->CopyFormatToStream(GetParam().Format, writer, 0, 0);
    Project->SetVST_Structure(nullptr);

    // Pasted where the copied one's name is free: groups and elements onto another page, the rest
    // into their root container once the copied one has left it.
    const TComponentTags& tags = GetParam().Tags;
    const auto elsewhere = Fresh(tags);
    std::unique_ptr<TQuorimaComponent> copied;
    TContainer* target = elsewhere.get();
    if (RootTypeFor(tags) != ctElements) {
        copied = filled->RemoveSelfFromContainer();
        target = &Host(tags);
    }
    TValueReader reader(writer.Data());
    Project->PasteFormatFromStream(GetParam().Format, target, reader, 0, 0);
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_GT(target->Count(), 0);
    ExpectCarried(*filled, *target->GetItem(target->Count() - 1), TWay::File_1_0);
}

INSTANTIATE_TEST_SUITE_P(Classes, MemberWays, ::testing::ValuesIn(kCases), CaseName);

namespace {

// Pages and what they hold go into the undo snapshots of their page.
class PageSnapshots : public MemberFixture, public ::testing::WithParamInterface<TMemberCase> {};

// The component at Position of Page's children (the page itself for none).
const TQuorimaComponent& Held(const TPage& Page, int Position)
{
    if (Position < 0)
        return Page;
    return *Page.GetItem(Position);
}

std::vector<TMemberCase> PageHeldCases()
{
    std::vector<TMemberCase> cases;
    for (const TMemberCase& c : kCases)
        if (c.Tags.ComponentType == ectPage || RootTypeFor(c.Tags) == ctElements)
            cases.push_back(c);
    return cases;
}

} // namespace

TEST_P(PageSnapshots, SnapshotAndRestoredPageKeepEveryCopiedMember)
{
    const TComponentTags& tags = GetParam().Tags;
    TQuorimaComponent* filled = NewFilledComponent(Host(tags), tags, Targets);
    auto* page = tags.ComponentType == ectPage ? static_cast<TPage*>(filled) : Page;
    const int position = filled == page ? -1 : page->IndexOf(filled);

    Project->RegisterPageActionManager(page);
    TPageActionManager* manager = Project->PageActionManager(page->Name());
    ASSERT_NE(manager, nullptr);
    const TPage* snapshot = manager->Snapshot(0);
    ExpectCarried(Held(*page, position), Held(*snapshot, position), TWay::Copy);

    page->SetScale(page->Scale() * 2);
    manager->Add(page);
    TPage* restored = manager->Undo(page);
    ASSERT_NE(restored, nullptr);
    if (page == Page)
        Page = restored;
    ExpectCarried(Held(*snapshot, position), Held(*restored, position), TWay::Copy);
}

INSTANTIATE_TEST_SUITE_P(Classes, PageSnapshots, ::testing::ValuesIn(PageHeldCases()), CaseName);

namespace {

// A project whose own members and everything in it are filled.
class ProjectMembers : public MemberFixture {
protected:
    ProjectMembers() { FillProject(*Project, Targets); }

    TQuorima Other;
};

} // namespace

TEST_F(ProjectMembers, FillSetsEveryOwnMemberAwayFromItsDefault)
{
    TQuorima fresh;
    fresh.SetProject(std::make_unique<TProject>(&fresh));
    AddNewParts(*fresh.Project(), *Project);
    // The default layer is the default layer, whatever else is set.
    EXPECT_EQ(UnchangedMembers(StoredMembers(*Project), StoredMembers(*fresh.Project())),
              QStringList{"DefaultLayer.IsDefaultLayer = true"});
}

TEST_F(ProjectMembers, CopyKeepsEveryMemberItsRecordHolds)
{
    // The copy goes through the project record, so that its references are its own.
    Other.SetProject(Project->Clone(&Other));
    ExpectCarried(*Project, *Other.Project(), TWay::RecordCopy);
}

TEST_F(ProjectMembers, FilesOfBothVersionsKeepEveryStoredMember)
{
    for (const auto& [major, way] : {std::pair(1, TWay::File_1_0), std::pair(2, TWay::File_2_0)}) {
        TValueWriter writer;
        Quorima.WriteToStream(major, 0, writer);
        Other.ReadFromStream(writer.Data());
        ExpectCarried(*Project, *Other.Project(), way);
    }
}

TEST_F(ProjectMembers, PagesReadFromAFileGetSnapshotsOfEveryCopiedMember)
{
    Other.LoadFromStreamZip(Quorima.SaveToStreamZip(2, 0));
    const TContainer& pages = *Other.Project()->PageContainer();
    ASSERT_GT(pages.Count(), 1);
    for (int i = 0; i < pages.Count(); ++i) {
        const TQuorimaComponent& page = *pages.GetItem(i);
        const TPageActionManager* manager = Other.Project()->PageActionManager(page.Name());
        ASSERT_NE(manager, nullptr) << page.Name().toStdString();
        ExpectCarried(page, *manager->Snapshot(0), TWay::Copy);
    }
}
