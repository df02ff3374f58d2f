/*
 * Exercises components in a project tree built by TModelFixture. It covers default and conflicting
 * names, and colon-separated links and index links resolved back to their components. It also
 * covers layer masking of the locked, selected and visible flags, bounds over nested elements, and
 * deep copies. Most tests add layers, pages, groups and elements through NewChild on a container,
 * which creates the child and gives it a default name. The Components fixture adds one page with a
 * group holding one element.
 */
#include "model/Container.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Style.h"
#include "model/Table.h"
#include "model/VisualElement.h"
#include "support/ModelFixture.h"

namespace {

class Components : public TModelFixture {
protected:
    // A page on the pages root with a group holding one element.
    void BuildPage()
    {
        Page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        Group = Page->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements);
        Element = Group->NewChild<TVisualElement>(Page, Group->Layer(), veElement);
    }

    // Set by BuildPage and left null in tests that never call it.
    TPage* Page = nullptr;
    TContainer* Group = nullptr;
    TVisualElement* Element = nullptr;
};

} // namespace

TEST_F(Components, DefaultNamesFillGaps)
{
    TContainer* layers = Project->LayersContainer();
    // Layer1, Layer2 and Layer3 are given in turn. Renaming Layer2 to layer2 opens a gap that the
    // next name fills before numbering goes on at Layer4.
    auto* first = layers->NewChild<TLayer>(nullptr);
    auto* second = layers->NewChild<TLayer>(nullptr);
    layers->NewChild<TLayer>(nullptr);
    EXPECT_EQ(first->Name(), "Layer1");
    second->SetName("layer2"); // names compare case-sensitively
    EXPECT_EQ(layers->NewChild<TLayer>(nullptr)->Name(), "Layer2");
    EXPECT_EQ(layers->NewChild<TLayer>(nullptr)->Name(), "Layer4");

    // A layer built outside any container gets no default name.
    auto* free = new TLayer(&Quorima, nullptr, nullptr);
    EXPECT_EQ(free->Name(), "");
    delete free;
}

TEST_F(Components, CopyBesideItsOriginalGetsANumberedName)
{
    TContainer* styles = Project->ColorStylesContainer();
    auto* original = styles->NewChild<TColorStyle>(nullptr);
    original->SetName("Page1");
    // The whole name Page1 is the stem, so the copies become Page11 and Page12 rather than Page2.
    EXPECT_EQ(original->CloneInto(styles)->Name(), "Page11");
    EXPECT_EQ(original->CloneInto(styles)->Name(), "Page12");
}

TEST_F(Components, RenamingFollowsTheConflictRule)
{
    TContainer* layers = Project->LayersContainer();
    auto* a = layers->NewChild<TLayer>(nullptr);
    auto* b = layers->NewChild<TLayer>(nullptr);
    Quorima.SetChanged(false);
    // Setting a component's own name again is no change and does not mark the model changed.
    a->SetName(a->Name());
    EXPECT_FALSE(Quorima.Changed());

    try {
        a->SetName(b->Name());
        ADD_FAILURE() << "no error";
    } catch (const EQuorimaError& e) {
        EXPECT_EQ(e.MessageRow(), 11);
        EXPECT_EQ(e.Message(), "The container contains a component of this name!");
    }
    // With the conflict error turned off, a clashing rename is ignored: the name stays Layer1 and
    // nothing is marked changed.
    Quorima.SetRaizeConflictName(false);
    a->SetName(b->Name());
    EXPECT_EQ(a->Name(), "Layer1");
    EXPECT_FALSE(Quorima.Changed());

    a->SetName("A:B"); // any text is a name
    EXPECT_EQ(a->Name(), "A:B");
    EXPECT_TRUE(Quorima.Changed());
}

TEST_F(Components, LinksResolveBackToTheirComponents)
{
    BuildPage();
    // A link starts at a root by its @ name and names each step down, so the page, the group and
    // the element join with colons.
    EXPECT_EQ(Element->Link(), "@Pages:Page1:Container1:Unknown1");
    for (TQuorimaComponent* c : std::initializer_list<TQuorimaComponent*>{Page, Group, Element})
        EXPECT_EQ(Project->GetComponentFromLink_Global(c->Link()), c) << c->Link().toStdString();

    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    // Root and project names match case by case, and a trailing colon after a root with no page
    // name finds nothing.
    const struct { const char* link; TQuorimaComponent* expected; } cases[] = {
        {"", nullptr},
        {"project", Project},
        {"Project", nullptr},
        {"@Pages", Project->PageContainer()},
        {"@Pages:", nullptr},
        {"@pages:Page1", nullptr},
        {"@Layers:Layer1", layer},
        {"@Layers:Layer1:Rest", layer}, // a layer holds nothing: the rest is ignored
        {"@Pages:Page1:Container1", Group},
        {"@Pages:Page1:Nothing", nullptr},
        {"@Unknown:Page1", nullptr},
        {"Pages:Page1", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Project->GetComponentFromLink_Global(c.link), c.expected) << c.link;
}

// A link is read one name at a time, each up to the next ":", exactly and case by case. Pages and
// groups are entered; below anything else the rest of the link is ignored, so a name that holds
// ":" is cut there like any other step.
TEST_F(Components, LinksAreReadOneNameAtATime)
{
    // Each helper creates a child and then renames it, so names with colons, spaces, non-Latin
    // letters or no text at all can be tried.
    const auto page = [this](const QString& Name) {
        auto* page = Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer());
        page->SetName(Name);
        return page;
    };
    const auto element = [](TContainer* Parent, const QString& Name) {
        auto* element = Parent->NewChild<TVisualElement>(Parent->GetPageComponent(), Parent->Layer(), veElement);
        element->SetName(Name);
        return element;
    };
    const auto group = [](TContainer* Parent, const QString& Name) {
        auto* group = Parent->NewChild<TContainer>(Parent->GetPageComponent(), Parent->Layer(), ectContainer, ctElements);
        group->SetName(Name);
        return group;
    };
    const auto table = [this](const QString& Name) {
        auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
        table->SetName(Name);
        return table;
    };
    TPage* sheet = page(QStringLiteral("Səhifə 1"));
    TContainer* plain = group(sheet, QStringLiteral("Qrup"));
    TVisualElement* light = element(plain, QStringLiteral("Işıq"));
    TContainer* colon = group(sheet, QStringLiteral("Qrup:İ"));
    element(colon, QStringLiteral("Отчёт"));
    element(sheet, QStringLiteral("ı:ə"));
    TVisualElement* unnamed = element(sheet, QString());
    TPage* joined = page(QStringLiteral("Page:2"));
    element(joined, QStringLiteral("Set1"));
    TPage* parted = page(QStringLiteral("Page"));
    TVisualElement* two = element(parted, QStringLiteral("2")); // its link is also that of the page Page:2
    TTable* results = table(QStringLiteral("Nəticələr"));
    table(QStringLiteral("A:B"));

    // Components whose links can also read as another path, such as the colon-named ones and the
    // unnamed element, are left out of the round trip.
    for (TQuorimaComponent* c : std::initializer_list<TQuorimaComponent*>{sheet, plain, light, parted, two, results})
        EXPECT_EQ(Project->GetComponentFromLink_Global(c->Link()), c) << c->Link().toStdString();
    // An empty step between two colons finds the element with no name. A single trailing colon
    // stays on the component before it.
    const struct {
        QString Link;
        TQuorimaComponent* Expected;
    } cases[] = {
        {QStringLiteral("@Pages:Səhifə 1:Qrup:Işıq:X"), light},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:Işıq:X:Y"), light},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:Işıq:"), light},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:"), plain},
        {QStringLiteral("@Pages:Səhifə 1:"), sheet},
        {QStringLiteral("@Pages:Səhifə 1::"), unnamed},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:işıq"), nullptr},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:IŞIQ"), nullptr},
        {QStringLiteral("@Pages:Səhifə 1:Qrup:İ"), nullptr}, // the group Qrup holds no İ
        {QStringLiteral("@Pages:Səhifə 1:Qrup:İ:Отчёт"), nullptr},
        {QStringLiteral("@Pages:Səhifə 1:ı:ə"), nullptr},
        {QStringLiteral("@Pages::Səhifə 1"), nullptr},
        {QStringLiteral("@Pages:Səhifə 1 "), nullptr},
        {QStringLiteral("@Pages:Səhifə"), nullptr},
        {QStringLiteral("@Pages:Page:2"), two},
        {QStringLiteral("@Pages:Page:2:Set1"), two},
        {QStringLiteral("@Tables:Nəticələr:Field"), results},
        {QStringLiteral("@Tables:Nəticələr:"), results},
        {QStringLiteral("@Tables:nəticələr"), nullptr},
        {QStringLiteral("@Tables:A"), nullptr},
        {QStringLiteral("@Tables:A:B"), nullptr},
        {QStringLiteral("@Tables:A:B:C"), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Project->GetComponentFromLink_Global(c.Link), c.Expected) << c.Link.toStdString();

    // The container's own resolver takes the path below it, by the same rule.
    EXPECT_EQ(sheet->GetComponentFromLink(u"Qrup:Işıq"), light);
    EXPECT_EQ(sheet->GetComponentFromLink(u"Qrup:Işıq:Other"), light);
    // An empty path below a container finds nothing.
    EXPECT_EQ(sheet->GetComponentFromLink(u""), nullptr);

    // A table A beside A:B is what the links A:B and A:B:C name.
    TTable* a = table(QStringLiteral("A"));
    EXPECT_EQ(Project->GetComponentFromLink_Global("@Tables:A"), a);
    EXPECT_EQ(Project->GetComponentFromLink_Global("@Tables:A:B"), a);
    EXPECT_EQ(Project->GetComponentFromLink_Global("@Tables:A:B:C"), a);
}

TEST_F(Components, IndexLinksAreStrictDecimalPositions)
{
    TContainer* layers = Project->LayersContainer();
    for (int i = 0; i < 3; ++i)
        layers->NewChild<TLayer>(nullptr);
    // Children are counted from zero, so the third layer added sits at 2. The default layer is not
    // among these children and has an empty index link.
    TQuorimaComponent* third = layers->GetItem(2);
    EXPECT_EQ(layers->GetIndexLinkOfComponent(third), "2");
    EXPECT_EQ(layers->GetIndexLinkOfComponent(Project->DefaultLayer()), "");
    EXPECT_EQ(layers->GetComponentFromIndexLink("2"), third);
    // Out-of-range positions and empty text give null. Text that is not plain decimal digits
    // raises EConvertError.
    EXPECT_EQ(layers->GetComponentFromIndexLink("3"), nullptr);
    EXPECT_EQ(layers->GetComponentFromIndexLink("-1"), nullptr);
    EXPECT_EQ(layers->GetComponentFromIndexLink(""), nullptr);
    for (const char* bad : {"x", "2abc", " 2", "0x1", "1.0"})
        EXPECT_THROW(layers->GetComponentFromIndexLink(bad), EConvertError) << bad;
}

TEST_F(Components, FlagsAreMaskedByTheLayer)
{
    BuildPage();
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    layer->SetLockable(false);
    // Setting the group's layer also moves the element below it onto that layer.
    Group->SetLayer(layer);
    EXPECT_EQ(Element->Layer(), layer);

    auto* other = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* element2 = Group->NewChild<TVisualElement>(Page, other, veElement);
    // Each component's own layer masks the lock: the group and its element stay unlocked on the
    // unlockable layer, while element2 on the other layer locks.
    Group->SetLocked(true);
    EXPECT_FALSE(Group->Locked());
    EXPECT_FALSE(Element->Locked());
    EXPECT_TRUE(element2->Locked()); // its own layer is lockable
    layer->SetLockable(true);
    EXPECT_FALSE(Group->Locked()); // stored masked at the time it was set

    // Selecting the page reaches the elements below it, except element2, whose layer is now
    // hidden.
    other->SetVisible(false);
    Page->SetSelected(true);
    EXPECT_TRUE(Element->Selected());
    EXPECT_FALSE(element2->Selected());
}

TEST_F(Components, BoundsCoverTheElementsBelow)
{
    BuildPage();
    Element->Rect()->Assign({-5, 2, 10, 4});
    auto* second = Page->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    second->Rect()->Assign({20, -3, 5, 5});
    EXPECT_TRUE(Page->HasBounds());
    // This is the union of (-5,2,10,4) and (20,-3,5,5): x runs from -5 to 25 and y from -3 to 6,
    // giving width 30 and height 9.
    EXPECT_EQ(Page->GetBoundsRect(), (TRectF{-5, -3, 30, 9}));

    auto* hidden = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    hidden->SetVisible(false);
    second->SetLayer(hidden);
    // With the second element on a hidden layer, the visible width is only the first element's 10,
    // while the full width stays 30.
    EXPECT_EQ(Page->Actual_Visible_Width(), 10);
    EXPECT_EQ(Page->Actual_Width(), 30);

    TContainer empty(&Quorima, nullptr, nullptr, nullptr, ectContainer, ctElements);
    EXPECT_FALSE(empty.HasBounds());
    // A container with no elements has no bounds, and its X is the largest float value.
    EXPECT_EQ(empty.Actual_X(), 3.4028235e38f);
}

TEST_F(Components, CopyToAppendsClonesAfterTheTargetsChildren)
{
    BuildPage();
    Group->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    auto* target = Page->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements);
    auto* old = target->NewChild<TVisualElement>(Page, Page->Layer(), veElement);
    // The two clones land after the existing child old, each with its own rectangle. Changing a
    // copy therefore leaves the original at X 0.
    Group->CopyTo(target);
    ASSERT_EQ(target->Count(), 3);
    EXPECT_EQ(target->GetItem(0), old);
    auto* copy = dynamic_cast<TVisualElement*>(target->GetItem(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Rect(), Element->Rect());
    copy->Rect()->SetRectValue(0, 99);
    EXPECT_EQ(Element->Rect()->X(), 0);
}
