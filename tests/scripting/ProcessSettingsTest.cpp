#include "ScriptFixture.h"
#include "support/CollationScope.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

using ProcessSettings = TScriptFixture;

} // namespace

// A script learns the locale but cannot change it: what would change it answers nil, as Lua does
// for a locale it cannot set, and what names the locale in force is granted.
TEST_F(ProcessSettings, TheLocaleIsTheProgramsAndStaysSo)
{
    const std::string all = std::setlocale(LC_ALL, nullptr);
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    const QString script = QStringLiteral(
        "print(os.setlocale('', 'numeric'), os.setlocale('ru_RU.UTF-8'), os.setlocale('tr_TR.UTF-8', 'ctype'),\n"
        "  os.setlocale('az_AZ.UTF-8', 'collate'), os.setlocale('', 'time'), os.setlocale('POSIX', 'monetary'))\n"
        "print(os.setlocale(nil, 'numeric'), os.setlocale('%1', 'numeric'), os.setlocale() == '%2', 0.5,\n"
        "  string.format('%.1f', 2.5), tostring(1e100))\n"
        "print(pcall(os.setlocale, 'C', 'numbers'))")
                               .arg(QString::fromStdString(numeric), QString::fromStdString(all));
    const QStringList printed = Printed(script);
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(printed[0], "nil\tnil\tnil\tnil\tnil\tnil");
    EXPECT_EQ(printed[1], QString::fromStdString(numeric + "\t" + numeric) + "\ttrue\t0.5\t2.5\t1e+100");
    EXPECT_TRUE(printed[2].startsWith("false\t")) << printed[2].toStdString();
    EXPECT_TRUE(printed[2].contains("invalid option 'numbers'")) << printed[2].toStdString();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), all);
}

// Texts compare by their bytes, as the program's own texts sort, whatever the desktop's locale:
// a run says so, and the thread that ran it compares in the process's collation again afterwards
// (under a desktop's locale Lua compared through it, 'a' before 'B', at a rate at which two texts
// of 300 MB took 13 s).
TEST_F(ProcessSettings, TextsCompareByteByByteUnderEveryLocale)
{
    const struct {
        const char* Comparisons;
        const char* Printed;
    } cases[] = {
        {"'a' < 'B', 'B' < 'a', 'Z' <= 'a', 'a' <= 'Z'", "false\ttrue\ttrue\tfalse"},
        {"'\xc3\xa9' > 'z', 'co-op' < 'coop', 'x' < 'x\\0', 'a\\0b' < 'a\\0c', 'a\\0c' <= 'a\\0b'", "true\ttrue\ttrue\ttrue\tfalse"},
        {"(function() local t = {'b', 'B', 'a', 'A', '\xc3\xa9', 'e'} table.sort(t) return table.concat(t, ' ') end)()",
         "A B a b e \xc3\xa9"},
        {"os.setlocale(nil, 'collate'), os.setlocale('C', 'collate')", "C\tC"},
    };
    for (const char* locale : {"en_US.UTF-8", "C"}) {
        const TCollationScope collation(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.Comparisons);
            EXPECT_EQ(Printed(QStringLiteral("print(%1)").arg(QString::fromUtf8(c.Comparisons))),
                      QStringList{QString::fromUtf8(c.Printed)});
        }
        EXPECT_EQ(std::strcoll("a", "B") < 0, std::strcmp(locale, "C") != 0);
    }
}

// The run has a random generator of its own: after a seed it gives the numbers Lua's own gives,
// the process's generator is never touched, and a seed does not reach the next run.
TEST_F(ProcessSettings, RandomNumbersComeFromTheRunsOwnGenerator)
{
    const char* const expressions[] = {
        ("(function() math.randomseed(42) return math.random(), math.random(10), math.random(-5, 5), "
         "math.random(0, math.maxinteger), math.random(math.mininteger, -1) end)()"),
        "(function() math.randomseed(-7.9) return math.random(1, 1e9), math.random(1, 1e9) end)()",
        "(function() math.randomseed(2^40 + 3) return math.random(1000) end)()",
        "(function() math.randomseed(1e300) return math.random(1000) end)()",
        "math.random(0)", "math.random(3, 1)", "math.random(math.mininteger, math.maxinteger)", "math.random(1, 2, 3)",
        "math.random('x')", "math.random(1.5)", "math.randomseed()", "math.randomseed('x')",
    };
    for (const char* expression : expressions)
        ExpectAsLuasOwn(QString::fromUtf8(expression));

    srandom(5);
    const long expected = random();
    srandom(5);
    EXPECT_TRUE(Run("math.randomseed(7) for i = 1, 10 do math.random() end"));
    EXPECT_EQ(random(), expected);

    const QStringList seeded = Printed("math.randomseed(7) print(math.random(1, 1e9))");
    EXPECT_NE(Printed("print(math.random(1, 1e9))"), seeded);
}
