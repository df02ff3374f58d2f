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
