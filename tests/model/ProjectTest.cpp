/*
 * Tests of the project object: names and links of its root containers across translation, the
 * example lock and sheet identifiers, and what a clone or CopyTo carries and what it leaves. They
 * also cover replacing the default layer and styles, and the scan command with its folder checks.
 * Give installs a freshly made default through a setter pointer, or nil. TFakeScanWindow stands in
 * for the global modal windows for its lifetime; it records the scan label and each folder
 * question and answers with fixed values. Many tests clear the application's changed flag first,
 * then check whether an operation set it.
 */
#include "model/Actions.h"
#include "model/DateTime.h"
#include "model/Layer.h"
#include "model/MiniHash.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/ScanDataTable.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/StructureTree.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/Visual2DCODE.h"
#include "model/VisualPanel.h"
#include "model/VisualText.h"
#include "support/Hex.h"
#include "support/LanguageScope.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace {

class Projects : public TModelFixture {
protected:
    // Adds a page to the project's page container and returns it.
    TPage* NewPage() { return Project->PageContainer()->NewChild<TPage>(nullptr); }

    // Hands the project a new default made of Arguments through Set, and gives it back; with Nil,
    // hands it nil instead.
    template <class T, class... A>
    TQuorimaComponent* Give(bool Nil, void (TProject::*Set)(std::unique_ptr<T>), A... Arguments)
    {
        // Nil shows whether the setter ignores a null default.
        if (Nil) {
            (Project->*Set)(nullptr);
            return nullptr;
        }
        // Built for the fixture's application object, with two null arguments ahead of Arguments.
        // The raw pointer is taken before the move so the caller can compare it with what the
        // project reports.
        auto made = std::make_unique<T>(&Quorima, nullptr, nullptr, Arguments...);
        T* given = made.get();
        (Project->*Set)(std::move(made));
        return given;
    }
};

// A scan window that closes at once with the answer it was given, remembering its label.
class TFakeScanWindow : public TModalWindows {
public:
    // Registers itself as the global modal windows on construction and clears that on destruction.
    // The newest live fake receives the calls, and destroying any fake clears the registration.
    explicit TFakeScanWindow(bool Accept) : fAccept(Accept) { SetModalWindows(this); }
    ~TFakeScanWindow() override { SetModalWindows(nullptr); }

    // Records the label so a test can tell whether the scan reached its window, then answers with
    // the fixed accept value.
    bool ShowScanWindow(TQuorima&, const QString& ExamLabel) override
    {
        Label = ExamLabel;
        return fAccept;
    }
    // The folder chooser answers Chosen.
    QString ExecuteSelectFolder(const QString& Caption, const QString& Folder) override
    {
        // Each question is logged with its caption and starting folder, so tests can check both
        // and how often the chooser was asked.
        AskedFolder.emplace_back(Caption, Folder);
        return Chosen;
    }

    // Stays empty until the scan window is shown.
    std::optional<QString> Label;
    QString Chosen;
    std::vector<std::pair<QString, QString>> AskedFolder;

private:
    bool fAccept;
};

} // namespace

TEST_F(Projects, RootsAreTranslatedButLinksStay)
{
    // Each root with its English name, the caption-table row expected for its translated name, and
    // the link that must not change with the language.
    const struct { TContainer* root; const char* name; int row; const char* link; } roots[] = {
        {Project->ScriptsContainer(), "Scripts", 48, "@Scripts"},
        {Project->PageContainer(), "Pages", 46, "@Pages"},
        {Project->TablesContainer(), "Tables", 47, "@Tables"},
        {Project->LayersContainer(), "Layers", 49, "@Layers"},
        {Project->ColorStylesContainer(), "Color styles", 58, "@ColorStyles"},
        {Project->FontStylesContainer(), "Font styles", 59, "@FontStyles"},
        {Project->StringStylesContainer(), "String styles", 60, "@StringStyles"},
        {Project->ImageStylesContainer(), "Image styles", 169, "@ImageStyles"},
    };
    for (const auto& r : roots) {
        EXPECT_EQ(r.root->Name(), r.name);
        EXPECT_EQ(r.root->Count(), 0);
    }
    TPage* page = NewPage();

    // Cleared so the check after Translate shows that renaming the roots marks the application
    // changed.
    Quorima.SetChanged(false);
    {
        // Russian is the current language only inside these braces.
        TLanguageScope russian(lgRussian);
        Project->Translate();
    }
    EXPECT_TRUE(Quorima.Changed());
    EXPECT_EQ(Project->PageContainer()->Name(), QString::fromUtf8("Страницы"));
    for (const auto& r : roots) {
        EXPECT_EQ(r.root->Name(), CaptionText(r.row, lgRussian)) << r.name;
        EXPECT_EQ(r.root->Link(), r.link);
        // The unchanged link still finds the root after its name changed.
        EXPECT_EQ(Project->GetComponentFromLink_Global(r.link), r.root);
    }
    // The page's link keeps the untranslated root part and still resolves to the page.
    EXPECT_EQ(page->Link(), "@Pages:Page1");
    EXPECT_EQ(Project->GetComponentFromLink_Global("@Pages:Page1"), page);
}

TEST_F(Projects, ExampleLockMakesANewIdentifierEachTimeItIsSwitchedOn)
{
    EXPECT_FALSE(Project->ExampleLock());
    EXPECT_EQ(Project->ExampleLockIdentifier(), "");
    Project->SetExampleLock(true);
    const QString first = Project->ExampleLockIdentifier();
    // Switching on while already on still makes a new identifier.
    Project->SetExampleLock(true);
    const QString second = Project->ExampleLockIdentifier();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // Switching off ends the lock but keeps the last identifier.
    Project->SetExampleLock(false);
    EXPECT_FALSE(Project->ExampleLock());
    EXPECT_EQ(Project->ExampleLockIdentifier(), second);

    Project->SetExampleLock(true);
    const QString third = Project->ExampleLockIdentifier();
    // Releasing acts as switching off: the lock ends and the identifier stays.
    Project->ReleaseExampleLock();
    EXPECT_FALSE(Project->ExampleLock());
    EXPECT_EQ(Project->ExampleLockIdentifier(), third);
}

TEST_F(Projects, GlobalExampleIdentifierGoesToEverySheetCode)
{
    TPage* first = NewPage();
    TPage* second = NewPage();
    const QString id = TMiniHash::GetExample();
    // The identifier reaches every existing page, with IdValue equal to its hash array; the
    // project page identifier is left empty.
    Project->SetGlobalExampleIdentifier(id);
    EXPECT_EQ(Project->GlobalExampleIdentifier(), id);
    for (const TPage* page : {first, second}) {
        EXPECT_EQ(page->ExampleIdentifier()->identifier(), id);
        EXPECT_EQ(page->ExampleIdentifier()->IdValue(), TMiniHash::GetHashArray(id));
        EXPECT_EQ(page->ProjectPageIdentifier()->identifier(), "");
    }
}

TEST_F(Projects, ReadyMarksChangesOnly)
{
    Quorima.SetChanged(false);
    // Setting the value already held leaves the flag clear; only a real change marks it.
    Project->SetReady(false);
    EXPECT_FALSE(Quorima.Changed());
    Project->SetReady(true);
    EXPECT_TRUE(Quorima.Changed());
}

TEST_F(Projects, CopyLeavesTheSheetIdentifiersBehind)
{
    Project->SetName("Exam");
    Project->Setexamname("Final exam");
    Project->SetReady(true);
    TPage* page = NewPage();
    page->SetPageType(ptA3);
    Project->SetGlobalExampleIdentifier("sheet");
    Project->SetExampleLock(true);
    Project->SetActivePage(page);

    // The copy takes the names, ready flag, exam date and pages. It leaves behind the global
    // identifier, the example lock with its identifier, and the active page.
    auto copy = Project->Clone(&Quorima);
    EXPECT_EQ(copy->Name(), "Exam");
    EXPECT_EQ(copy->examname(), "Final exam");
    EXPECT_TRUE(copy->Ready());
    EXPECT_EQ(copy->ExamDateTime(), Project->ExamDateTime());
    auto* copiedPage = dynamic_cast<TPage*>(copy->PageContainer()->GetItem(0));
    ASSERT_NE(copiedPage, nullptr);
    EXPECT_NE(copiedPage, page);
    // An A3 page is expected to measure 297 by 420, and the cloned page keeps that size.
    EXPECT_EQ(copiedPage->Size()->PointF(), (TPointF{297, 420}));
    EXPECT_EQ(copiedPage->ExampleIdentifier()->identifier(), "sheet"); // the page's own text
    EXPECT_EQ(copy->GlobalExampleIdentifier(), "");
    EXPECT_FALSE(copy->ExampleLock());
    EXPECT_EQ(copy->ExampleLockIdentifier(), "");
    EXPECT_EQ(copy->ActivePage(), nullptr);
}

TEST_F(Projects, ScanNeedsAnExistingFolder)
{
    // An accepting fake whose folder chooser answers empty, so no usable folder is found and the
    // scan window is never reached.
    TFakeScanWindow window(true);
    // An empty location and a path that does not exist both end in the same error.
    for (const QString& folder : {QString(), QStringLiteral("/nonexistent/scan/folder")}) {
        Quorima.SetScanFolderLocation(folder);
        try {
            Project->LuaScan();
            ADD_FAILURE() << "no error";
        } catch (const EQuorimaError& e) {
            EXPECT_EQ(e.MessageRow(), 104);
            EXPECT_EQ(e.Message(), "The scan folder does not exist!");
        }
    }
    EXPECT_FALSE(window.Label.has_value());
}

TEST_F(Projects, ScanWithoutItsFolderAsksForOneAndKeepsIt)
{
    // Records every scan folder written to the settings, to show that only a successful choice is
    // saved.
    struct TStore : TSettingsWriter {
        QStringList written;
        void WriteMaxUndoActionsCount(int) override {}
        void WriteScanFolderLocation(const QString& Value) override { written << Value; }
    } store;
    Quorima.SetSettingsWriter(&store);
    // Non-ASCII letters in several scripts check that the chosen path passes through unchanged.
    QTemporaryDir chosen(QDir::temp().filePath(QStringLiteral("Skan qovluğu сканы-XXXXXX")));
    ASSERT_TRUE(chosen.isValid());
    const QString missing = QStringLiteral("/nonexistent/Tarama klasörü");
    // Only a chosen folder that exists lets the scan run. Cancelling, or choosing a folder that is
    // not there, raises the error and keeps the old location.
    const struct {
        const char* Case;
        QString Answer;
        bool Scans;
    } cases[] = {
        {"a folder chosen", chosen.path(), true},
        {"the chooser cancelled", QString(), false},
        {"a folder that is not there", chosen.filePath("gone"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        store.written.clear();
        // Reset each round, so every case starts by asking the chooser.
        Quorima.SetScanFolderLocation(missing);
        TFakeScanWindow window(true);
        window.Chosen = c.Answer;
        if (c.Scans) {
            Project->LuaScan();
        } else {
            try {
                Project->LuaScan();
                ADD_FAILURE() << "no error";
            } catch (const EQuorimaError& e) {
                EXPECT_EQ(e.MessageRow(), 104);
            }
        }
        // Asked exactly once, captioned with caption text 451 and starting at the missing
        // location.
        const std::vector<std::pair<QString, QString>> asked{{CaptionText(451), missing}};
        EXPECT_EQ(window.AskedFolder, asked);
        // With a project file open, the chooser starts in the project's folder.
        if (c.Scans) {
            Quorima.SetFullFileName(chosen.filePath(QStringLiteral("İmtahan.zentavio")));
            Quorima.SetScanFolderLocation(missing);
            TFakeScanWindow beside(true);
            beside.Chosen = c.Answer;
            Project->LuaScan();
            const std::vector<std::pair<QString, QString>> besideProject{{CaptionText(451), chosen.path()}};
            EXPECT_EQ(beside.AskedFolder, besideProject);
            Quorima.SetFullFileName(QString());
            // Drops the save made by this extra scan, so the check below sees the case's own write
            // alone.
            store.written.removeLast();
        }
        EXPECT_EQ(window.Label.has_value(), c.Scans);
        EXPECT_EQ(Quorima.ScanFolderLocation(), c.Scans ? c.Answer : missing);
        EXPECT_EQ(store.written, c.Scans ? QStringList{c.Answer} : QStringList());
    }

    // An existing folder is used as it is.
    Quorima.SetScanFolderLocation(chosen.path());
    TFakeScanWindow window(true);
    Project->LuaScan();
    // An existing folder asks nothing and goes straight to the scan window.
    EXPECT_TRUE(window.AskedFolder.empty());
    EXPECT_TRUE(window.Label.has_value());
}

TEST_F(Projects, ScanThatIsNotAcceptedLeavesNoResults)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Quorima.SetScanFolderLocation(folder.path());
    Project->Setexamname("Final");
    Project->SetExamDateTime(DateTimeToDays(QDateTime(QDate(2024, 5, 17), QTime(9, 30))));
    const auto scanOnce = [&](std::optional<bool> accept) {
        // Each round plants one document state and one data table under the same key, so the
        // counts show whether the scan kept or cleared them.
        Project->ScanDocumentsStates.AddOrSetValue("a.png", {dsSuccess, "sheet"});
        auto table = std::make_unique<TScanDataTable>();
        Project->ScanDataTables()->WriteValue("sheet", table);
        if (!accept) {
            Project->LuaScan(); // no window installed: nothing can be accepted
            return QString();
        }
        TFakeScanWindow window(*accept);
        Project->LuaScan();
        return window.Label.value_or(QString());
    };

    // An accepted scan shows the exam name and exam date as text, and keeps both collections.
    EXPECT_EQ(scanOnce(true), "Exam name: Final; Exam date: 2024-05-17 09:30:00");
    EXPECT_EQ(Project->ScanDocumentsStates.Count(), 1);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 1);
    // A declined scan clears both collections.
    scanOnce(false);
    EXPECT_EQ(Project->ScanDocumentsStates.Count(), 0);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
    // So does a scan with no window installed.
    scanOnce(std::nullopt);
    EXPECT_EQ(Project->ScanDocumentsStates.Count(), 0);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
}

TEST(DateTimeText, TimeIsLeftOutAtMidnight)
{
    // Midnight gives the date alone; any other time adds hours, minutes and seconds.
    EXPECT_EQ(DateTimeToText(DateTimeToDays(QDateTime(QDate(2024, 5, 17), QTime(0, 0)))), "2024-05-17");
    EXPECT_EQ(DateTimeToText(DateTimeToDays(QDateTime(QDate(2024, 5, 17), QTime(23, 59, 58)))), "2024-05-17 23:59:58");
}

// A copy replaces what the target held: afterwards the target holds exactly the source's
// components, whose references all lie in the target, and its own sheet identifier.
TEST_F(Projects, CopyReplacesWhatTheTargetHeld)
{
    TQuorima other;
    // The target, in its own application object, is filled with content the copy must replace.
    // This includes tables, pages with action managers that are set active and used as result
    // pages, a colour style, a script, an action button, its own identifier and a bound structure
    // tree.
    other.SetProject(std::make_unique<TProject>(&other));
    TProject& target = *other.Project();
    for (const char* name : {"Table1", "Table2"})
        target.TablesContainer()->NewChild<TTable>(nullptr)->SetName(QString::fromLatin1(name));
    for (const char* name : {"Page1", "Vərəq"}) {
        auto* page = target.PageContainer()->NewChild<TPage>(nullptr);
        page->SetName(QString::fromUtf8(name));
        target.RegisterPageActionManager(page);
        target.SetActivePage(page);
        target.ResultPages.push_back(page);
    }
    target.ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    target.ScriptsContainer()->NewChild<TScript>(nullptr);
    target.Actions()->AddCategory()->AddButton();
    target.SetGlobalExampleIdentifier(QStringLiteral("öz"));
    TStructureTree tree;
    target.SetVST_Structure(&tree);
    // The tree is bound before InitStructure so the final checks can look the copied components up
    // through it.
    target.InitStructure(tree);

    // The source: a page of a name the target has, an element on a layer of its own with a
    // colour style, a script named by a button, a table event and the result script.
    Project->SetName(QStringLiteral("İmtahan"));
    Project->Setexamname(QStringLiteral("Экзамен"));
    // A changed default colour shows that CopyTo carries the defaults too.
    Project->DefaultLineColorStyle()->SetColor(0xFF336699u);
    auto* layer = Project->LayersContainer()->NewChild<TLayer>(nullptr);
    auto* ink = Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr);
    auto* script = Project->ScriptsContainer()->NewChild<TScript>(nullptr);
    script->Context()->SetText(QStringLiteral("print('ı')"));
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    auto* panel = page->NewChild<TVisualPanel>(page, layer);
    panel->LineColorStyleBridge()->SetColorStyle(ink);
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    table->SetName(QStringLiteral("Nəticə"));
    table->Events()->OnAddRecord()->AssignScript(script);
    Project->Actions()->AddCategory()->AddButton()->ScriptBridge()->AssignScript(script);
    Project->ResultScriptBridge()->AssignScript(script);

    // Cleared so the check below shows that CopyTo does not mark the target's application changed.
    other.SetChanged(false);
    Project->CopyTo(&target);
    EXPECT_FALSE(other.Changed());
    const QByteArray source = RecordOf(*Project);
    Quorima.SetProject(nullptr); // nothing of the copy may lean on the source from here on

    // The target keeps its own identifier; clearing it lets its record be compared with the
    // source's byte for byte.
    EXPECT_EQ(target.GlobalExampleIdentifier(), "öz");
    target.SetGlobalExampleIdentifier(QString());
    EXPECT_EQ(ToHex(RecordOf(target)), ToHex(source));
    // The active page and the result pages pointed at pages that are gone, so both are reset.
    EXPECT_EQ(target.ActivePage(), nullptr);
    EXPECT_TRUE(target.ResultPages.empty());
    // Only the manager for Page1 remains; the one for Vərəq, a name the copy lacks, is gone.
    EXPECT_EQ(target.PageActionManager(QStringLiteral("Vərəq")), nullptr);
    ASSERT_NE(target.PageActionManager(QStringLiteral("Page1")), nullptr);

    ASSERT_EQ(target.PageContainer()->Count(), 1);
    auto* copiedPage = dynamic_cast<TPage*>(target.PageContainer()->GetItem(0));
    ASSERT_NE(copiedPage, nullptr);
    auto* copiedPanel = dynamic_cast<TVisualPanel*>(copiedPage->GetItem(0));
    ASSERT_NE(copiedPanel, nullptr);
    // The copied panel refers to the target's layer and colour style, not the source's.
    EXPECT_EQ(copiedPanel->Layer(), target.LayersContainer()->GetItem(0));
    EXPECT_EQ(copiedPanel->LineColorStyleBridge()->ColorStyle(), target.ColorStylesContainer()->GetItem(0));
    TQuorimaComponent* copiedScript = target.ScriptsContainer()->GetItem(0);
    ASSERT_NE(copiedScript, nullptr);
    EXPECT_EQ(target.ResultScriptBridge()->Script(), copiedScript);
    ASSERT_EQ(target.Actions()->Categories().size(), 1u);
    EXPECT_EQ(target.Actions()->Categories()[0]->Buttons()[0]->ScriptBridge()->Script(), copiedScript);
    EXPECT_EQ(dynamic_cast<TTable*>(target.TablesContainer()->GetItem(0))->Events()->OnAddRecord()->Script(), copiedScript);
    EXPECT_EQ(target.DefaultLineColorStyle()->Color(), 0xFF336699u);
    EXPECT_EQ(target.GetComponentFromLink_Global(QStringLiteral("@Tables:Nəticə")), target.TablesContainer()->GetItem(0));
    // The bound tree shows the copy.
    EXPECT_EQ(tree.Component(target.GetNodeForData(copiedPanel)), copiedPanel);
    EXPECT_EQ(tree.Component(target.GetNodeForData(copiedScript)), copiedScript);
}

// A new default takes the place of the old one, which stays valid for what still refers to it;
// the colour, font and string styles mark the change, the layer and the image style do not, and
// nil changes nothing.
TEST_F(Projects, DefaultsAreReplacedAndTheReplacedOnesStay)
{
    auto* page = Project->PageContainer()->NewChild<TPage>(nullptr);
    // Made before any replacement, so it refers to each original default.
    auto* before = page->NewChild<TVisualText>(page, Project->DefaultLayer());
    // For each default: how to read it, how to replace it or pass nil, what a text element takes
    // from it, and whether replacing marks the application changed. The image default has no
    // element use here.
    const struct {
        const char* What;
        std::function<TQuorimaComponent*()> Current;
        std::function<TQuorimaComponent*(bool Nil)> Replace; // the new default
        std::function<TQuorimaComponent*(const TVisualText&)> Used; // what an element refers to
        bool Marks;
    } cases[] = {
        {"layer", [&] { return Project->DefaultLayer(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultLayer, true); },
         [](const TVisualText& t) { return t.Layer(); }, false},
        {"line colour", [&] { return Project->DefaultLineColorStyle(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultLineColorStyle, 0xFF00FF00u); },
         [](const TVisualText& t) { return t.LineColorStyleBridge()->ColorStyle(); }, true},
        {"brush colour", [&] { return Project->DefaultBrushColorStyle(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultBrushColorStyle, 0xFF0000FFu); },
         [](const TVisualText& t) { return t.BrushColorStyleBridge()->ColorStyle(); }, true},
        {"font", [&] { return Project->DefaultFontStyle(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultFontStyle); },
         [](const TVisualText& t) { return t.FontStyleBridge()->FontStyle(); }, true},
        {"string", [&] { return Project->DefaultStringStyle(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultStringStyle); },
         [](const TVisualText& t) { return t.StringStyleBridge()->StringStyle(); }, true},
        {"image", [&] { return Project->DefaultImageStyle(); },
         [&](bool Nil) { return Give(Nil, &TProject::SetDefaultImageStyle); },
         nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TQuorimaComponent* old = c.Current();
        if (c.Used) {
            EXPECT_EQ(c.Used(*before), old);
        }
        Quorima.SetChanged(false);
        // Nil leaves the default and the changed flag as they were.
        EXPECT_EQ(c.Replace(true), nullptr);
        EXPECT_EQ(c.Current(), old);
        EXPECT_FALSE(Quorima.Changed());

        TQuorimaComponent* replacement = c.Replace(false);
        EXPECT_EQ(c.Current(), replacement);
        EXPECT_NE(replacement, old);
        EXPECT_EQ(Quorima.Changed(), c.Marks);
        if (!c.Used)
            continue;
        // The element made before keeps the old default, alive; one made now takes the new one.
        EXPECT_EQ(c.Used(*before), old);
        EXPECT_EQ(c.Used(*page->NewChild<TVisualText>(page, Project->DefaultLayer())), replacement);
    }
    // The first element still refers to the original layer, which kept its name after being
    // replaced.
    EXPECT_EQ(before->Layer()->Name(), "DefaultLayer");
    // The page still writes and reads back, old defaults and all.
    TQuorima reread;
    // Saving at version 2 and loading into a fresh application object must not throw, even though
    // elements refer to replaced defaults.
    EXPECT_NO_THROW(reread.LoadFromStreamZip(Quorima.SaveToStreamZip(2, 0)));
}
