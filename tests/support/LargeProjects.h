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
