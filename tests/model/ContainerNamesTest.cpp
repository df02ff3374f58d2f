#include "model/Container.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/VisualSet.h"
#include "support/ModelFixture.h"

#include <QElapsedTimer>
#include <functional>

namespace {

TQuorimaComponent* NewScript(TContainer& Scripts)
{
    return Scripts.NewChild<TQuorimaComponent>(nullptr, ectScript, stNone, veElement);
}

// Stored names need not be unique.
void AddNamed(TContainer& Scripts, const QString& Name)
{
    NewScript(Scripts)->AssignName(Name);
}

class ContainerNames : public TModelFixture {
protected:
    TContainer* Scripts() const { return Project->ScriptsContainer(); }

    QStringList Names() const
    {
        QStringList names;
        for (const auto& child : Scripts()->list())
            names << child->Name();
        return names;
    }

    // Every lookup by name agrees with a walk of the list: the first child bearing a name is the
    // one found, and a name counts as another's only where another child bears it.
    void ExpectLookupsMatchTheList(const QStringList& Probes) const
    {
        const TContainer* scripts = Scripts();
        for (const QString& name : Probes) {
            SCOPED_TRACE(name.toStdString());
            TQuorimaComponent* first = nullptr;
            for (const auto& child : scripts->list())
                if (!first && child->Name() == name)
                    first = child.get();
            EXPECT_EQ(scripts->GetComponentByName(name), first);
            EXPECT_EQ(scripts->ExistsName(name), first != nullptr);
            for (const auto& child : scripts->list()) {
                const bool other = std::any_of(scripts->list().begin(), scripts->list().end(), [&](const auto& c) {
                    return c.get() != child.get() && c->Name() == name;
                });
                EXPECT_EQ(scripts->ExistsOtherName(child.get(), name), other);
            }
        }
    }
};

} // namespace

TEST_F(ContainerNames, LookupsFollowEveryChangeOfTheList)
{
    const QStringList probes{"Script1", "Script2", "Script3", "A", "B", "Ə", "", "Script11"};
    const struct {
        const char* step;
        std::function<void(TContainer&)> apply;
    } steps[] = {
        {"new children", [](TContainer& c) { for (int i = 0; i < 3; ++i) NewScript(c); }},
        {"duplicates", [](TContainer& c) { AddNamed(c, "A"); AddNamed(c, "A"); AddNamed(c, "Script2"); }},
        {"rename", [](TContainer& c) { c.GetItem(0)->SetName(QString::fromUtf8("Ə")); }},
        {"rename a duplicate", [](TContainer& c) { c.GetItem(3)->AssignName("B"); }},
        {"last child to the front", [](TContainer& c) { c.MoveLastChildTo(0); }},
        {"extract the first A", [](TContainer& c) { c.GetComponentByName("A")->RemoveSelfFromContainer(); }},
        {"delete", [](TContainer& c) { c.Delete(0); }},
        {"copy beside the original", [](TContainer& c) { c.GetItem(0)->CloneInto(&c); }},
        {"empty name", [](TContainer& c) { c.GetItem(1)->AssignName(""); }},
        {"clear", [](TContainer& c) { c.Clear(); }},
        {"new after clear", [](TContainer& c) { AddNamed(c, "A"); NewScript(c); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.apply(*Scripts());
        ExpectLookupsMatchTheList(probes);
    }
    EXPECT_EQ(Names(), (QStringList{"A", "Script1"}));
}

TEST_F(ContainerNames, NewNamesFillTheGapsAnyChangeLeaves)
{
    const struct {
        const char* change;
        std::function<void(TContainer&)> apply;
        const char* next;
    } cases[] = {
        {"nothing", [](TContainer&) {}, "Script6"},
        {"Script2 deleted", [](TContainer& c) { c.Delete(1); }, "Script2"},
        {"Script3 renamed", [](TContainer& c) { c.GetItem(2)->SetName("Other"); }, "Script3"},
        {"Script4 taken out", [](TContainer& c) { c.GetItem(3)->RemoveSelfFromContainer(); }, "Script4"},
        {"Script1 renamed by a record", [](TContainer& c) { c.GetItem(0)->AssignName("script1"); }, "Script1"},
        {"Script6 appended by a reader", [](TContainer& c) {
             auto read = std::make_unique<TQuorimaComponent>(c.Quorima(), nullptr, &c, ectScript, stNone, veElement);
             read->AssignName("Script6");
             c.AppendChild(std::move(read));
         }, "Script7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Scripts()->Clear();
        for (int i = 0; i < 5; ++i)
            NewScript(*Scripts());
        // A search made before the change must not decide the one after it.
        EXPECT_EQ(Scripts()->GetNewName("Script"), "Script6");
        c.apply(*Scripts());
        EXPECT_EQ(Scripts()->GetNewName("Script"), c.next);
        EXPECT_EQ(NewScript(*Scripts())->Name(), c.next);
    }
}

TEST_F(ContainerNames, ReadNamesAreTakenAsStored)
{
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    const QStringList stored{"Set3", "Set3", "", QString::fromUtf8("Sual 1 (Şəkil)"), "Set1", "Set2"};
    for (const QString& name : stored)
        page->NewChild<TVisualSet>(page, page->Layer())->AssignName(name);
    TValueWriter writer;
    Quorima.WriteToStream(2, 0, writer);
    const QByteArray saved = writer.Data();

    Quorima.ReadFromStream(saved);
    const auto* read = static_cast<const TPage*>(Quorima.Project()->PageContainer()->GetItem(0));
    QStringList names;
    for (const auto& child : read->list())
        names << child->Name();
    EXPECT_EQ(names, stored);
    EXPECT_EQ(read->GetComponentByName("Set3"), read->GetItem(0));
    EXPECT_EQ(read->GetNewName("Set"), "Set4");
    // The undo snapshot is a copy: a copy beside a name already there gets its numbered form.
    names.clear();
    for (const auto& child : Quorima.Project()->PageActionManager(read->Name())->Snapshot(0)->list())
        names << child->Name();
    EXPECT_EQ(names, (QStringList{"Set3", "Set31", "", QString::fromUtf8("Sual 1 (Şəkil)"), "Set1", "Set2"}));
    TValueWriter again;
    Quorima.WriteToStream(2, 0, again);
    EXPECT_EQ(again.Data(), saved);
}

namespace {

// The first stem+n (n = 1, 2 ...) that no child bears.
QString FirstFree(const TContainer& Container, const QString& Stem)
{
    for (qint64 n = 1;; ++n) {
        QString name = Stem + QString::number(n);
        if (!Container.ExistsName(name))
            return name;
    }
}

TQuorimaComponent* Named(TContainer& Scripts, const char* Name)
{
    return Scripts.GetComponentByName(QString::fromUtf8(Name));
}

} // namespace

// A new name is the first free numbered form of its stem however names came and went before:
// freed below or above where numbering had got to, taken again, borne twice, freeing the
// numbered forms of two stems at once (Script12 is Script+12 and Script1+2), written with a
// leading zero or with more digits than a number has.
TEST_F(ContainerNames, NewNamesAreTheFirstFreeWhateverTheOrderOfChanges)
{
    const QStringList stems{"Script", "Script1", "Script0", "Other"};
    const struct {
        const char* change;
        std::function<void(TContainer&)> apply;
    } changes[] = {
        {"twelve new", [](TContainer& c) { for (int i = 0; i < 12; ++i) NewScript(c); }},
        {"Script2 renamed", [](TContainer& c) { Named(c, "Script2")->AssignName("Other1"); }},
        {"Script9 and Script3 deleted", [](TContainer& c) {
             c.Delete(c.IndexOf(Named(c, "Script9")));
             c.Delete(c.IndexOf(Named(c, "Script3")));
         }},
        {"new", [](TContainer& c) { NewScript(c); }},
        {"Script3 taken by a rename", [](TContainer& c) { Named(c, "Other1")->AssignName("Script3"); }},
        {"new again", [](TContainer& c) { NewScript(c); NewScript(c); }},
        {"Script12 taken out", [](TContainer& c) { Named(c, "Script12")->RemoveSelfFromContainer(); }},
        {"Script12 read twice", [](TContainer& c) { AddNamed(c, "Script12"); AddNamed(c, "Script12"); }},
        {"one Script12 deleted", [](TContainer& c) { c.Delete(c.IndexOf(Named(c, "Script12"))); }},
        {"the other Script12 deleted", [](TContainer& c) { c.Delete(c.IndexOf(Named(c, "Script12"))); }},
        {"Script11 copied beside itself", [](TContainer& c) { Named(c, "Script11")->CloneInto(&c); }},
        {"Script111 renamed", [](TContainer& c) { Named(c, "Script111")->AssignName("Script05"); }},
        {"Script05 renamed", [](TContainer& c) { Named(c, "Script05")->AssignName("Script01"); }},
        {"Script01 deleted", [](TContainer& c) { c.Delete(c.IndexOf(Named(c, "Script01"))); }},
        {"Script0 comes and goes", [](TContainer& c) {
             AddNamed(c, "Script0");
             c.Delete(c.Count() - 1);
         }},
        {"a name of twenty digits comes and goes", [](TContainer& c) {
             AddNamed(c, "Script12345678901234567890");
             c.Delete(c.Count() - 1);
         }},
        {"every Script below 8 renamed", [](TContainer& c) {
             for (int n = 7; n >= 1; --n)
                 if (auto* s = c.GetComponentByName(QStringLiteral("Script%1").arg(n)))
                     s->AssignName(QStringLiteral("Other%1").arg(n + 10));
         }},
        {"four new", [](TContainer& c) { for (int i = 0; i < 4; ++i) NewScript(c); }},
        {"clear", [](TContainer& c) { c.Clear(); }},
        {"new after clear", [](TContainer& c) { NewScript(c); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.apply(*Scripts());
        for (const QString& stem : stems)
            EXPECT_EQ(Scripts()->GetNewName(stem), FirstFree(*Scripts(), stem)) << stem.toStdString();
    }
    EXPECT_EQ(Names(), QStringList{"Script1"});
}

// Numbering goes on from where it got to while names leave and come back in any order: each time
// the lowest freed name is taken again, the next new name is still found at once. About 20 ms on
// a quiet machine for 20,000 rounds, where a search from the lowest freed number on takes half a
// minute.
TEST_F(ContainerNames, NewNamesStayQuickWhileNamesComeAndGo)
{
    constexpr int kScripts = 20000;
    TContainer& scripts = *Scripts();
    for (int i = 0; i < kScripts; ++i)
        NewScript(scripts);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kScripts; ++round) {
        scripts.GetItem(round)->AssignName(QStringLiteral("Other%1").arg(round));
        ASSERT_EQ(NewScript(scripts)->Name(), QStringLiteral("Script%1").arg(round + 1));
        ASSERT_EQ(scripts.GetNewName("Script"), QStringLiteral("Script%1").arg(kScripts + 1));
    }
    EXPECT_LT(clock.elapsed(), 5000);
}
