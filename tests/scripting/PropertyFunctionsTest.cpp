/*
 * Tests the scripting package's getValue and setValue, which reach a component by a link such as
 * '@Pages:Page1:Set' and follow a property path whose parts are joined by ':'. The fixture builds
 * one project with a component of each kind and then clears its changed flag. Each test reads what
 * a script prints through Shown, which puts the Lua type before the value. Case tables pair a link
 * and path with the printed result, and for writes they also say whether the project should end up
 * marked changed. Further tests cover names held by siblings, writes that reach nothing, refused
 * enumeration values and argument checks.
 */
#include "model/DateTime.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Script.h"
#include "model/Style.h"
#include "model/StyleBridge.h"
#include "model/VisualDigit.h"
#include "model/VisualImage.h"
#include "model/VisualPanel.h"
#include "model/VisualSet.h"
#include "model/VisualText.h"
#include "ScriptFixture.h"

namespace {

// Expected text for any link that resolves to nothing: an unknown name, an empty string or nil, as
// CountAndLinkAreCheckedFirst checks.
const QString kInvalidLink = EQuorimaError::FromMessageRow(71).Message();

// A project with a component of every kind that scripts reach by link.
class PropertyFunctions : public TScriptFixture {
protected:
    // Every component gets a name, because scripts reach components only by links made of these
    // names.
    PropertyFunctions()
    {
        Project->AssignName("Exam");
        // getValue reads 0xFF102030 back as the integer 4279246896, which is 0xFF000000 =
        // 4278190080 plus 0x102030 = 1056816.
        Ink = Named(Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr, 0xFF102030u), "Ink");
        Named(Project->ColorStylesContainer()->NewChild<TColorStyle>(nullptr), "Paper");
        Title = Named(Project->FontStylesContainer()->NewChild<TFontStyle>(nullptr), "Title");
        Layout = Named(Project->StringStylesContainer()->NewChild<TStringStyle>(nullptr), "Layout");
        // With only this flag set, Flags reads 4096 and Flags:sfNoWrap reads true in the cases
        // below.
        Layout->SetFlags(StringFlagBit(sfNoWrap));
        Layout->SetHorizontalAlignment(StringAlignmentCenter);
        Named(Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr), "Logo");
        Named(Project->ScriptsContainer()->NewChild<TScript>(nullptr), "Main")->Context()->SetText("print(1)");
        // Table T has column A and two rows, and its fresh cursor reads -1 with Bof true and Eof
        // false.
        AddTable("T", {"A"}, {{"1"}, {"2"}});
        Hidden = Named(Project->LayersContainer()->NewChild<TLayer>(nullptr), "Hidden");

        Page = Named(Project->PageContainer()->NewChild<TPage>(nullptr), "Page1");
        Page->SetPageType(ptA3); // a new page has no size until its paper type changes
        Page->SetPageType(ptA4);
        // The group takes the page's layer, which the cases read back by the name DefaultLayer.
        Group = Named(Page->NewChild<TContainer>(Page, Page->Layer(), ectContainer, ctElements), "Group");
        Panel = Named(Page->NewChild<TVisualPanel>(Page, Page->Layer()), "Panel");
        Panel->Rect()->Assign({1, 2, 30, 40});
        Text = Named(Page->NewChild<TVisualText>(Page, Page->Layer()), "Text");
        Text->SetText("Hello");
        Text->FontStyleBridge()->SetFontStyle(Title);
        Set = Named(Page->NewChild<TVisualSet>(Page, Page->Layer()), "Set");
        // Four labels make the set's Count 4, and its CharSet:Chars reads as the four letters,
        // each followed by CR LF.
        Set->CharSet().AddStringsAsChars("ABCD");
        Digit = Named(Page->NewChild<TVisualDigit>(Page, Page->Layer()), "Digit");
        Image = Named(Page->NewChild<TVisualImage>(Page, Page->Layer()), "Image");
        // Building the project marks it changed, so the flag is cleared here and only the script
        // calls that follow can set it.
        Quorima.SetChanged(false);
    }

    // Assigns the name the links use and returns the same pointer, so a component can be made and
    // named in one line.
    template <typename T>
    T* Named(T* Component, const QString& Name)
    {
        Component->AssignName(Name);
        return Component;
    }

    // "type<TAB>value" of what the script got: integer, float, string, boolean or nil.
    static QString Shown(const QString& Expression)
    {
        // math.type gives 'integer' or 'float' for numbers and nil for anything else, which then
        // falls back to type(). The do block keeps v local, so several Shown lines can share one
        // script.
        return QString("do local v = %1 print(math.type(v) or type(v), v) end\n").arg(Expression);
    }
    QString Read(const QString& Link, const QString& Property)
    {
        // value(0) yields an empty string when the script printed nothing, so a failed run shows
        // up as a mismatch instead of an out-of-range access.
        return Printed(Shown(QString("project.getValue('%1', '%2')").arg(Link, Property))).value(0);
    }

    TColorStyle* Ink;
    TFontStyle* Title;
    TStringStyle* Layout;
    TLayer* Hidden;
    TPage* Page;
    TContainer* Group;
    TVisualPanel* Panel;
    TVisualText* Text;
    TVisualSet* Set;
    TVisualDigit* Digit;
    TVisualImage* Image;
};

TEST_F(PropertyFunctions, EveryKindAnswersItsNames)
{
    Project->Setexamname("Finals");
    // The date is stored as days at midnight, so getValue prints a bare date. Once 0.5 day is
    // added further down, the same property prints with 12:00:00.
    Project->SetExamDateTime(DateTimeToDays(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC)));
    const struct {
        const char* Link;
        const char* Property;
        const char* Shown;
    } cases[] = {
        {"@ColorStyles:Ink", "Color", "integer\t4279246896"},
        {"@ColorStyles:Ink", "color", "nil\tnil"},
        {"@ColorStyles:Ink", "Name", "string\tInk"},
        {"@ColorStyles:Ink", "StyleType", "string\tstColor"},
        {"@FontStyles:Title", "EmSize", "float\t10.0"},
        {"@FontStyles:Title", "FamilyName", "string\tTahoma"},
        {"@FontStyles:Title", "Style:fsBold", "boolean\tfalse"},
        {"@FontStyles:Title", "Color", "integer\t4278190080"},
        {"@StringStyles:Layout", "Flags", "integer\t4096"},
        {"@StringStyles:Layout", "Flags:sfNoWrap", "boolean\ttrue"},
        {"@StringStyles:Layout", "Flags:sfNoClip", "boolean\tfalse"},
        {"@StringStyles:Layout", "HorizontalAlignment", "integer\t1"},
        {"@StringStyles:Layout", "Indent:Y", "float\t0.0"},
        {"@StringStyles:Layout", "StyleType", "string\tstString"},
        {"@ImageStyles:Logo", "Empty", "boolean\ttrue"},
        {"@Scripts:Main", "Context", "string\tprint(1)"},
        {"@Tables:T", "RowsCount", "integer\t2"},
        {"@Tables:T", "Cursor", "integer\t-1"},
        {"@Tables:T", "Bof", "boolean\ttrue"},
        {"@Tables:T", "Eof", "boolean\tfalse"},
        {"@Layers:Hidden", "Visible", "boolean\ttrue"},
        {"@Layers:Hidden", "IsDefaultLayer", "boolean\tfalse"},
        {"project", "Name", "string\tExam"},
        {"project", "ExamName", "string\tFinals"},
        {"project", "ExamDateTime", "string\t2024-06-01"},
        {"project", "ScanPercent", "float\t80.0"},
        {"project", "DefaultLayer:IsDefaultLayer", "boolean\ttrue"},
        {"project", "DefaultFontStyle:EmSize", "float\t10.0"},
        {"project", "DefaultFontStyle:StyleType", "nil\tnil"},
        {"project", "FillingColorStyle:Color", "integer\t4278190080"},
        {"@Pages", "Locked", "boolean\tfalse"},
        {"@Pages", "Layer:Visible", "nil\tnil"},
        {"@Pages:Page1", "PageType", "integer\t3"},
        {"@Pages:Page1", "Size:X", "float\t210.0"},
        {"@Pages:Page1", "Layer:Visible", "boolean\ttrue"},
        {"@Pages:Page1", "Layer:", "nil\tnil"},
        {"@Pages:Page1", "CanEdit", "boolean\ttrue"},
        {"@Pages:Page1", "Rect:X", "nil\tnil"},
        {"@Pages:Page1:Group", "Layer:Name", "string\tDefaultLayer"},
        {"@Pages:Page1:Panel", "Rect:Height", "float\t40.0"},
        {"@Pages:Page1:Panel", "LineWidth", "float\t0.10000000149012"},
        {"@Pages:Page1:Panel", "LineColorStyleBridge:ColorStyle:Color", "integer\t4278190080"},
        {"@Pages:Page1:Panel", "Text", "nil\tnil"},
        {"@Pages:Page1:Text", "Text", "string\tHello"},
        {"@Pages:Page1:Text", "FontStyleBridge:FontStyle:Name", "string\tTitle"},
        {"@Pages:Page1:Text", "FontStyleBridge:FontStyle:", "nil\tnil"},
        {"@Pages:Page1:Set", "Count", "integer\t4"},
        {"@Pages:Page1:Set", "CharSet:Chars", "string\tA\r\nB\r\nC\r\nD\r\n"},
        {"@Pages:Page1:Set", "CharSet:Chars:2", "string\tB"},
        {"@Pages:Page1:Set", "CharSet:Chars:0", "string\t"},
        {"@Pages:Page1:Set", "CharSet:Chars:5", "string\t"},
        {"@Pages:Page1:Set", "CharSet:Chars:+1", "string\t"},
        {"@Pages:Page1:Set", "CharSet:Chars:99999999999", "string\t"},
        {"@Pages:Page1:Set", "CharSet:Chars:", "nil\tnil"},
        {"@Pages:Page1:Set", "CharSet:FilledCells", "string\t0000"},
        {"@Pages:Page1:Set", "CountOfSides", "integer\t6"},
        {"@Pages:Page1:Digit", "FillingValue", "string\t "},
        {"@Pages:Page1:Digit", "Count", "integer\t1"},
        {"@Pages:Page1:Image", "Proportional", "integer\t0"},
        {"@Pages:Page1:Image", "ImageStyleBridge:ImageStyle:Empty", "boolean\ttrue"},
        {"@Pages:Page1:Image", "Layer:Lockable", "boolean\ttrue"},
    };
    // Property names are case-sensitive, and a path ending in ':' reads nil. Character indexes
    // start at 1: index 0, an index past the end, a signed index or a huge one each read an empty
    // string. Single-precision values come back widened, so 0.1 prints as 0.10000000149012.
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.Link, c.Property), c.Shown) << c.Link << " " << c.Property;
    Project->SetExamDateTime(Project->ExamDateTime() + 0.5);
    EXPECT_EQ(Read("project", "ExamDateTime"), "string\t2024-06-01 12:00:00");
    // Reading properties never sets the project's changed flag.
    EXPECT_FALSE(Quorima.Changed());
}

TEST_F(PropertyFunctions, WritesGoThroughTheSetterOrIntoTheField)
{
    // The read-backs show how values are converted. -16777216 is stored as the unsigned 0xFF000000
    // = 4278190080, and the string '14' becomes 14.0. Values above 255 keep their low byte: 257
    // gives 1, 258 gives 2 and 256 gives 0. Line breaks inside one label turn into spaces, and a
    // non-digit in FillingValue turns into a space. Writing Visible 0 leaves the layer visible and
    // unmarked, because 0 is true in Lua, while nil hides it.
    const struct {
        const char* Link;
        const char* Property;
        const char* Value;
        const char* ReadBack; // the property read after the write, or another one named "Name=..."
        // Whether the write should leave the project marked changed.
        bool Marks;
    } cases[] = {
        {"@ColorStyles:Ink", "Color", "-16777216", "integer\t4278190080", true},
        {"@ColorStyles:Ink", "Color", "4278190080", "integer\t4278190080", true},
        {"@FontStyles:Title", "EmSize", "12.5", "float\t0.0", true},
        {"@FontStyles:Title", "EmSize", "12.0", "float\t12.0", true},
        {"@FontStyles:Title", "EmSize", "'14'", "float\t14.0", true},
        {"@FontStyles:Title", "Style", "5", "integer\t5", true},
        {"@FontStyles:Title", "Style:fsItalic", "true", "boolean\ttrue", true},
        {"@FontStyles:Title", "FamilyName", "'Arial'", "string\tArial", true},
        {"@StringStyles:Layout", "Flags:sfNoClip", "1", "boolean\ttrue", true},
        {"@StringStyles:Layout", "Flags", "16384", "integer\t16384", true},
        {"@StringStyles:Layout", "IndentType", "257", "integer\t1", false},
        {"@StringStyles:Layout", "Indent:X", "2.5", "float\t2.5", false},
        {"@StringStyles:Layout", "Angle", "90", "float\t90.0", true},
        {"@ImageStyles:Logo", "Empty", "false", "boolean\ttrue", false},
        {"@Layers:Hidden", "Visible", "0", "boolean\ttrue", false},
        {"@Layers:Hidden", "Visible", "nil", "boolean\tfalse", true},
        {"@Tables:T", "Cursor", "7", "integer\t7", false},
        {"project", "ScanPercent", "55.5", "float\t55.5", false},
        {"project", "DefaultFontStyle:EmSize", "14", "float\t14.0", true},
        {"@Pages", "Locked", "true", "boolean\ttrue", false},
        {"@Pages:Page1", "PageKind", "258", "integer\t2", true},
        {"@Pages:Page1", "PageOrientation", "1", "integer\t1", true},
        {"@Pages:Page1", "ExampleIdentifier:Rect:Width", "20", "float\t20.0", true},
        {"@Pages:Page1", "ExampleIdentifier:Name", "'Code'", "string\tCode", true},
        {"@Pages:Page1", "Layer:Visible", "false", "boolean\tfalse", true},
        {"@Pages:Page1:Panel", "Rect:X", "0.1", "float\t0.10000000149012", true},
        {"@Pages:Page1:Panel", "LineWidth", "2", "float\t2.0", false},
        {"@Pages:Page1:Panel", "BrushColorStyleBridge:ColorStyle:Color", "255", "integer\t255", true},
        {"@Pages:Page1:Text", "Text", "'Bye'", "string\tBye", false},
        {"@Pages:Page1:Text", "Box", "true", "boolean\ttrue", false},
        {"@Pages:Page1:Set", "Count", "5", "integer\t4", false},
        {"@Pages:Page1:Set", "CharSet:Chars:2", "'X\\r\\nY'", "string\tX  Y", false},
        {"@Pages:Page1:Set", "CharSet:Chars:9", "'Z'", "string\t", false},
        {"@Pages:Page1:Set", "SetType", "256", "integer\t0", false},
        {"@Pages:Page1:Set", "SetType", "4", "integer\t4", false},
        {"@Pages:Page1:Set", "CountOfSides", "40", "integer\t6", false},
        {"@Pages:Page1:Set", "CharSet:FilledCells", "'0110'", "string\t0110", false},
        {"@Pages:Page1:Digit", "Count", "3", "integer\t3", true},
        {"@Pages:Page1:Digit", "FillingValue", "'1a2'", "string\t1 2", true},
        {"@Pages:Page1:Image", "RotationAngle", "45", "float\t45.0", false},
        {"@Pages:Page1:Image", "Proportional", "1", "integer\t0", false},
    };
    // Each case starts from a cleared flag and an empty console, so Marks and the single printed
    // line belong to that write alone. The assert also requires setValue to return the value it
    // was given, even where the stored value differs.
    for (const auto& c : cases) {
        Quorima.SetChanged(false);
        Console.clear();
        const QString code = QString("local l, p = '%1', '%2'\n"
                                     "assert(project.setValue(l, p, %3) == %3)\n")
                                 .arg(c.Link, c.Property, c.Value) +
                             Shown("project.getValue(l, p)");
        EXPECT_EQ(Printed(code), QStringList{c.ReadBack}) << c.Link << " " << c.Property << " " << c.Value;
        EXPECT_EQ(Quorima.Changed(), c.Marks) << c.Link << " " << c.Property;
    }
    // All cases ran in order on one project, so these checks see their combined effect: the Count
    // write was ignored, and label 2 holds the last replacement.
    EXPECT_EQ(Set->Count(), 4);
    EXPECT_EQ(Set->CharSet().Chars(), (QStringList{"A", "X  Y", "C", "D"}));
    EXPECT_EQ(Read("@Pages:Page1", "Size:X"), "float\t297.0"); // the page turned with its orientation
    // The Layer:Visible false case on Page1 hid the page's layer.
    EXPECT_FALSE(Page->Layer()->Visible());
}

TEST_F(PropertyFunctions, AListOfLabelsReplacesTheLabels)
{
    // A bare LF and a CR LF each separate labels, and Count follows the length of the new list.
    EXPECT_TRUE(Run("project.setValue('@Pages:Page1:Set', 'CharSet:Chars', 'a\\nb\\r\\nc')"));
    EXPECT_EQ(Set->CharSet().Chars(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Read("@Pages:Page1:Set", "Count"), "integer\t3");
}

TEST_F(PropertyFunctions, ANameThatASiblingHoldsIsLeftAlone)
{
    // Renaming Ink to Paper, a name a sibling holds, still returns 'Paper' but keeps the old name.
    // The number 5 then becomes the name '5', which works as a link, and the non-ASCII name works
    // the same way.
    EXPECT_EQ(Printed("print(project.setValue('@ColorStyles:Ink', 'Name', 'Paper'))\n" +
                      Shown("project.setValue('@ColorStyles:Ink', 'Name', 5)") +
                      "print(project.getValue('@ColorStyles:5', 'Name'))\n"
                      "project.setValue('@ColorStyles:5', 'Name', 'Ş və ı')\n"
                      "print(project.getValue('@ColorStyles:Ş və ı', 'Name'))"),
              (QStringList{"Paper", "string\t5", "5", "Ş və ı"}));
    EXPECT_EQ(Ink->Name(), QString("Ş və ı"));
    // The refused rename raised the conflict flag.
    EXPECT_TRUE(Quorima.RaizeConflictName());
}

TEST_F(PropertyFunctions, NamesNoTableWritesGiveNoResult)
{
    // With the font style cleared and the panel's layer removed, the paths below have nothing to
    // reach.
    Text->FontStyleBridge()->Clear();
    Panel->SetLayer(nullptr);
    // Each write here reaches no writable property: a read-only one, a wrong-case name, a table
    // property, an empty bridge, a missing layer, or a default style's StyleType. Each returns no
    // values at all, which select('#') counts as 0.
    EXPECT_EQ(Printed("local function count(...) return select('#', ...) end\n"
                      "print(count(project.setValue('@ColorStyles:Ink', 'StyleType', 'stFont')),"
                      "      count(project.setValue('@ColorStyles:Ink', 'color', 1)),"
                      "      count(project.setValue('@Tables:T', 'RowsCount', 1)),"
                      "      count(project.setValue('@Pages:Page1:Text', 'FontStyleBridge:FontStyle:EmSize', 1)),"
                      "      count(project.setValue('@Pages:Page1:Panel', 'Layer:Visible', false)),"
                      "      count(project.setValue('project', 'DefaultFontStyle:StyleType', 1)))\n"
                      "print(project.getValue('@Pages:Page1:Text', 'FontStyleBridge:FontStyle:Name'),"
                      "      project.getValue('@Pages:Page1:Panel', 'Layer:Visible'))"),
              (QStringList{"0\t0\t0\t0\t0\t0", "nil\tnil"}));
    EXPECT_EQ(Ink->StyleType(), stColor);
    // None of these calls marked the project as changed.
    EXPECT_FALSE(Quorima.Changed());
}

// A value that the project file could not read back is refused before anything is stored (a
// page's paper values are read back whatever they are).
TEST_F(PropertyFunctions, EnumerationsTakeOnlyTheirValues)
{
    const struct {
        const char* Link;
        const char* Property;
        const char* Value;
    } cases[] = {
        {"@Pages:Page1:Set", "SetType", "5"},
        {"@Pages:Page1:Set", "SetDirection", "-1"},
        {"@StringStyles:Layout", "HorizontalAlignment", "3"},
        {"@StringStyles:Layout", "Trimming", "4294967296 + 6"},
        {"@Pages:Page1:Digit", "VisualDigitType", "6"},
        {"@Pages:Page1:Image", "Proportional", "3"},
    };
    // Each refused write must fail with the same text and leave the property as it read before the
    // write.
    for (const auto& c : cases) {
        const QString before = Read(c.Link, c.Property);
        EXPECT_EQ(Failure(QString("project.setValue('%1', '%2', %3)").arg(c.Link, c.Property, c.Value)),
                  "Invalid property value")
            << c.Property;
        EXPECT_EQ(Read(c.Link, c.Property), before) << c.Property;
    }
    // 2^32 + 6 = 4294967302 was refused rather than cut to 6 in 32 bits, so Trimming still reads
    // 0.
    EXPECT_EQ(Read("@StringStyles:Layout", "Trimming"), "integer\t0");
    // So the project still reads back.
    TQuorima reread;
    // Saving and reloading the project shows that nothing unreadable was stored.
    EXPECT_NO_THROW(reread.LoadFromStreamZip(Quorima.SaveToStreamZip(2, 0)));
    ASSERT_NE(reread.Project(), nullptr);
    EXPECT_EQ(reread.Project()->Name(), "Exam");
}

TEST_F(PropertyFunctions, CountAndLinkAreCheckedFirst)
{
    // With too few arguments, the count error comes before any link is looked up, and getValue and
    // setValue each have their own message.
    EXPECT_EQ(Failure("project.getValue('@ColorStyles:Ink')"), EQuorimaError::FromMessageRow(32).Message());
    EXPECT_EQ(Failure("project.setValue('@ColorStyles:Ink', 'Color')"), EQuorimaError::FromMessageRow(33).Message());
    EXPECT_EQ(Failure("project.getValue('@ColorStyles:None', 'Nothing')"), kInvalidLink);
    // Empty and nil links fail the same way as a name that matches nothing.
    EXPECT_EQ(Failure("project.setValue('', 'Name', 'x')"), kInvalidLink);
    EXPECT_EQ(Failure("project.setValue(nil, 'Name', 'x')"), kInvalidLink);
}

} // namespace
