#pragma once

#include "model/TextTables.h"

// Switches the process-wide language for one test and restores the previous one afterwards, so
// tests that read translated texts do not depend on each other's order.
class TLanguageScope {
public:
    explicit TLanguageScope(int language) : fSaved(LanguageIndex()) { SetLanguageIndex(language); }
    ~TLanguageScope() { SetLanguageIndex(fSaved); }
    TLanguageScope(const TLanguageScope&) = delete;
    TLanguageScope& operator=(const TLanguageScope&) = delete;

private:
    int fSaved;
};
