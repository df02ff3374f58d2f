#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// The collation of the process's locale (LC_COLLATE), as a desktop's locale sets it, while it
// lives; nullptr leaves the test's own.
class TCollationScope {
public:
    explicit TCollationScope(const char* Locale) : fBefore(std::setlocale(LC_COLLATE, nullptr))
    {
        if (Locale && !std::setlocale(LC_COLLATE, Locale))
            ADD_FAILURE() << "The locale " << Locale << " is not installed (tools/install-deps.sh --tests makes it)";
    }
    ~TCollationScope() { std::setlocale(LC_COLLATE, fBefore.c_str()); }
    TCollationScope(const TCollationScope&) = delete;
    TCollationScope& operator=(const TCollationScope&) = delete;

private:
    std::string fBefore;
};
