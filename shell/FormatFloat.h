#pragma once

#include <QString>

// Writes Value by a display format of the kind the table fields store for their summaries: up to
// three sections separated by ";" (positive, negative, zero), "0" a digit that is always written,
// "#" a digit written when it counts, "." the decimal point, "," thousands separators (the program's number format has none, so
// they write nothing), text in quotes and every other character as it stands. A negative value
// written by the first section gets a minus sign; an empty format writes the general text.
QString FormatFloat(const QString& Format, double Value);
