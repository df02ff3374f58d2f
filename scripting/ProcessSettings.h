#pragma once

#include <locale.h>

struct lua_State;

// Two libraries of Lua change settings of the whole process, which the program relies on and
// which would outlive the run: os.setlocale the C locale (after os.setlocale('', 'numeric') under
// a Russian desktop every later run printed 0.5 as "0,5", built "VALUES (2,5)" into its
// statements and the program's own XLSX export wrote "0,5"), and math.randomseed the C library's
// random generator. Here they keep to the run:
//  - os.setlocale answers what the locale is (the run's collation, TRunCollation, for
//    "collate") and grants a request that changes nothing; any other request cannot be honoured
//    and answers nil, as Lua does for a locale it cannot set;
//  - math.random and math.randomseed work as Lua's own do on this system (the same numbers
//    after the same seed) on a generator of the run's own, which starts from a seed of its own.
// Runs inside a protected call while the state is opened.
void KeepProcessSettings(lua_State* L);

// Lua compares texts with strcoll, in the collation of the user's locale: the order of the
// user's language, at a few hundred bytes a microsecond (one comparison of two texts of 300 MB took
// 13 s, which no stop can cut short). The program's texts sort by character code; while it lives,
// the thread that runs the script compares by bytes, in the time of a memcmp. Only that thread's
// locale changes (the process's is shared by every thread and library): the window's code that
// runs in the looks meanwhile sorts through Qt's collator, which does not use it.
class TRunCollation {
public:
    TRunCollation();
    ~TRunCollation();
    TRunCollation(const TRunCollation&) = delete;
    TRunCollation& operator=(const TRunCollation&) = delete;

private:
    locale_t fRun;
    locale_t fBefore;
};
