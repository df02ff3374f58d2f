#pragma once

#include <QString>
#include <QStringView>

// Windows show texts that scripts and received projects hand them, of any length. Qt lays a text
// out in time and memory by its length (hundreds of megabytes end the program inside the layout),
// so a window shows the beginning of a long text with a mark that more follows, and the first
// entries of a long list. A window needs no more of a text than kShownCharacters + 1 characters
// to show it so: what comes after need not even be read.

// Texts of many lines (messages, the text box): at most this many characters and lines.
constexpr qsizetype kShownCharacters = 64 * 1024;
constexpr qsizetype kShownLines = 10000;
// Captions (of windows, groups, buttons, the entries of a list), whose length sets the size of a
// window: at most this many characters and lines.
constexpr qsizetype kShownCaptionCharacters = 1000;
constexpr qsizetype kShownCaptionLines = 10;
// Lists (choices, buttons, file types): at most this many entries.
constexpr qsizetype kShownEntries = 10000;

// Text whole when it is within the bounds; otherwise its beginning, cut between two letters (a
// surrogate pair, or a letter and its marks, stay together), and the mark that more follows.
QString ShownText(QStringView Text);
QString ShownCaption(QStringView Text);
// The beginning of Text that ShownText shows, without the mark: what a drawing takes of a text,
// far more than any box on a page shows.
QStringView ShownBeginning(QStringView Text);
// The mark that more follows, which also ends a list of which more entries are not shown.
QString MoreFollowsMark();

// Text with every character that shows nothing, or changes how the characters around it show,
// written as a visible escape "\u{202E}": controls (the line break too), format characters (the
// marks and overrides of writing direction, joiners, the invisible separator), separators other
// than the plain space, blank letters, private and unassigned code points; the backslash that
// starts an escape is written "\u{005C}", so that an escape shown is never the name's own text.
// What a window shows of a name the user must judge (a file a script wants to write).
QString VisibleCharacters(QStringView Text);
