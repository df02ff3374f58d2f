#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class TPage;
class TProject;
class TTable;

// Projects of the sizes users reach, built in code for the loading benchmarks and tests.

// A new A4 page at the end of the project's pages holding Sets bubble sets of five answers,
// named by their default names (Set1, Set2 ...).
TPage* AddSetsPage(TProject& Project, int Sets);

// The same, every set bearing the name Name.
TPage* AddSetsPageOfOneName(TProject& Project, int Sets, const QString& Name);

// The content of a project file whose one page holds, among its children, the record of Stored:
// a project that is read whole and let go.
QByteArray ContentWithStoredProject(const TProject& Stored);

// A new table of students' results: a number, a name, a group, a score and forty answers per row.
TTable* AddResultsTable(TProject& Project, int Rows);

// One picture file of Width x Height pixels, white with a dark frame, as PNG bytes: tiny on disk,
// Width x Height x 4 bytes once decoded.
QByteArray PlainPng(int Width, int Height);

// Styles new image styles, each holding the same picture file.
void AddImageStyles(TProject& Project, int Styles, const QByteArray& Picture);

// The start of a project file's content: the header, then the project's record as far as its
// first text, whose length says that Length bytes follow.
QByteArray ProjectStartClaimingText(uint32_t Length);

// A zlib stream whose content is Start followed by Size zero bytes, as small as zlib makes it,
// made without holding the content in memory.
QByteArray DeflatedZeros(qint64 Size, const QByteArray& Start = {});

// A zlib stream at the program's level (the fastest) whose content is Start, Unit Count times,
// then End, made without holding the content in memory: a small file of much content, packed
// no tighter than the program packs it.
QByteArray DeflatedRepeats(const QByteArray& Start, const QByteArray& Unit, qint64 Count, const QByteArray& End);

// The content before the stored string Marker (its tag and payload), once in Content, with what
// follows it in After: the place where a test puts into a real project what no program writes.
QByteArray ContentWithout(const QByteArray& Content, const QString& Marker, QByteArray* After);
