#pragma once

#include "model/TextTables.h"

#include <array>

// The compiled-in tables, generated at build time from resources/captions.tsv and
// resources/messages.tsv. A row holds its texts in the order of TLanguage; a row that the data
// file leaves out holds null pointers.
using TTextRowTexts = std::array<const char16_t*, LanguageCount>;

extern const std::array<TTextRowTexts, CaptionRowCount> CaptionTable;
extern const std::array<TTextRowTexts, MessageRowCount> MessageTable;
