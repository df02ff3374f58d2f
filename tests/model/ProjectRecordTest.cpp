#include "model/Actions.h"
#include "model/Container.h"
#include "model/FieldVisualParams.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Table.h"
#include "model/ZlibFrame.h"
#include "support/Hex.h"
#include "support/ModelFixture.h"

namespace {

// A project with scripts, tables of fields with constraints, events and buttons, project actions
// and a result script.
class ProjectRecord : public TModelFixture {
protected:
    void SetUp() override
    {
        Project->SetExistsDesignKey(true);
        Project->SetDesignKey("key");
        Project->SetTranslateChars({"ə=e", "ş=s"});
        Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr);
        auto* image = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
        auto* add = NewScript("Add", "insert('@Tables:Marks', {Id = 1})");
        auto* remove = NewScript("Remove", "delete('@Tables:Marks')");
        auto* result = NewScript("Result", QStringLiteral("addResultPage('Страница')"));

        auto* marks = Project->TablesContainer()->NewChild<TTable>(nullptr);
        marks->SetName("Marks");
        TField* id = marks->AddField();
        id->SetName("Id");
        id->SetFieldType(cftInt);
        id->Constraints().Primary = true;
        id->Constraints().Auto = true;
        id->Constraints().IntGenerator = 2;
        id->Constraints().IntGeneratorStart = true;
        TField* when = marks->AddField();
        when->SetName("When");
        when->SetFieldType(cftString);
        when->FieldVisualParams()->SetMaskType(fmtDateTime);
        when->FieldVisualParams()->SetMask("yyyy-mm-dd");
        when->FieldVisualParams()->GroupSummary()->Setkind(fskCount);
        for (const char* value : {"1", "2"})
            id->Data().append(value);
        for (const char* value : {"2024-01-05", "2024-02-29"})
            when->Data().append(value);
        marks->SetCursor(0);
        marks->Events()->OnAddRecord()->SetScript(add);
        marks->Events()->OnDeleteRecord()->SetScript(remove);
        marks->Events()->OnEndEditInDatabaseMode()->SetScript(add);
        TActionButton* button = marks->Functions()->AddCategory()->AddButton();
        button->SetText("Add a row");
        button->ScriptBridge()->SetScript(add);
        button->ImageStyleBridge()->SetImageStyle(image);
        Project->TablesContainer()->NewChild<TTable>(nullptr);

        TActionsCategory* category = Project->Actions()->AddCategory();
        category->SetText("Results");
        category->SetViewStatus(vsAll);
        category->AddButton()->ScriptBridge()->SetScript(result);
        Project->Actions()->SetVerticalCategory(true);
        Project->Actions()->FontStyleBridge()->SetFontStyle(
            static_cast<TFontStyle*>(Project->FontStylesContainer()->GetItem(0)));
        Project->ResultScriptBridge()->SetScript(result);
    }

    TScript* NewScript(const QString& Name, const QString& Text)
    {
        auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
        script->SetName(Name);
        script->Context()->SetText(Text);
        return script;
    }

    // The whole inflated file of the open project.
    QByteArray Inflated(int Major) const { return InflateZlib(Quorima.SaveToStreamZip(Major, 0)); }

    static TTable* TableNamed(const TProject* Project, const char* Name)
    {
        return dynamic_cast<TTable*>(Project->TablesContainer()->GetComponentByName(Name));
    }
};

} // namespace

TEST_F(ProjectRecord, VersionTwoReadsBackToTheSameBytes)
{
    const QByteArray written = Inflated(2);
    TQuorima other;
    other.ReadFromStream(written);
    TProject* back = other.Project();
    TTable* marks = TableNamed(back, "Marks");
    ASSERT_NE(marks, nullptr);
    auto* add = dynamic_cast<TScript*>(back->ScriptsContainer()->GetComponentByName("Add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(marks->Events()->OnAddRecord()->Script(), add);
    EXPECT_EQ(marks->Events()->OnEndEditInDatabaseMode()->Script(), add);
    EXPECT_EQ(marks->Functions()->Categories()[0]->Buttons()[0]->ScriptBridge()->Script(), add);
    EXPECT_EQ(marks->Functions()->Categories()[0]->Buttons()[0]->ImageStyleBridge()->ImageStyle(),
              back->ImageStylesContainer()->GetItem(0));
    EXPECT_EQ(back->ResultScriptBridge()->Script(), back->ScriptsContainer()->GetComponentByName("Result"));
    EXPECT_EQ(back->Actions()->Categories()[0]->Text(), "Results");
    EXPECT_EQ(marks->GetFieldByName("When")->Data(), QStringList({"2024-01-05", "2024-02-29"}));
    EXPECT_EQ(marks->GetFieldByName("Id")->Constraints().IntGenerator, 2);

    TValueWriter again;
    other.WriteToStream(2, 0, again);
    EXPECT_EQ(again.Data(), written);
}

TEST_F(ProjectRecord, VersionOneLacksTheNewerMembers)
{
    const QByteArray written = Inflated(1);
    TQuorima other;
    other.ReadFromStream(written);
    TProject* back = other.Project();
    EXPECT_FALSE(back->ExistsDesignKey());
    EXPECT_EQ(back->DesignKey(), "");
    TTable* marks = TableNamed(back, "Marks");
    ASSERT_NE(marks, nullptr);
    EXPECT_NE(marks->Events()->OnAddRecord()->Script(), nullptr);
    EXPECT_EQ(marks->Events()->OnEndEditInDatabaseMode()->Script(), nullptr);
    EXPECT_NE(back->ResultScriptBridge()->Script(), nullptr);
    EXPECT_EQ(back->TranslateChars(), QStringList({"ə=e", "ş=s"}));

    TValueWriter again;
    other.WriteToStream(1, 0, again);
    EXPECT_EQ(again.Data(), written);
}

TEST_F(ProjectRecord, CopiedProjectKeepsActionsAndResultScript)
{
    auto copy = Project->Clone(&Quorima);
    EXPECT_EQ(copy->Actions()->Categories().size(), 1u);
    EXPECT_TRUE(copy->Actions()->VerticalCategory());
    EXPECT_EQ(copy->ResultScriptBridge()->Script(), Project->ResultScriptBridge()->Script());
    EXPECT_NE(copy->Actions(), Project->Actions());
}

TEST_F(ProjectRecord, DamagedRecordsRaiseAndNeverCrash)
{
    const QByteArray good = Inflated(2);
    for (qsizetype size = 0; size < good.size(); size += 7) {
        TQuorima other;
        EXPECT_THROW(other.ReadFromStream(good.left(size)), EQuorimaError) << size;
    }
    // Every byte replaced by values that are tags, counts and enumeration bytes elsewhere.
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char value : {char(0x00), char(0x04), char(0x7F), char(0xFF)}) {
            QByteArray bad = good;
            bad[at] = value;
            TQuorima other;
            try {
                other.ReadFromStream(bad);
            } catch (const EQuorimaError&) {
            }
        }
    }
}
