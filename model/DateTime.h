#pragma once

#include <QDateTime>

// Dates are stored as days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

TDateTime DateTimeToDays(const QDateTime& Value);
QDateTime DaysToDateTime(TDateTime Value);
// The current local date and time.
TDateTime NowDays();
// The program's fixed text form: "yyyy-MM-dd HH:mm:ss", the time left out at exactly midnight.
QString DateTimeToText(TDateTime Value);
// The date part alone, "yyyy-MM-dd".
QString DateToText(TDateTime Value);
// A text in the program's date and time format: a date "y-M-d" (a year of one or two digits
// falls within fifty years back of the current year and the next fifty; a date of two numbers is
// month and day of the current year), a time "H:m", "H:m:s" or "H:m:s.z", or a date followed by a
// time; blanks around the parts do not count. Anything else raises EConvertError.
TDateTime TextToDateTime(const QString& Text);
