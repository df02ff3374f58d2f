#pragma once

#include <QString>
#include <QStringList>

#include "support/Sanitizers.h"

class QWidget;

// Long texts as a hostile script or a received project hands them to windows, and what the
// windows show of them.

// The unit that the long texts repeat: Azerbaijani and Turkish letters, a letter with a combining
// mark, and a letter beyond the 16-bit characters (a surrogate pair).
extern const QString kLongTextUnit;
// The line that texts of many lines repeat.
extern const QString kLongTextLine;

// Within how many milliseconds a window shows what it holds of a long text: a text cut shows in
// under a second on a quiet machine, a whole one takes minutes. The bound holds while other work
// keeps every core busy (which made it five seconds), and under the sanitizers, which copy and
// scan the text several times slower.
inline constexpr qint64 kShownWithinMs = UnderSanitizer ? 60000 : 15000;

// A text of 200 MB (100 million characters) of kLongTextUnit, and one of 20 million lines of
// kLongTextLine. Each takes seconds' worth of memory traffic to build: a test suite builds them
// once and lets go of them when it ends.
QString HugeText();
QString ManyLinesText();

// Every text a window holds: its caption, the texts of its labels, buttons, edits, group boxes and
// drop-down lists, the headers of its lists and tables and the first rows of each level of them.
QStringList WindowTexts(const QWidget& Window);

// Shown is a beginning of one of the long texts, perhaps after a caption of its own, that ends
// between two letters.
void ExpectBeginningOfLongText(const QString& Shown);

// Texts are within what windows show (at most kShownCharacters and kShownLines, and the mark);
// the number of long texts they show cut, each checked by ExpectBeginningOfLongText.
int ExpectShownCut(const QStringList& Texts);
