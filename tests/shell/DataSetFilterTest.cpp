/*
 * Tests the record filter over a five-record table with text, integer, float, Boolean and city
 * columns, some blank and some holding text that does not read as the column's type. The fixture
 * feeds a TDataSetModel into a TDataSetFilter and lists the names of the visible records through
 * RecordOfRow, so each case sets criteria and compares names in table order. Later tests cover
 * value checks, the filter's text in each language, the LIKE matcher, and saving and opening
 * filter files as JSON in a temporary folder. Those file tests include bad contents, short disk
 * room and failure messages.
 */
#include "model/Errors.h"
#include "model/FieldVisualParams.h"
#include "model/TextTables.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FilterFile.h"
#include "shell/GridTexts.h"
#include "support/FreeRoomSweep.h"
#include "support/LanguageScope.h"
#include "support/TableFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Op = TFilterOperator;
using Group = TFilterGroupOperator;

// Builds one condition; Value stays empty for operators such as Blank that take none.
TFilterNode If(int Column, Op Operator, const QString& Value = {})
{
    return TFilterNode::Condition(Column, Operator, Value);
}

// Records of every field type, with blanks, in our users' languages.
class DataSetFilterTest : public TTableFixture {
protected:
    // Column indexes in the order the table's fields are given below.
    enum { kName, kScore, kRate, kPassed, kCity };

    DataSetFilterTest()
    {
        // Ayşe has a blank score, Əli a blank rate and city, and ilkin holds "x" as a score and
        // "maybe" as a Boolean, text that does not read as either type.
        Table = TableOf({"Ad", "Bal", "Faiz", "Keçib", "Şəhər"},
                        {{"Şükür İsmayılov", "85", "2.5", "-1", "Bakı"},
                         {"Иван Петров", "40", "0.25", "0", "Москва"},
                         {"Ayşe Yılmaz", "", "10", "-1", "İstanbul"},
                         {"Əli Həsənov", "100", "", "0", ""},
                         {"ilkin", "x", "7", "maybe", "Gəncə"}},
                        {cftString, cftInt, cftNumber, cftBoolean, cftString});
        // The data set is built from the table before it becomes the filter's source, so the
        // filter sees all five records from the start.
        Records.BuildDataSet(Table);
        Filter.setSourceModel(&Records);
    }

    // The names of the records shown, in table order.
    QStringList Shown() const
    {
        // Each visible row is mapped back to its record, and the name is read from the source
        // model rather than from the filter.
        QStringList names;
        for (int row = 0; row < Filter.rowCount(); ++row)
            names << Records.Text(Filter.RecordOfRow(row), kName);
        return names;
    }

    // Sets the criteria and then lists what they show, for table-driven cases.
    QStringList Shown(const TFilterNode& Criteria)
    {
        Filter.SetCriteria(Criteria);
        return Shown();
    }

    TTable* Table;
    TDataSetModel Records;
    TDataSetFilter Filter;
};

const QString kSukur = QStringLiteral("Şükür İsmayılov");
const QString kIvan = QStringLiteral("Иван Петров");
const QString kAyse = QStringLiteral("Ayşe Yılmaz");
const QString kAli = QStringLiteral("Əli Həsənov");
const QString kIlkin = QStringLiteral("ilkin");

TEST_F(DataSetFilterTest, EveryOperatorOnEveryKindOfValue)
{
    // Scores 85, 40, blank, 100 and "x": Less "100" shows 85 and 40 because it compares numbers,
    // whereas as text "85" would sort after "100". ilkin's "x" counts as blank, as Equal "" shows.
    const struct {
        const char* name;
        TFilterNode condition;
        QStringList shown;
    } cases[] = {
        {"equal text, case kept", If(kName, Op::Equal, kIvan), {kIvan}},
        {"equal text of another case", If(kName, Op::Equal, QStringLiteral("иван петров")), {}},
        {"equal integer", If(kScore, Op::Equal, "85"), {kSukur}},
        {"equal float", If(kRate, Op::Equal, "0.25"), {kIvan}},
        {"equal Boolean", If(kPassed, Op::Equal, "True"), {kSukur, kAyse}},
        {"equal nothing is blank", If(kScore, Op::Equal, ""), {kAyse, kIlkin}},
        {"not equal keeps the blanks", If(kScore, Op::NotEqual, "85"), {kIvan, kAyse, kAli, kIlkin}},
        {"not equal nothing", If(kCity, Op::NotEqual, ""), {kSukur, kIvan, kAyse, kIlkin}},
        {"less by number, not by text", If(kScore, Op::Less, "100"), {kSukur, kIvan}},
        {"less or equal", If(kScore, Op::LessOrEqual, "100"), {kSukur, kIvan, kAli}},
        {"greater float", If(kRate, Op::Greater, "2.5"), {kAyse, kIlkin}},
        {"greater or equal float", If(kRate, Op::GreaterOrEqual, "2.5"), {kSukur, kAyse, kIlkin}},
        {"greater than an invalid value holds nowhere", If(kScore, Op::Greater, "abc"), {}},
        {"like, letter case aside", If(kName, Op::Like, QStringLiteral("%ƏLİ%")), {kAli}},
        {"like with one character", If(kCity, Op::Like, QStringLiteral("G_ncə")), {kIlkin}},
        {"like over a number's text", If(kRate, Op::Like, "%.%"), {kSukur, kIvan}},
        {"not like", If(kCity, Op::NotLike, "%a%"), {kIvan, kAli, kIlkin}},
        {"blank", If(kCity, Op::Blank), {kAli}},
        {"a text of another type is blank", If(kPassed, Op::Blank), {kIlkin}},
        {"not blank", If(kRate, Op::NonBlank), {kSukur, kIvan, kAyse, kIlkin}},
        {"contains, the dotted I as i", If(kCity, Op::Contains, QStringLiteral("istan")), {kAyse}},
        {"contains Cyrillic of another case", If(kCity, Op::Contains, QStringLiteral("МОСК")), {kIvan}},
        {"contains takes % as itself", If(kName, Op::Contains, "%"), {}},
        {"does not contain", If(kName, Op::NotContains, QStringLiteral("ə")), {kSukur, kIvan, kAyse, kIlkin}},
        {"begins with", If(kName, Op::BeginsWith, QStringLiteral("əli")), {kAli}},
        {"ends with", If(kName, Op::EndsWith, QStringLiteral("LMAZ")), {kAyse}},
    };
    // SCOPED_TRACE tags any failure with the case name; each condition is wrapped in a one-item
    // And group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(TFilterNode::GroupOf(Group::And, {c.condition})), c.shown);
    }
}

TEST_F(DataSetFilterTest, GroupsJoinTheirItemsAndEmptyGroupsDoNotFilter)
{
    const TFilterNode passed = If(kPassed, Op::Equal, "True");
    const TFilterNode baku = If(kCity, Op::Equal, QStringLiteral("Bakı"));
    const TFilterNode empty = TFilterNode::GroupOf(Group::Or);
    // Passed is true for Şükür and Ayşe, and Bakı matches only Şükür, so NotAnd drops Şükür alone
    // and NotOr drops both. In the nested case the non-blank scores are Şükür, Ivan and Əli, and
    // of these only Şükür (Bakı) and Ivan (40) pass the Or.
    const struct {
        const char* name;
        TFilterNode root;
        QStringList shown;
    } cases[] = {
        {"and", TFilterNode::GroupOf(Group::And, {passed, baku}), {kSukur}},
        {"or", TFilterNode::GroupOf(Group::Or, {passed, baku}), {kSukur, kAyse}},
        {"not and", TFilterNode::GroupOf(Group::NotAnd, {passed, baku}), {kIvan, kAyse, kAli, kIlkin}},
        {"not or", TFilterNode::GroupOf(Group::NotOr, {passed, baku}), {kIvan, kAli, kIlkin}},
        {"nested", TFilterNode::GroupOf(Group::And, {If(kScore, Op::NonBlank),
                                                     TFilterNode::GroupOf(Group::Or, {baku, If(kScore, Op::Less, "50")})}),
         {kSukur, kIvan}},
        {"an empty group is left out of an and", TFilterNode::GroupOf(Group::And, {empty, baku}), {kSukur}},
        {"an empty group is left out of an or", TFilterNode::GroupOf(Group::Or, {empty, baku}), {kSukur}},
        {"a negated group of nothing shows everything", TFilterNode::GroupOf(Group::NotOr, {empty}),
         {kSukur, kIvan, kAyse, kAli, kIlkin}},
        {"a condition on a column the records lack", TFilterNode::GroupOf(Group::And, {If(9, Op::Blank), baku}), {kSukur}},
    };
    // An empty group and a condition on column 9, which the records lack, are left out, so the
    // remaining items decide alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.root), c.shown);
    }
}

TEST_F(DataSetFilterTest, SwitchingTheFilterOffKeepsItsCriteria)
{
    int changes = 0;
    QObject::connect(&Filter, &TDataSetFilter::FilterChanged, [&changes] { ++changes; });
    Filter.SetCriteria(TFilterNode::GroupOf(Group::And, {If(kCity, Op::Blank)}));
    EXPECT_EQ(Shown(), QStringList({kAli}));
    Filter.SetActive(false);
    EXPECT_EQ(Filter.rowCount(), 5);
    Filter.SetActive(true);
    EXPECT_EQ(Shown(), QStringList({kAli}));
    // Three changes: setting the criteria, switching the filter off and switching it back on.
    EXPECT_EQ(changes, 3);
    // ClearFilter both deactivates the filter and empties the criteria, so all five records show.
    Filter.ClearFilter();
    EXPECT_FALSE(Filter.Active());
    EXPECT_TRUE(Filter.Criteria().IsEmpty());
    EXPECT_EQ(Filter.rowCount(), 5);
}

TEST_F(DataSetFilterTest, AColumnsFilterReplacesItsOwnAndKeepsTheRest)
{
    // Column filters are joined by And: passed True and a non-blank score leave only Şükür, since
    // Ayşe's score is blank.
    Filter.SetColumnFilter(kPassed, If(kPassed, Op::Equal, "True"));
    Filter.SetColumnFilter(kScore, If(kScore, Op::NonBlank));
    EXPECT_EQ(Shown(), QStringList({kSukur}));
    Filter.SetColumnFilter(kPassed, If(kPassed, Op::Equal, "False")); // replaces the column's filter
    // Passed False matches Ivan and Əli; ilkin's "maybe" is not False.
    EXPECT_EQ(Shown(), QStringList({kIvan, kAli}));
    ASSERT_NE(Filter.ColumnFilter(kPassed), nullptr);
    EXPECT_EQ(*Filter.ColumnFilter(kPassed), If(kPassed, Op::Equal, "False"));
    EXPECT_EQ(Filter.ColumnFilter(kCity), nullptr);
    Filter.SetColumnFilter(kPassed, std::nullopt);
    EXPECT_EQ(Shown(), QStringList({kSukur, kIvan, kAli}));

    // The search's OR of conditions stays whole beside a column's filter.
    Filter.SetConditions({{kName, QStringLiteral("%ə%")}, {kCity, QStringLiteral("%ə%")}});
    EXPECT_EQ(Shown(), QStringList({kAli, kIlkin}));
    Filter.SetColumnFilter(kScore, If(kScore, Op::NonBlank));
    EXPECT_EQ(Shown(), QStringList({kAli}));
    EXPECT_EQ(Filter.Criteria().Group, Group::And);
    Filter.SetColumnFilter(kScore, std::nullopt);
    EXPECT_EQ(Shown(), QStringList({kAli, kIlkin}));
}

TEST_F(DataSetFilterTest, ValuesMustReadAsTheirColumnsTypeWhereTypesCompare)
{
    const struct {
        TFilterNode condition;
        bool valid;
    } cases[] = {
        {If(kScore, Op::Equal, "12"), true},          {If(kScore, Op::Equal, "12.5"), false},
        {If(kScore, Op::Equal, ""), true},            {If(kScore, Op::Less, ""), false},
        {If(kRate, Op::Greater, "1e3"), true},        {If(kRate, Op::Greater, "1,5"), false},
        {If(kPassed, Op::NotEqual, "False"), true},   {If(kPassed, Op::NotEqual, "yes"), false},
        {If(kScore, Op::Like, "1%"), true},           {If(kScore, Op::Contains, "x"), true},
        {If(kScore, Op::Blank, "anything"), true},    {If(kName, Op::Less, "Ə"), true},
    };
    // Operators that compare by type need a value of the column's type: "12.5" is no integer,
    // "1,5" is no float, and an empty value is accepted for Equal but not for Less. Like, Contains
    // and Blank accept any text, as does a text column.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFilterValue(c.condition, Records), c.valid)
            << c.condition.Column << " " << int(c.condition.Operator) << " " << c.condition.Value.toStdString();

    const TFilterNode root = TFilterNode::GroupOf(
        Group::And, {If(kScore, Op::Equal, "1"), TFilterNode::GroupOf(Group::Or, {If(kRate, Op::Less, "x")})});
    // The search goes into nested groups: "1" reads as an integer score, so the first bad value is
    // the "x" compared to a rate.
    ASSERT_NE(FirstInvalidCondition(root, Records), nullptr);
    EXPECT_EQ(FirstInvalidCondition(root, Records)->Value, "x");
}

// Each language puts the value where its word order has it, with the case its verb asks for.
TEST_F(DataSetFilterTest, TheFilterReadsAsTextInEveryLanguage)
{
    // Setting the title makes the text use "Balı" for that field, while the other fields keep
    // their names.
    Table->GetFieldByIndex(kScore)->FieldVisualParams()->SetTitle(QStringLiteral("Balı"));
    const TFilterNode root = TFilterNode::GroupOf(
        Group::And, {If(kName, Op::Contains, QStringLiteral("ə")),
                     TFilterNode::GroupOf(Group::NotOr, {If(kScore, Op::Greater, "50"), If(kCity, Op::Blank)})});
    const struct {
        int language;
        const char16_t* text;
    } cases[] = {
        {lgEnglish, u"Ad contains 'ə' AND NOT (Balı is greater than '50' OR Şəhər is blank)"},
        {lgAzerbaijani, u"Ad sahəsində 'ə' var VƏ DEYİL (Balı '50' qiymətindən böyükdür VƏ YA Şəhər boşdur)"},
        {lgRussian, u"Ad: содержит 'ə' И НЕ (Balı: больше '50' ИЛИ Şəhər: пусто)"},
        {lgTurkish, u"Ad 'ə' ifadesini içerir VE DEĞİL (Balı '50' değerinden büyüktür VEYA Şəhər boştur)"},
    };
    for (const auto& c : cases) {
        TLanguageScope language(c.language);
        // Grid texts are reloaded under each language scope before the filter is turned into text.
        TranslateGridTexts();
        EXPECT_EQ(FilterText(root, Records), QString::fromUtf16(c.text)) << c.language;
    }
    // Reloading after the last scope ends puts back the texts of the language in force outside the
    // loop.
    TranslateGridTexts();
}

// % matches any run and _ one character, case aside, while . and ( match only themselves. _ takes
// the emoji as one character, and the long pattern ending in c cannot match the run of a's and the
// b.
TEST(FilterLike, PercentAndUnderscoreAreTheOnlyWildcards)
{
    const struct {
        const char16_t* text;
        const char16_t* pattern;
        bool like;
    } cases[] = {
        {u"Hasanov", u"%san%", true},   {u"Hasanov", u"%SAN%", true},  {u"Hasanov", u"H_sanov", true},
        {u"Hasanov", u"%x%", false},    {u"a.b(c", u"%.b(%", true},    {u"abc", u"a%c%", true},
        {u"abc", u"a%b", false},        {u"", u"%", true},             {u"", u"_", false},
        {u"Ünal", u"ü%", true},         {u"İlqar", u"il%", true},      {u"ПЕТРОВ", u"%ров", true},
        {u"😀x", u"_x", true},          {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"%a%a%a%a%a%a%a%a%c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterLike(QString::fromUtf16(c.text), QString::fromUtf16(c.pattern)), c.like)
            << QString::fromUtf16(c.text).toStdString() << " LIKE " << QString::fromUtf16(c.pattern).toStdString();
}

// ---- filter files ---------------------------------------------------------------------------

class FilterFileTest : public DataSetFilterTest {
protected:
    // Every file test writes into this temporary folder, so a folder that failed to be made stops
    // the test at once.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    QString PathOf(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

    // What opening bytes written as a filter file raises, or empty when it opens.
    QString OpenError(const QByteArray& Bytes)
    {
        // The bytes overwrite bad.flt, and the message of any EQuorimaError raised on opening is
        // returned.
        QFile file(PathOf("bad.flt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes);
        file.close();
        try {
            OpenFilterFile(file.fileName(), Records);
        } catch (const EQuorimaError& error) {
            return error.Message();
        }
        return {};
    }

    QTemporaryDir Dir;
};

TEST_F(FilterFileTest, SavingAndOpeningGiveBackTheSameFilter)
{
    // One condition per operator over columns cycling 0 to 4 by op % 5, with quotes, a backslash,
    // wildcard characters and non-Latin letters in the value.
    TFilterNode root = TFilterNode::GroupOf(Group::Or);
    for (int op = 0; op < FilterOperatorCount; ++op)
        root.Items.push_back(If(op % 5, Op(op), QStringLiteral("Ə%_İ'\"\\ё")));
    // Operators that take no value have it cleared, so the reopened filter can compare equal to
    // root.
    for (TFilterNode& item : root.Items)
        if (!OperatorTakesValue(item.Operator))
            item.Value.clear();
    // Nested negated groups and an empty group must also come back unchanged.
    root.Items.push_back(TFilterNode::GroupOf(Group::NotAnd, {TFilterNode::GroupOf(Group::NotOr), If(kScore, Op::Less, "5")}));
    root.Items.push_back(TFilterNode::GroupOf(Group::And));

    const QString path = PathOf(QStringLiteral("Süzgəc_фильтр_ığ.flt"));
    SaveFilterFile(path, root, Records);
    EXPECT_EQ(OpenFilterFile(path, Records), root);

    // A lone condition comes back as the one item of a group.
    SaveFilterFile(path, If(kCity, Op::Blank), Records);
    EXPECT_EQ(OpenFilterFile(path, Records), TFilterNode::GroupOf(Group::And, {If(kCity, Op::Blank)}));
}

TEST_F(FilterFileTest, TheFileIsReadableJsonNamingFieldsByName)
{
    const QString path = PathOf("a.flt");
    SaveFilterFile(path, TFilterNode::GroupOf(Group::NotOr, {If(kCity, Op::BeginsWith, QStringLiteral("Gə")), If(kName, Op::Blank)}),
                   Records);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // simplified collapses the file's whitespace, so only the keys, their order and the values are
    // compared, with fields named as in the table.
    const QString text = QString::fromUtf8(file.readAll()).simplified();
    EXPECT_EQ(text, QStringLiteral("{ \"format\": \"zentavio-filter\", \"root\": { \"group\": \"not-or\", \"items\": [ "
                                   "{ \"field\": \"Şəhər\", \"operator\": \"begins-with\", \"value\": \"Gə\" }, "
                                   "{ \"field\": \"Ad\", \"operator\": \"blank\" } ] }, \"version\": 1 }"));
}

TEST_F(FilterFileTest, FilesOfAnotherContentCannotBuildAFilter)
{
    // Each bad case below edits this valid file by text replacement; the "\"version\": 1" search
    // relies on the space that FilterToJson writes after a colon.
    const QByteArray good = FilterToJson(TFilterNode::GroupOf(Group::And, {If(kScore, Op::Less, "5")}), Records);
    // Forty wraps around one group make 41 nested groups under the root, which opening rejects as
    // too deep.
    const QByteArray nested = [] {
        QByteArray deep = "{\"group\":\"and\",\"items\":[]}";
        for (int i = 0; i < 40; ++i)
            deep = "{\"group\":\"and\",\"items\":[" + deep + "]}";
        return "{\"format\":\"zentavio-filter\",\"version\":1,\"root\":" + deep + "}";
    }();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "Filter builder"},
        {"cut short", good.left(good.size() / 2)},
        {"another format", QByteArray(good).replace("zentavio-filter", "other")},
        {"a later version", QByteArray(good).replace("\"version\": 1", "\"version\": 2")},
        {"unknown field", QByteArray(good).replace("\"Bal\"", "\"Score\"")},
        {"unknown operator", QByteArray(good).replace("\"less\"", "\"fewer\"")},
        {"unknown group", QByteArray(good).replace("\"and\"", "\"xor\"")},
        {"a value missing", QByteArray(good).replace("\"value\"", "\"walue\"")},
        {"a number for a value", QByteArray(good).replace("\"5\"", "5")},
        {"a condition at the root", "{\"format\":\"zentavio-filter\",\"version\":1,\"root\":"
                                    "{\"field\":\"Bal\",\"operator\":\"blank\"}}"},
        {"nested too deep", nested},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every kind of bad content raises the same CannotBuildFilter message.
        EXPECT_EQ(OpenError(c.bytes), GridText(TGridText::CannotBuildFilter));
    }
    // The unedited file opens without error, so the failures come from the edits alone.
    EXPECT_EQ(OpenError(good), QString());
}

// A disk with some room, but less than the filter needs, stops its writes short without an error:
// the save still ends with the whole new file or the old one, whatever the room.
TEST_F(FilterFileTest, ASaveEndsWholeOrKeepsTheOldFileWhateverTheRoom)
{
    // Four hundred long conditions with non-Latin text make the saved file large, so limited room
    // cuts its writes short.
    TFilterNode root = TFilterNode::GroupOf(Group::Or);
    for (int i = 0; i < 400; ++i)
        root.Items.push_back(If(kCity, Op::BeginsWith, QStringLiteral("Gəncə, Шеки, İzmir %1").arg(i)));
    ExpectWholeOrOldAtEveryRoom(QStringLiteral("süzgəc.flt"), "old filter",
                                [&](const QString& File) { SaveFilterFile(File, root, Records); }, 380);
}

TEST_F(FilterFileTest, FileFailuresNameTheFileInTheUsersLanguage)
{
    // Under Azerbaijani, message 381 reports a failed open and message 380 a failed save, each
    // formatted with the path.
    TLanguageScope azerbaijani(lgAzerbaijani);
    const QString missing = PathOf(QStringLiteral("yoxdur/süzgəc.flt"));
    try {
        OpenFilterFile(missing, Records);
        ADD_FAILURE() << "a missing file opened";
    } catch (const EQuorimaError& error) {
        EXPECT_EQ(error.Message(), FormatText(MessageText(381), {missing}));
    }
    try {
        SaveFilterFile(missing, TFilterNode(), Records);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EQuorimaError& error) {
        EXPECT_EQ(error.Message(), FormatText(MessageText(380), {missing}));
    }

    // A failed save leaves the file it would have replaced as it was.
    const QString kept = PathOf("kept.flt");
    SaveFilterFile(kept, If(kCity, Op::Blank), Records);
    const QByteArray before = [&] {
        QFile file(kept);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    // Saving onto a path that is a folder must throw, and kept.flt is then checked to hold the
    // bytes it had before.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("kept.flt.dir")));
    EXPECT_THROW(SaveFilterFile(PathOf("kept.flt.dir"), TFilterNode(), Records), EQuorimaError); // a folder
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
